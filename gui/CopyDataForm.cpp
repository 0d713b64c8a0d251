/*
 * Runs the Copy Data To Clipboard dialog and its Row Select dialog over their presenters. Two
 * lists mirror the presenter's Available and ToCopy entries. Each button, double-click or menu
 * action passes row indexes to the presenter, and Fill then rebuilds both lists from scratch. The
 * clipboard format is read from the radio buttons only on OK. Row Select is opened from the
 * context menu of the to-copy list and edits one ToCopy entry's start and end rows; it closes only
 * when the presenter's Ok accepts the texts.
 */
#include "CopyDataForm.h"

#include "HelpWindow.h"
#include "QtText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vork::gui {

namespace {
// With autoDefault off, Enter does not press the move buttons, and the dialog button box keeps the
// default.
QPushButton* Button(const char* caption, const char* name, QWidget* parent) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}
} // namespace

TCopyDataForm::TCopyDataForm(TCopyDataPresenter& presenter, TUserInterface& ui, QWidget* parent)
    : QDialog(parent), FPresenter(presenter), FUI(ui) {
  setObjectName(QStringLiteral("CopyDataForm"));
  BindHelp(this, nullptr, presenter.HelpContext());
  setWindowTitle(ToQ(presenter.Caption()));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Series"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Series To Copy"), this), 0, 2);
  FAvailable = new QListWidget(this);
  FAvailable->setObjectName(QStringLiteral("SeriesList"));
  // Extended selection lets several rows go to AddSelected and RemoveSelected at once.
  FAvailable->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FToCopy = new QListWidget(this);
  FToCopy->setObjectName(QStringLiteral("SeriesToCopyList"));
  FToCopy->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A custom policy makes the list emit customContextMenuRequested, which the menu handler below
  // uses.
  FToCopy->setContextMenuPolicy(Qt::CustomContextMenu);
  grid->addWidget(FAvailable, 1, 0);
  grid->addWidget(FToCopy, 1, 2);

  auto* moves = new QVBoxLayout;
  QPushButton* all = Button(">>", "AddAllButton", this);
  QPushButton* add = Button(">", "AddButton", this);
  QPushButton* none = Button("<<", "RemoveAllButton", this);
  QPushButton* remove = Button("<", "RemoveButton", this);
  QPushButton* up = Button("Move Set Up", "MoveUpButton", this);
  QPushButton* down = Button("Move Set Down", "MoveDownButton", this);
  for (QPushButton* b : {all, add, none, remove, up, down}) moves->addWidget(b);
  moves->addStretch();
  grid->addLayout(moves, 1, 1);

  auto* as = new QGroupBox(QStringLiteral("Copy to clipboard as"), this);
  auto* asLayout = new QVBoxLayout(as);
  FOutput = new QRadioButton(QStringLiteral("Output"), as);
  FComma = new QRadioButton(QStringLiteral("Comma delimited"), as);
  FTab = new QRadioButton(QStringLiteral("Tab delimited"), as);
  for (QRadioButton* r : {FOutput, FComma, FTab}) asLayout->addWidget(r);
  // The initial format comes from the presenter; Accept writes the user's choice back.
  FOutput->setChecked(presenter.Choice == TCopyChoice::Output);
  FComma->setChecked(presenter.Choice == TCopyChoice::Comma);
  FTab->setChecked(presenter.Choice == TCopyChoice::Tab);
  grid->addWidget(as, 2, 0, 1, 3);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  grid->addWidget(buttons, 3, 0, 1, 3);
  // OK goes through Accept, so the chosen format is stored before the dialog closes.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  connect(all, &QPushButton::clicked, this, [this] {
    FPresenter.AddAll();
    Fill();
  });
  connect(add, &QPushButton::clicked, this, [this] {
    FPresenter.AddSelected(SelectedRows(FAvailable));
    Fill();
  });
  connect(none, &QPushButton::clicked, this, [this] {
    FPresenter.RemoveAll();
    Fill();
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    FPresenter.RemoveSelected(SelectedRows(FToCopy));
    Fill();
  });
  auto move = [this](bool upwards) {
    const std::vector<std::int32_t> rows = SelectedRows(FToCopy);
    if (rows.empty()) return;
    // Only the highest selected row moves, because SelectedRows sorts them ascending. The
    // presenter returns the row's new position, for example 2 after moving row 3 up.
    const std::int32_t row = upwards ? FPresenter.MoveUp(rows.back()) : FPresenter.MoveDown(rows.back());
    Fill();
    // Fill drops the selection, so the moved row is selected again at its new place.
    FToCopy->setCurrentRow(row);
  };
  connect(up, &QPushButton::clicked, this, [move] { move(true); });
  connect(down, &QPushButton::clicked, this, [move] { move(false); });
  connect(FAvailable, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    FPresenter.DoubleClickAvailable(FAvailable->row(item));
    Fill();
  });
  connect(FToCopy, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    FPresenter.DoubleClickToCopy(FToCopy->row(item));
    Fill();
  });
  connect(FToCopy, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QListWidgetItem* item = FToCopy->itemAt(at);
    // Clicking on empty space opens no menu.
    if (!item) return;
    QMenu menu(this);
    QAction* edit = menu.addAction(QStringLiteral("Edit Points"));
    // The row is read after the menu closes; nothing has rebuilt the list in between, so the item
    // is still valid.
    if (menu.exec(FToCopy->viewport()->mapToGlobal(at)) == edit) EditPoints(FToCopy->row(item));
  });
  Fill();
}

// Both lists are cleared and refilled, which also clears any selection.
void TCopyDataForm::Fill() {
  FAvailable->clear();
  FToCopy->clear();
  for (const TCopyObject& entry : FPresenter.Available) FAvailable->addItem(ToQ(entry.Text()));
  for (const TCopyObject& entry : FPresenter.ToCopy) FToCopy->addItem(ToQ(entry.Text()));
}

// selectedItems follows the order of selection, so the rows are sorted before use: picking row 4
// and then row 1 gives {1, 4}.
std::vector<std::int32_t> TCopyDataForm::SelectedRows(QListWidget* list) const {
  std::vector<std::int32_t> rows;
  for (QListWidgetItem* item : list->selectedItems()) rows.push_back(list->row(item));
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TCopyDataForm::EditPoints(int row) {
  // Guards against a row outside ToCopy before indexing it.
  if (row < 0 || row >= static_cast<int>(FPresenter.ToCopy.size())) return;
  TCopyRowSelectPresenter rows(FPresenter.ToCopy[static_cast<std::size_t>(row)]);
  TCopyRowSelectForm form(rows, FUI, this);
  // Redrawn only on acceptance, so the entry's changed text shows in the list.
  if (form.exec() == QDialog::Accepted) Fill();
}

void TCopyDataForm::Accept() {
  // Output is the fallback when neither Comma nor Tab is checked.
  FPresenter.Choice = FComma->isChecked() ? TCopyChoice::Comma : FTab->isChecked() ? TCopyChoice::Tab : TCopyChoice::Output;
  accept();
}

// --- Row Select ----------------------------------------------------------------------------

TCopyRowSelectForm::TCopyRowSelectForm(TCopyRowSelectPresenter& presenter, TUserInterface& ui, QWidget* parent)
    : QDialog(parent), FPresenter(presenter), FUI(ui) {
  setObjectName(QStringLiteral("CopyRowSelectForm"));
  setWindowTitle(ToQ(presenter.Caption()));
  auto* form = new QFormLayout(this);
  FStart = new QLineEdit(ToQ(presenter.StartText), this);
  FStart->setObjectName(QStringLiteral("StartRowEdit"));
  FEnd = new QComboBox(this);
  FEnd->setObjectName(QStringLiteral("EndRowBox"));
  FEnd->setEditable(true);
  for (const std::string& choice : presenter.EndChoices()) FEnd->addItem(ToQ(choice));
  FEnd->setEditText(ToQ(presenter.EndText));
  form->addRow(QStringLiteral("Start Row"), FStart);
  form->addRow(QStringLiteral("End Row"), FEnd);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    FPresenter.StartText = FromQ(FStart->text());
    FPresenter.EndText = FromQ(FEnd->currentText());
    // The dialog stays open when the presenter's Ok returns false.
    if (FPresenter.Ok(FUI)) accept();
  });
}

} // namespace vork::gui
