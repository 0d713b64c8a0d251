/*
 * Shows the MATLAB export dialog as a thin view over a TExportMatLabPresenter, which owns the
 * entry lists and the names. Each button or double-click passes row indexes to the presenter and
 * then calls Fill. Fill rebuilds both list widgets from the presenter's Available and Chosen
 * lists, so widget rows match presenter indexes. Text edits are copied straight into the
 * presenter's ArrayName and FileName. The file question and the row-range question sit behind
 * replaceable function members, and hiding the dialog notifies the presenter and clears the
 * fields.
 */
#include "ExportMatLabForm.h"

#include "HelpWindow.h"
#include "QtText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vork::gui {

namespace {

// The caption doubles as the object name, so each button can be found by its visible text.
QPushButton* Button(const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(caption);
  return b;
}

// "Row Select": start and end rows numbered from 1; the end list offers "End" for the last.
bool AskRowRange(QWidget* parent, const TExportEntry& entry, bool onlyFirst, std::int32_t& first, std::int32_t& last) {
  QDialog d(parent);
  d.setWindowTitle(QStringLiteral("Row Select"));
  auto* form = new QFormLayout(&d);
  auto* start = new QComboBox(&d);
  start->setEditable(true);
  start->setObjectName(QStringLiteral("StartRow"));
  auto* end = new QComboBox(&d);
  end->setEditable(true);
  end->setObjectName(QStringLiteral("EndRow"));
  // Rows are shown 1-based. If LastPossible is 9, limit is 10, the start list offers 1 to 9, and
  // the end list offers End and then 2 to 10.
  const int limit = entry.LastPossible() + 1;
  for (int r = 1; r < limit; ++r) start->addItem(QString::number(r));
  end->addItem(QStringLiteral("End"));
  for (int r = 2; r <= limit; ++r) end->addItem(QString::number(r));
  // The entry holds 0-based rows that are shown 1-based here; the combos are editable, so text
  // outside the list can also be typed.
  start->setCurrentText(QString::number(entry.First() + 1));
  end->setCurrentText(QString::number(entry.Last() + 1));
  // When only the first row may be chosen, the end combo is greyed out, but its text is still read
  // when OK is pressed.
  end->setEnabled(!onlyFirst);
  form->addRow(QStringLiteral("Start Row"), start);
  form->addRow(QStringLiteral("End Row"), end);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  form->addRow(box);
  QObject::connect(box, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  // The handler checks the input before closing, so bad input shows a message and leaves Row
  // Select open. The reference captures stay valid because exec blocks until the dialog ends.
  QObject::connect(box, &QDialogButtonBox::accepted, &d, [&] {
    bool ok = false;
    const int s = start->currentText().trimmed().toInt(&ok);
    // Start must lie in 1..limit-1; with limit 10, a start of 10 is rejected.
    if (!ok || s <= 0 || s >= limit) {
      QMessageBox::information(&d, QString(), QStringLiteral("The start row must be an integer value greater than 0 and less than %1").arg(limit));
      return;
    }
    const QString endText = end->currentText().trimmed();
    // End defaults to limit, and typing End in any letter case keeps that value.
    int e = limit;
    if (endText.compare(QStringLiteral("End"), Qt::CaseInsensitive) != 0) {
      e = endText.toInt(&ok);
      // End may equal start but may not come before it.
      if (!ok || e < s) {
        QMessageBox::information(&d, QString(), QStringLiteral("The end row must be an integer value greater than ") + start->currentText());
        return;
      }
    }
    // Converts back to 0-based: a start of 3 with End and limit 10 gives first 2 and last 9.
    first = s - 1;
    last = e - 1;
    d.accept();
  });
  return d.exec() == QDialog::Accepted;
}

} // namespace

// The caption and the help context both come from the presenter, which is built from ui before the
// body runs.
TExportMatLabDataForm::TExportMatLabDataForm(TUserInterface& ui, QWidget* parent) : QDialog(parent), FPresenter(ui) {
  BindHelp(this, nullptr, FPresenter.HelpContext());
  setWindowTitle(QString::fromStdString(FPresenter.Caption()));
  setObjectName(QStringLiteral("ExportMatLabDataForm"));
  auto* outer = new QVBoxLayout(this);
  auto* lists = new QGridLayout;
  lists->addWidget(new QLabel(QStringLiteral("Series"), this), 0, 0);
  lists->addWidget(new QLabel(QStringLiteral("Series To Save"), this), 0, 2);
  FSeries = new QListWidget(this);
  FSeries->setObjectName(QStringLiteral("Series"));
  FToSave = new QListWidget(this);
  FToSave->setObjectName(QStringLiteral("SeriesToSave"));
  // Both lists allow multiple selection and raise custom context menus, which lead to Edit Points.
  for (QListWidget* l : {FSeries, FToSave}) {
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setContextMenuPolicy(Qt::CustomContextMenu);
  }
  lists->addWidget(FSeries, 1, 0);
  lists->addWidget(FToSave, 1, 2);
  auto* moves = new QVBoxLayout;
  auto* addAll = Button(QStringLiteral("Add All"), this);
  auto* addSelected = Button(QStringLiteral("Add Selected"), this);
  auto* removeAll = Button(QStringLiteral("Remove All"), this);
  auto* removeSelected = Button(QStringLiteral("Remove Selected"), this);
  auto* up = Button(QStringLiteral("Move Data Set Up One"), this);
  auto* down = Button(QStringLiteral("Move Data Set Down One"), this);
  for (QPushButton* b : {addAll, addSelected, removeAll, removeSelected, up, down}) moves->addWidget(b);
  moves->addStretch();
  lists->addLayout(moves, 1, 1);
  outer->addLayout(lists, 1);

  auto* names = new QFormLayout;
  FArrayName = new QLineEdit(this);
  FArrayName->setObjectName(QStringLiteral("ArrayName"));
  names->addRow(QStringLiteral("Array Name"), FArrayName);
  auto* fileRow = new QHBoxLayout;
  FFileName = new QLineEdit(this);
  FFileName->setObjectName(QStringLiteral("FileName"));
  auto* browse = Button(QStringLiteral("..."), this);
  fileRow->addWidget(FFileName, 1);
  fileRow->addWidget(browse);
  names->addRow(QStringLiteral("File Name"), fileRow);
  outer->addLayout(names);

  auto* buttons = new QHBoxLayout;
  auto* ok = Button(QStringLiteral("OK"), this);
  FSave = Button(QStringLiteral("Save"), this);
  auto* cancel = Button(QStringLiteral("Cancel"), this);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(FSave);
  buttons->addWidget(cancel);
  outer->addLayout(buttons);

  connect(addAll, &QPushButton::clicked, this, [this] {
    FPresenter.AddAll();
    Fill();
  });
  connect(addSelected, &QPushButton::clicked, this, [this] {
    FPresenter.AddSelected(Selected(FSeries));
    Fill();
  });
  connect(removeAll, &QPushButton::clicked, this, [this] {
    FPresenter.RemoveAll();
    Fill();
  });
  connect(removeSelected, &QPushButton::clicked, this, [this] {
    FPresenter.RemoveSelected(Selected(FToSave));
    Fill();
  });
  // Only the last selected row moves. The current row is then set to the index the presenter
  // returns, because Fill has just cleared the selection.
  auto move = [this](bool upwards) {
    const auto sel = Selected(FToSave);
    if (sel.empty()) return;
    const std::int32_t to = upwards ? FPresenter.MoveUp(sel.back()) : FPresenter.MoveDown(sel.back());
    Fill();
    FToSave->setCurrentRow(to);
  };
  connect(up, &QPushButton::clicked, this, [move] { move(true); });
  connect(down, &QPushButton::clicked, this, [move] { move(false); });
  // A double-click moves one row across: in Series it adds the row, and in Series To Save it
  // removes it.
  connect(FSeries, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    FPresenter.AddSelected({FSeries->row(item)});
    Fill();
  });
  connect(FToSave, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    FPresenter.RemoveSelected({FToSave->row(item)});
    Fill();
  });
  connect(FSeries, &QListWidget::customContextMenuRequested, this, [this](const QPoint& p) { EditPoints(FSeries, p); });
  connect(FToSave, &QListWidget::customContextMenuRequested, this, [this](const QPoint& p) { EditPoints(FToSave, p); });
  // Every change of text is pushed to the presenter, so OK and Save always see the current text.
  connect(FArrayName, &QLineEdit::textChanged, this, [this](const QString& t) { FPresenter.ArrayName = FromQ(t); });
  connect(FFileName, &QLineEdit::textChanged, this, [this](const QString& t) { FPresenter.FileName = PathFromQ(t); });
  connect(browse, &QPushButton::clicked, this, [this] {
    // If AskFileName has been cleared, or its answer is empty, the file name stays as it was.
    const std::string name = AskFileName ? AskFileName() : std::string();
    if (!name.empty()) FFileName->setText(PathToQ(name));
  });
  // After a failed OK or a Save, focus goes to the field the presenter names in FocusField: 1 is
  // the array name, 2 is the file name, and any other value leaves focus where it is.
  auto focus = [this] {
    if (FPresenter.FocusField == 1) FArrayName->setFocus();
    if (FPresenter.FocusField == 2) FFileName->setFocus();
  };
  // OK closes the dialog only when the presenter accepts.
  connect(ok, &QPushButton::clicked, this, [this, focus] {
    if (FPresenter.OkClicked()) accept();
    else focus();
  });
  // Save keeps the dialog open. The presenter's array name is written back into the edit and both
  // lists are refilled.
  connect(FSave, &QPushButton::clicked, this, [this, focus] {
    FPresenter.SaveClicked();
    focus();
    FArrayName->setText(ToQ(FPresenter.ArrayName));
    Fill();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // These are the default answers to the two questions, and they can be replaced after
  // construction.
  AskFileName = [this] {
    QFileDialog d(this);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setNameFilter(QStringLiteral("Matlab file (*.mat)"));
    d.setDefaultSuffix(QStringLiteral("mat"));
    // Returns empty when the dialog is cancelled or no file is selected, which the browse handler
    // treats as no change.
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? PathFromQ(d.selectedFiles().front())
                                                                       : std::string();
  };
  AskRows = [this](const TExportEntry& e, bool onlyFirst, std::int32_t& first, std::int32_t& last) {
    return AskRowRange(this, e, onlyFirst, first, last);
  };
  resize(640, 420);
}

// Passes ownership of the entries to the presenter and refills the lists. It returns the
// presenter's result, so ExportSeries can skip showing the dialog.
bool TExportMatLabDataForm::Load(std::vector<std::unique_ptr<TExportEntry>> entries) {
  const bool ok = FPresenter.ExportSeries(std::move(entries));
  Fill();
  return ok;
}

void TExportMatLabDataForm::ExportSeries(std::vector<std::unique_ptr<TExportEntry>> entries) {
  if (!Load(std::move(entries))) return;
  exec();
}

// Runs on every way the dialog is hidden. Clearing the two edits fires textChanged, which also
// empties the presenter's ArrayName and FileName after Hidden.
void TExportMatLabDataForm::hideEvent(QHideEvent* event) {
  FPresenter.Hidden();
  FArrayName->clear();
  FFileName->clear();
  Fill();
  QDialog::hideEvent(event);
}

// Rebuilds both lists from scratch, which drops any selection; callers that need a current row set
// it again afterwards.
void TExportMatLabDataForm::Fill() {
  FSeries->clear();
  FToSave->clear();
  for (const auto& e : FPresenter.Available) FSeries->addItem(ToQ(e->Text()));
  for (const auto& e : FPresenter.Chosen) FToSave->addItem(ToQ(e->Text()));
  FSave->setEnabled(FPresenter.SaveEnabled());
}

// Returns the selected row indexes in ascending order.
std::vector<std::int32_t> TExportMatLabDataForm::Selected(QListWidget* list) const {
  std::vector<std::int32_t> rows;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) rows.push_back(i);
  return rows;
}

// A right-click acts only on an item that is already selected, and it narrows the selection to
// that one item before showing the menu.
void TExportMatLabDataForm::EditPoints(QListWidget* list, const QPoint& at) {
  QListWidgetItem* item = list->itemAt(at);
  if (!item || !item->isSelected()) return;
  list->clearSelection();
  item->setSelected(true);
  QMenu menu(this);
  QAction* edit = menu.addAction(QStringLiteral("Edit Points"));
  if (menu.exec(list->viewport()->mapToGlobal(at)) != edit) return;
  const bool chosenSide = list == FToSave;
  const int row = list->row(item);
  // The widget row indexes the presenter's list directly because Fill keeps the two in the same
  // order.
  const auto& entries = chosenSide ? FPresenter.Chosen : FPresenter.Available;
  std::int32_t first = 0, last = 0;
  // If AskRows is missing or the question is cancelled, nothing changes.
  if (!AskRows || !AskRows(*entries[static_cast<std::size_t>(row)], FPresenter.EditsOnlyFirstRow(chosenSide), first, last))
    return;
  FPresenter.EditPoints(chosenSide, row, first, last);
  Fill();
}

} // namespace vork::gui
