/*
 * The Align dialog of the block editor offers two exclusive radio choices, one horizontal and one
 * vertical. Each choice is a QButtonGroup whose button ids are the caption positions, so
 * Horizontal and Vertical return those positions directly. Both groups go back to id 0 whenever
 * the dialog is shown, so an earlier choice is never reused.
 */
#include "AlignForm.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vork::gui {

namespace {

// The ids equal the caption positions, so the order of captions fixes the numbers that Horizontal
// and Vertical return.
QButtonGroup* MakeGroup(QWidget* owner, QGroupBox* box, const QStringList& captions) {
  auto* group = new QButtonGroup(owner);
  auto* layout = new QVBoxLayout(box);
  for (int i = 0; i < captions.size(); ++i) {
    auto* radio = new QRadioButton(captions[i], box);
    group->addButton(radio, i);
    layout->addWidget(radio);
  }
  return group;
}

} // namespace

TAlignForm::TAlignForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Align Blocks"));
  setObjectName(QStringLiteral("AlignForm"));
  auto* h = new QGroupBox(QStringLiteral("Hortizontal "), this);
  auto* v = new QGroupBox(QStringLiteral("Vertical"), this);
  FHorizontal = MakeGroup(this, h, {"No Change", "Left Sides", "Right Sides", "Centers"});
  FVertical = MakeGroup(this, v, {"No Change", "Tops", "Bottoms", "Centers"});
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addWidget(h);
  row->addWidget(v);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
  // Checks a button from the start, so checkedId never returns -1.
  FHorizontal->button(0)->setChecked(true);
  FVertical->button(0)->setChecked(true);
}

void TAlignForm::showEvent(QShowEvent* event) {
  // Resets before the base class shows the dialog, so no earlier choice ever appears.
  FHorizontal->button(0)->setChecked(true);
  FVertical->button(0)->setChecked(true);
  QDialog::showEvent(event);
}

// Always 0 to 3, since an exclusive group keeps one button checked.
int TAlignForm::Horizontal() const { return FHorizontal->checkedId(); }
int TAlignForm::Vertical() const { return FVertical->checkedId(); }

} // namespace vork::gui
