/*
 * Runs a one-page dialog over TImportMatLabPresenter: pick an array from a MAT file, preview it,
 * choose how its columns become data sets and which rows to read, then build the set list. Load
 * fills the array list and selects the first array. OpenMatFile gets a name through the
 * replaceable AskFileName before loading and runs the dialog modally. Controls write presenter
 * fields directly, and every change to the sets rebuilds the list from the presenter.
 */
#include "ImportMatLabForm.h"

#include "HelpWindow.h"
#include "QtText.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vork::gui {

namespace {

QComboBox* Combo(const QString& name, QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  return c;
}

// The object name is the caption, so findChild("Add") finds the Add button.
QPushButton* Button(const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(caption);
  return b;
}

} // namespace

TImportMatLabDataForm::TImportMatLabDataForm(TUserInterface& ui, QWidget* parent) : QDialog(parent), FPresenter(ui) {
  BindHelp(this, nullptr, FPresenter.HelpContext());
  setWindowTitle(QString::fromStdString(FPresenter.Caption()));
  setObjectName(QStringLiteral("ImportMatLabDataForm"));
  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Data From Array:"), this));
  FArrays = Combo(QStringLiteral("Arrays"), this);
  top->addWidget(FArrays, 1);
  outer->addLayout(top);
  FPreview = new QTableWidget(this);
  FPreview->setObjectName(QStringLiteral("Preview"));
  FPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  outer->addWidget(FPreview, 1);

  auto* choices = new QFormLayout;
  FReadAs = Combo(QStringLiteral("ReadAs"), this);
  // The index is cast to TReadAs in ReadAsChosen and set from it in Load, so this order must
  // follow that enum.
  FReadAs->addItems({QStringLiteral("x/y pairs"), QStringLiteral("column 1 is x the rest are y"),
                     QStringLiteral("Select individually")});
  choices->addRow(QStringLiteral("Read As"), FReadAs);
  // Holding the X and Y combos in one widget lets ReadAsChosen hide them together; FEndBox does
  // the same for the end row.
  FColumnsBox = new QWidget(this);
  auto* cols = new QHBoxLayout(FColumnsBox);
  cols->setContentsMargins(0, 0, 0, 0);
  cols->addWidget(new QLabel(QStringLiteral("X Column"), FColumnsBox));
  FXColumn = Combo(QStringLiteral("XColumn"), FColumnsBox);
  cols->addWidget(FXColumn);
  cols->addWidget(new QLabel(QStringLiteral("Y Column"), FColumnsBox));
  FYColumn = Combo(QStringLiteral("YColumn"), FColumnsBox);
  cols->addWidget(FYColumn);
  choices->addRow(FColumnsBox);
  auto* rows = new QHBoxLayout;
  rows->addWidget(new QLabel(QStringLiteral("Start Row"), this));
  FStartRow = Combo(QStringLiteral("StartRow"), this);
  rows->addWidget(FStartRow);
  FEndBox = new QWidget(this);
  auto* end = new QHBoxLayout(FEndBox);
  end->setContentsMargins(0, 0, 0, 0);
  end->addWidget(new QLabel(QStringLiteral("End Row"), FEndBox));
  FEndRow = Combo(QStringLiteral("EndRow"), FEndBox);
  end->addWidget(FEndRow);
  rows->addWidget(FEndBox);
  rows->addStretch();
  choices->addRow(rows);
  outer->addLayout(choices);

  auto* setRow = new QHBoxLayout;
  FSets = new QListWidget(this);
  FSets->setObjectName(QStringLiteral("DataSets"));
  setRow->addWidget(FSets, 1);
  auto* setButtons = new QVBoxLayout;
  auto* add = Button(QStringLiteral("Add"), this);
  auto* remove = Button(QStringLiteral("Remove"), this);
  auto* clear = Button(QStringLiteral("Clear"), this);
  setButtons->addWidget(add);
  setButtons->addWidget(remove);
  setButtons->addWidget(clear);
  setButtons->addStretch();
  setRow->addLayout(setButtons);
  outer->addLayout(setRow);
  auto* buttons = new QHBoxLayout;
  auto* ok = Button(QStringLiteral("OK"), this);
  auto* cancel = Button(QStringLiteral("Cancel"), this);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  outer->addLayout(buttons);

  connect(FArrays, &QComboBox::activated, this, &TImportMatLabDataForm::ArrayChosen);
  connect(FReadAs, &QComboBox::activated, this, &TImportMatLabDataForm::ReadAsChosen);
  connect(FStartRow, &QComboBox::activated, this, &TImportMatLabDataForm::StartRowChosen);
  // Index 0 is "End", stored as 0. With StartRow 3 the list reads End, 4, 5 …, so i = 1 gives
  // EndRow 4.
  connect(FEndRow, &QComboBox::activated, this,
          [this](int i) { FPresenter.EndRow = i <= 0 ? 0 : FPresenter.StartRow + i; });
  connect(FXColumn, &QComboBox::activated, this, [this](int i) { FPresenter.XColumn = i; });
  // Both lists start at column 1 with no Counter entry, so an index is stored as it stands: index
  // 0 is column 1.
  connect(FYColumn, &QComboBox::activated, this, [this](int i) { FPresenter.YColumn = i; });
  connect(add, &QPushButton::clicked, this, [this] {
    FPresenter.AddClicked();
    FillSets();
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    FPresenter.Remove(FSets->currentRow());
    FillSets();
  });
  connect(clear, &QPushButton::clicked, this, [this] {
    FPresenter.Clear();
    FillSets();
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    if (FPresenter.OkClicked()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // The default asks with an open-file dialog. A cancelled dialog gives an empty path, which makes
  // OpenMatFile return false.
  AskFileName = [this] {
    return PathFromQ(QFileDialog::getOpenFileName(this, QString(), QString(),
                                                  QStringLiteral("MatLab (*.mat);;All Files (*)")));
  };
  resize(560, 520);
}

// The array list is filled from Arrays even when opening fails, and the method returns before
// choosing an array. On success, ArrayChosen runs before ReadAsChosen so that the column lists
// exist when their box is shown.
bool TImportMatLabDataForm::Load(const std::string& fileName) {
  const bool ok = FPresenter.OpenFile(fileName);
  FArrays->clear();
  FSets->clear();
  for (const auto& a : FPresenter.Arrays) FArrays->addItem(ToQ(a->AArrayName));
  if (!ok) return false;
  FArrays->setCurrentIndex(0);
  FReadAs->setCurrentIndex(static_cast<int>(FPresenter.ReadAs));
  ArrayChosen(0);
  ReadAsChosen(FReadAs->currentIndex());
  return true;
}

// Earlier sets and arrays are cleared first, so a failed or cancelled choice leaves nothing from a
// previous file.
bool TImportMatLabDataForm::OpenMatFile() {
  FPresenter.Sets.clear();
  FPresenter.Arrays.clear();
  const std::string fileName = AskFileName ? AskFileName() : std::string();
  if (fileName.empty() || !Load(fileName)) return false;
  return exec() == QDialog::Accepted;
}

// The preview always has 10 rows when there is data but fills only min(rows, 10): 25 rows fill all
// 10, while 3 rows fill 3 and leave 7 blank. A null array gives no columns. The range is reset to
// "All" after every choice.
void TImportMatLabDataForm::ArrayChosen(int index) {
  FPresenter.ChooseArray(index);
  const TImportMatLab* a = FPresenter.CurrentArray();
  const int n = a ? a->ANumCols : 0;
  const int m = a ? a->ANumRows : 0;
  const int shown = std::min(m, 10);
  FPreview->clear();
  FPreview->setColumnCount(n);
  FPreview->setRowCount(a && a->HasData() ? 10 : 0);
  for (int c = 0; c < n; ++c) {
    FPreview->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::number(c + 1)));
    for (int r = 0; r < shown; ++r) FPreview->setItem(r, c, new QTableWidgetItem(ToQ(a->PreviewCell(c, r))));
  }
  FXColumn->clear();
  FYColumn->clear();
  for (int c = 1; c <= n; ++c) {
    FXColumn->addItem(QString::number(c));
    FYColumn->addItem(QString::number(c));
  }
  FXColumn->setCurrentIndex(FPresenter.XColumn);
  FYColumn->setCurrentIndex(FPresenter.YColumn);
  FStartRow->clear();
  FStartRow->addItem(QStringLiteral("All"));
  for (int r = 1; r <= m; ++r) FStartRow->addItem(QString::number(r));
  StartRowChosen(0);
}

// Any change of start row resets the end to "End", and the End list offers only rows after the
// start.
void TImportMatLabDataForm::StartRowChosen(int index) {
  FPresenter.StartRow = index;
  FPresenter.EndRow = 0;
  FEndRow->clear();
  FEndBox->setVisible(FPresenter.EndRowShown());
  if (!FPresenter.EndRowShown()) return;
  const TImportMatLab* a = FPresenter.CurrentArray();
  FEndRow->addItem(QStringLiteral("End"));
  for (int r = index + 1; a && r <= a->ANumRows; ++r) FEndRow->addItem(QString::number(r));
}

void TImportMatLabDataForm::ReadAsChosen(int index) {
  // The clamp turns -1, which an empty combo's currentIndex gives, into the first method.
  FPresenter.ReadAs = static_cast<TImportMatLabPresenter::TReadAs>(std::max(index, 0));
  FColumnsBox->setVisible(FPresenter.ColumnsShown());
}

void TImportMatLabDataForm::FillSets() {
  FSets->clear();
  for (const auto& s : FPresenter.Sets) FSets->addItem(ToQ(s->Text()));
}

} // namespace vork::gui
