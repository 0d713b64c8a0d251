/*
 * Builds the Edit Experiment Block dialog and keeps its widgets in step with the caller's data. A
 * private icon strip holds the icon file list and the selected index, and the dialog reads and
 * writes both directly. Refresh works out button visibility, the default-icon preview and the
 * strip's repaint from the checkboxes and that list. Callers set the icon files, then Load the
 * block's values and show the dialog. After OK they read Title, IconFile and SetAsStart; OK only
 * accepts once Validate returns empty.
 */
#include "EditBlockForm.h"

#include "HelpWindow.h"
#include "NodeImages.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vork::gui {

// The row of icon cells: 36 pixels each (a 2-pixel border around a 32-pixel icon).
class TIconStrip : public QWidget {
public:
  // A 40-pixel height fits one row of 36-pixel cells.
  explicit TIconStrip(QWidget* parent) : QWidget(parent) { setMinimumHeight(40); }
  QStringList Files;
  int Selected = 0;

  // Width is one cell per file but never less than six cells: 3 files give 216 and 8 files give
  // 288, so the strip grows wider as the list grows.
  QSize sizeHint() const override { return {std::max(36 * 6, 36 * static_cast<int>(Files.size())), 40}; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    for (int i = 0; i < Files.size(); ++i) {
      // Each icon is loaded again from disk on every paint. A file that fails to load leaves its
      // cell blank, but the cell can still be selected.
      QPixmap pm(Files[i]);
      if (!pm.isNull()) p.drawPixmap(QRect(i * 36 + 2, 2, 32, 32), pm);
      // The selection frame is a 2-pixel pen on the 34-pixel square at i*36+1, drawn just around
      // the 32-pixel icon.
      if (i == Selected) {
        p.setPen(QPen(Qt::black, 2));
        p.drawRect(QRect(i * 36 + 1, 1, 34, 34));
      }
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    // The cell is x divided by 36, so a click at x=80 picks index 2. Clicks past the last icon
    // leave the selection as it was.
    const int index = static_cast<int>(event->position().x()) / 36;
    if (index >= 0 && index < Files.size()) Selected = index;
    update();
  }
};

TEditBlockForm::TEditBlockForm(QWidget* parent) : QDialog(parent) {
  BindHelp(this, nullptr, 36);
  setWindowTitle(QStringLiteral("Edit Experiment Block"));
  setObjectName(QStringLiteral("EditBlockForm"));
  FTitle = new QLineEdit(this);
  FTitle->setObjectName(QStringLiteral("Title"));
  FStart = new QCheckBox(QStringLiteral("Set As Start"), this);
  FDefault = new QCheckBox(QStringLiteral("Use Default Icon"), this);
  FStrip = new TIconStrip(this);
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(FStrip);
  scroll->setWidgetResizable(true);
  scroll->setFixedHeight(60);
  FAdd = new QPushButton(QStringLiteral("Add"), this);
  FDelete = new QPushButton(QStringLiteral("Delete"), this);
  FOk = new QPushButton(QStringLiteral("OK"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  FOk->setDefault(true);
  auto* image = new QLabel(this);
  FDefaultImage = image;

  auto* layout = new QVBoxLayout(this);
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(new QLabel(QStringLiteral("Title"), this));
  titleRow->addWidget(FTitle, 1);
  layout->addLayout(titleRow);
  auto* checks = new QHBoxLayout;
  checks->addWidget(FStart);
  checks->addWidget(FDefault);
  checks->addWidget(image);
  checks->addStretch();
  layout->addLayout(checks);
  layout->addWidget(scroll);
  auto* iconButtons = new QHBoxLayout;
  iconButtons->addWidget(FAdd);
  iconButtons->addWidget(FDelete);
  iconButtons->addStretch();
  layout->addLayout(iconButtons);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(FOk);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // The size scales with the OK button's height (17 by 9 button heights), so it follows the font.
  resize(FOk->sizeHint().height() * 17, FOk->sizeHint().height() * 9);

  // Choosing the default icon hides the strip's scroll area, and Refresh then swaps Add and Delete
  // for the default preview.
  connect(FDefault, &QCheckBox::toggled, this, [this, scroll] {
    scroll->setVisible(!FDefault->isChecked());
    Refresh();
  });
  connect(FStart, &QCheckBox::toggled, this, [this] { Refresh(); });
  connect(FAdd, &QPushButton::clicked, this, [this] {
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(), QStringLiteral("Icons (*.ico)"));
    if (!file.isEmpty()) AddIconFile(file);
  });
  connect(FDelete, &QPushButton::clicked, this, [this] { DeleteSelectedIcon(); });
  connect(FOk, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Replaces the whole list and resets the selection to the first file, even when the list is empty.
void TEditBlockForm::SetIconFiles(const QStringList& files) {
  FStrip->Files = files;
  FStrip->Selected = 0;
  Refresh();
}

QStringList TEditBlockForm::IconFiles() const { return FStrip->Files; }

void TEditBlockForm::Load(const QString& title, const QString& iconFile, bool isStart, bool running) {
  FTitle->setText(title);
  FStart->setChecked(isStart);
  // A block that is already the start cannot be unset here; the checkbox is enabled only for
  // blocks that are not the start.
  FStart->setEnabled(!isStart);
  // An empty icon file means the default icon.
  FDefault->setChecked(iconFile.isEmpty());
  // indexOf returns -1 when the file is not in the list, and max turns that into 0, which selects
  // the first icon.
  FStrip->Selected = std::max(0, static_cast<int>(FStrip->Files.indexOf(iconFile)));
  // While running, OK and Add are disabled, but Delete still follows only whether the list is
  // empty.
  FOk->setEnabled(!running);
  FAdd->setEnabled(!running);
  Refresh();
}

void TEditBlockForm::Refresh() {
  const bool custom = !FDefault->isChecked();
  FAdd->setVisible(custom);
  FDelete->setVisible(custom);
  // Delete is disabled only when there are no icons; otherwise it acts on whichever index is
  // selected.
  FDelete->setEnabled(!FStrip->Files.isEmpty());
  FDefaultImage->setVisible(!custom);
  // The preview depends on the start flag: DefaultBlockIcon gets 0 when Set As Start is checked
  // and 1 otherwise.
  static_cast<QLabel*>(FDefaultImage)->setPixmap(DefaultBlockIcon(FStart->isChecked() ? 0 : 1));
  // updateGeometry lets the scroll area pick up the new size hint after the list has changed.
  FStrip->updateGeometry();
  FStrip->update();
}

QString TEditBlockForm::Title() const { return FTitle->text(); }

// Returns empty both for the default icon and for an out-of-range selection, so the value alone
// cannot tell these cases apart.
QString TEditBlockForm::IconFile() const {
  if (FDefault->isChecked()) return {};
  const int i = FStrip->Selected;
  return i >= 0 && i < FStrip->Files.size() ? FStrip->Files[i] : QString();
}

bool TEditBlockForm::SetAsStart() const { return FStart->isChecked(); }

int TEditBlockForm::SelectedIcon() const { return FStrip->Selected; }

// The index is stored without a check; an out-of-range value is reported by Validate and gives an
// empty IconFile.
void TEditBlockForm::SelectIcon(int index) {
  FStrip->Selected = index;
  FStrip->update();
}

// The checks run in order (title, then at least one custom icon, then a selection inside the
// list), and the first failing check's message is returned.
QString TEditBlockForm::Validate() const {
  if (FTitle->text().isEmpty()) return QStringLiteral("You must enter a title");
  if (!FDefault->isChecked() && FStrip->Files.isEmpty()) return QStringLiteral("You add an icon or check Use Default Icon");
  if (!FDefault->isChecked() && (FStrip->Selected < 0 || FStrip->Selected >= FStrip->Files.size()))
    return QStringLiteral("Please choose an icon again");
  return {};
}

void TEditBlockForm::OkClick() {
  const QString problem = Validate();
  if (!problem.isEmpty()) {
    // Without a ShowMessage handler, an invalid dialog simply stays open with no message.
    if (ShowMessage) ShowMessage(problem);
    return;
  }
  accept();
}

void TEditBlockForm::AddIconFile(const QString& path) {
  // A file that does not exist is ignored with no message.
  if (!QFileInfo::exists(path)) return;
  // A path that is already listed is selected rather than added twice.
  int index = static_cast<int>(FStrip->Files.indexOf(path));
  if (index < 0) {
    FStrip->Files.append(path);
    index = static_cast<int>(FStrip->Files.size()) - 1;
  }
  FStrip->Selected = index;
  Refresh();
}

void TEditBlockForm::DeleteSelectedIcon() {
  const int i = FStrip->Selected;
  if (i >= 0 && i < FStrip->Files.size()) FStrip->Files.removeAt(i);
  // After a delete the selection goes back to the first icon. On an emptied list it is 0 with no
  // files, which Validate reports when a custom icon is chosen.
  FStrip->Selected = 0;
  Refresh();
}

} // namespace vork::gui
