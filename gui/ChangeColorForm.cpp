/*
 * Runs the colour dialog: a list of the colour roles, a grid of palette swatches and a two-box
 * preview, all reading one working array of role-to-palette indices. Execute copies the palette
 * object's roles into that array and selects the first role before running the dialog. A click on
 * a swatch writes its index into the selected role's slot and repaints the swatches and the
 * preview. OK copies the array back into the palette object; Cancel leaves that object as it was.
 * Colors creates the palette object on first use, and the dialog owns it.
 */
#include "ChangeColorForm.h"

#include "HelpWindow.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vork::gui {

namespace {

// Unpacks a TRgb laid out as 0xRRGGBB: red from bits 16–23, green from bits 8–15, blue from bits
// 0–7. For example, 0x336699 gives (0x33, 0x66, 0x99); the masks drop any bits above 23.
QColor ToColor(TRgb rgb) { return QColor(static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF)); }

// Cell size in pixels of one swatch; kColumns cells make a row, so with 16 colours indices 0–7
// fill the top row and 8–15 the bottom.
constexpr int kSwatch = 26;
constexpr int kColumns = 8;

// The 16 swatches in two rows; the selected role's colour is drawn as a circle.
class TSwatches : public QWidget {
public:
  explicit TSwatches(TInteractiveChangeColorForm* form) : QWidget(form), FForm(form) {
    setObjectName(QStringLiteral("Swatches"));
    // 8 * 26 + 2 = 210 wide and 2 * 26 + 2 = 54 high; the extra 2 leaves a one-pixel margin on
    // each side, matching the leading 1 in SwatchRect.
    setFixedSize(kColumns * kSwatch + 2, 2 * kSwatch + 2);
  }
  // Each swatch is its 26-pixel cell inset by 2 on every side after the one-pixel margin, so it is
  // 22x22 with 4-pixel gaps between neighbours. Index 9 is column 1, row 1, giving x = 1 + 26 + 2
  // = 29 and y = 29.
  static QRect SwatchRect(int index) {
    return QRect(1 + index % kColumns * kSwatch + 2, 1 + index / kColumns * kSwatch + 2, kSwatch - 4, kSwatch - 4);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int role = FForm->SelectedRole();
    // With no selected row (currentRow gives -1) no swatch is circled; otherwise the swatch at the
    // role's palette index is drawn as an ellipse and all others as squares.
    const int current = role >= 0 ? FForm->RoleIndex(role) : -1;
    for (int i = 0; i < TAllowedColors::COLORCOUNT; ++i) {
      p.setBrush(ToColor(TAllowedColors::PaletteColor(i)));
      p.setPen(Qt::darkGray);
      if (i == current) p.drawEllipse(SwatchRect(i));
      else p.drawRect(SwatchRect(i));
    }
  }
  // Clicks in the gaps or the margin hit no rectangle and are ignored; the rectangles do not
  // overlap, so at most one swatch reacts.
  void mousePressEvent(QMouseEvent* event) override {
    for (int i = 0; i < TAllowedColors::COLORCOUNT; ++i)
      if (SwatchRect(i).contains(event->position().toPoint())) FForm->SwatchClicked(i);
  }

private:
  TInteractiveChangeColorForm* FForm;
};

// Two boxes in "Background 1" and "Background 2"; a selected text role's name in its colour.
class TPreview : public QWidget {
public:
  // Reads the form's working array through a pointer rather than a copy, so each repaint shows the
  // edits SwatchClicked has just made.
  TPreview(TInteractiveChangeColorForm* form, const std::array<int, TAllowedColors::ROLECOUNT>& roles)
      : QWidget(form), FForm(form), FRoles(&roles) {
    setMinimumSize(2 * 110 + 10, 40);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const int role = FForm->SelectedRole();
    for (int box = 0; box < 2; ++box) {
      // Splits the width into two halves 10 pixels apart. With width 230, box 0 is at x = 0 and
      // box 1 at x = 120, each 110 wide.
      const QRect rect(box * (width() / 2 + 5), 0, width() / 2 - 5, height());
      // The boxes take their fill from entries 0 and 1 of the role array.
      p.fillRect(rect, ToColor(TAllowedColors::PaletteColor((*FRoles)[static_cast<std::size_t>(box)])));
      p.setPen(Qt::darkGray);
      p.drawRect(rect.adjusted(0, 0, -1, -1));
      // Only roles numbered above acBACK2 draw their name, in their own colour, on both
      // backgrounds; the background roles and "no selection" (-1) show plain boxes.
      if (role > acBACK2) {
        p.setPen(ToColor(TAllowedColors::PaletteColor((*FRoles)[static_cast<std::size_t>(role)])));
        p.drawText(rect, Qt::AlignCenter, QString::fromLatin1(TAllowedColors::RoleName(role)));
      }
    }
  }

private:
  TInteractiveChangeColorForm* FForm;
  const std::array<int, TAllowedColors::ROLECOUNT>* FRoles;
};

} // namespace

TInteractiveChangeColorForm::TInteractiveChangeColorForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("InteractiveChangeColorForm"));
  setWindowTitle(QStringLiteral("Change Colors"));
  FRoleList = new QListWidget(this);
  FRoleList->setObjectName(QStringLiteral("RoleList"));
  for (int role = 0; role < TAllowedColors::ROLECOUNT; ++role)
    FRoleList->addItem(QString::fromLatin1(TAllowedColors::RoleName(role)));
  // Makes every role row visible without scrolling, plus 6 pixels for the frame, taking row 0's
  // height for all rows.
  FRoleList->setFixedHeight(FRoleList->sizeHintForRow(0) * TAllowedColors::ROLECOUNT + 6);
  FSwatches = new TSwatches(this);
  // The preview gets a reference to the FRoles member, which Execute refills and SwatchClicked
  // edits.
  FPreview = new TPreview(this, FRoles);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OK"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("Cancel"));
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  help->setObjectName(QStringLiteral("Help"));
  BindHelp(this, help, 58);
  auto* top = new QHBoxLayout;
  top->addWidget(FRoleList);
  top->addWidget(FSwatches, 0, Qt::AlignTop);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(FPreview);
  layout->addLayout(buttons);
  // A new role moves the circle to that role's colour and changes the name drawn in the preview.
  connect(FRoleList, &QListWidget::currentRowChanged, this, [this] {
    FSwatches->update();
    FPreview->update();
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    // Only OK writes the edited roles back; Cancel goes through reject and leaves the palette
    // object unchanged.
    Colors().CopyIn(FRoles);
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TInteractiveChangeColorForm::~TInteractiveChangeColorForm() = default;

// Creates the palette object on the first call, whether that call comes from Execute or from OK.
TAllowedColors& TInteractiveChangeColorForm::Colors() {
  if (!FColors) FColors = std::make_unique<TAllowedColors>();
  return *FColors;
}

int TInteractiveChangeColorForm::SelectedRole() const { return FRoleList->currentRow(); }

// Ignores the click when no role is selected; index comes from the swatch loop, so it lies in
// 0..COLORCOUNT-1.
void TInteractiveChangeColorForm::SwatchClicked(int index) {
  const int role = SelectedRole();
  if (role < 0) return;
  FRoles[static_cast<std::size_t>(role)] = index;
  FSwatches->update();
  FPreview->update();
}

// Reloads FRoles from the palette object on every run, so edits cancelled last time are gone.
// Selecting row 0 means a swatch click always has a role. Returns exec()'s Accepted or Rejected.
int TInteractiveChangeColorForm::Execute() {
  FRoles = Colors().CopyOut();
  FRoleList->setCurrentRow(0);
  return exec();
}

} // namespace vork::gui
