// The text import, MATLAB import and export and log file dialogs driven as a person does:
// buttons, radio buttons, typed names and the mouse on the fixed-width ruler.

#include "ExportMatLabForm.h"
#include "ImportForm.h"
#include "ImportMatLabForm.h"
#include "LogToFileForm.h"
#include "ScriptedUI.h"
#include "matlab/MatFile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace vork::test {
namespace {

// Looks a child up by object name and records a non-fatal failure naming it when it is missing. It
// still returns nullptr in that case, so a caller that dereferences the result stops the test
// there. EXPECT is used because gtest's ASSERT macros only work in functions returning void.
template <class W>
W* Child(QWidget* parent, const QString& name) {
  W* w = parent->findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name.toStdString();
  return w;
}

// The ASSERTs here return from this helper only, and the test goes on after a failed one. Checking
// visibility and enabled state makes a click that a person could not make count as a failure
// instead of doing nothing unnoticed.
void Click(QWidget* parent, const QString& name) {
  auto* b = parent->findChild<QAbstractButton*>(name);
  ASSERT_NE(b, nullptr) << name.toStdString();
  ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name.toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
}

// Check boxes and radio buttons take a click on their box or caption, not on the empty
// space the layout gives them.
void Tick(QAbstractButton* box) {
  ASSERT_NE(box, nullptr);
  // Eight pixels in from the left edge, at mid-height, lands on the indicator, while QTest's
  // default click point is the widget's centre.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// Picks a combo box item with the keyboard, as a user tabbing through the dialog would.
void Pick(QComboBox* combo, int index) {
  combo->setFocus();
  // Home goes to the first item, so index counts Down presses from there: for index 2, Home and
  // two Downs give the third item.
  QTest::keyClick(combo, Qt::Key_Home);
  for (int i = 0; i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
}

std::vector<std::string> Column(QTableWidget* grid, int column) {
  std::vector<std::string> cells;
  // Reads the column top to bottom, one string per row, in row order.
  for (int r = 0; r < grid->rowCount(); ++r) cells.push_back(grid->item(r, column)->text().toStdString());
  return cells;
}

TEST(ImportFormTest, DelimitedLinesBecomeAnXYPairSet) {
  TScriptedUI ui;
  gui::TImportForm form(ui);
  form.Start({"1,10", "2,20", "3,30"});
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // OK only shows on the last page of the wizard.
  EXPECT_FALSE(Child<QPushButton>(&form, "OK")->isVisible());
  Click(&form, "Next");
  Click(&form, "Delimit");
  auto* grid = Child<QTableWidget>(&form, "DelimitGrid");
  ASSERT_EQ(grid->columnCount(), 2);
  // With the comma as the split, "1,10" gives two columns, and the second one holds the y values.
  EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"10", "20", "30"}));
  Click(&form, "Next");
  auto* sets = Child<QListWidget>(&form, "DataSets");
  ASSERT_EQ(sets->count(), 1);
  EXPECT_EQ(sets->item(0)->text(), QStringLiteral("Import Column 1 vs Column 2"));
  Click(&form, "OK");
  EXPECT_EQ(form.result(), QDialog::Accepted);
  ASSERT_NE(form.ATransferData(), nullptr);
  // GetY(2) is the third line's second field, 30.
  EXPECT_EQ(form.ATransferData()->GetSeries(0)->GetY(2), 30.0f);
  // Hands the data back before the same form object is started again below.
  form.ReleaseTransferData();

  // Previous leads back; OK with nothing chosen says so and stays open.
  form.Start({"5,6"});
  form.show();
  Click(&form, "Next");
  Click(&form, "Next");
  Click(&form, "Clear");
  Click(&form, "OK");
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(ui.Texts().back(), "Nothing to import.  Please select columns to import or press Cancel");
  Click(&form, "Previous");
  // Previous from the data-set page leads to Page 2.
  EXPECT_EQ(form.Presenter().Page, 2);
  Click(&form, "Cancel");
}

TEST(ImportFormTest, FixedWidthBreaksArePlacedDraggedAndRemovedWithTheMouse) {
  TScriptedUI ui;
  gui::TImportForm form(ui);
  form.Start({"1234567890AB", "abcdefghijkl"});
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  Tick(Child<QRadioButton>(&form, "Fixed"));
  Click(&form, "Next");
  QWidget* view = Child<QWidget>(&form, "FixedWidthView");
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }));
  // Pcharwidth is the width of one character on the ruler in pixels, and all break positions are
  // multiples of it.
  const int w = form.Presenter().Pcharwidth;
  // x is a 4-pixel margin plus the middle of the given character cell. With w = 8, at(8) = 4 + 64
  // + 4 = 72. y = 40 lies inside the ruler.
  auto at = [&](int chars) { return QPoint(4 + chars * w + w / 2, 40); };
  // Breaks at 8 and 4, then one dragged from 2 to 10 and removed with a double-click.
  QTest::mouseClick(view, Qt::LeftButton, {}, at(8));
  QTest::mouseClick(view, Qt::LeftButton, {}, at(4));
  // Pressing at 2 places a new break, and releasing at 10 moves it there. Plinelist keeps breaks
  // in the order they were placed, unsorted and in pixels without the margin.
  QTest::mousePress(view, Qt::LeftButton, {}, at(2));
  QTest::mouseMove(view, at(6));
  QTest::mouseRelease(view, Qt::LeftButton, {}, at(10));
  EXPECT_EQ(form.Presenter().Plinelist, (std::vector<std::int32_t>{8 * w, 4 * w, 10 * w}));
  // A double-click exactly on the break line at 10 removes it, which leaves breaks at 4 and 8.
  QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(4 + 10 * w, 40));
  Click(&form, "Next");
  auto* grid = Child<QTableWidget>(&form, "ColumnsGrid");
  // Breaks at 4 and 8 split "1234567890AB" into "1234", "5678" and "90AB", so there are three
  // columns. The second line gives "ijkl" as its third column.
  ASSERT_EQ(grid->columnCount(), 3);
  EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), QStringLiteral("Column 3"));
  EXPECT_EQ(Column(grid, 0)[0], "1234");
  EXPECT_EQ(Column(grid, 1)[0], "5678");
  EXPECT_EQ(Column(grid, 2)[1], "ijkl");
  Click(&form, "Cancel");
}

// Each test gets its own temporary directory and a scripted UI that records the messages shown.
class MatLabFormsTest : public ::testing::Test {
protected:
  QTemporaryDir Dir;
  TScriptedUI Ui;
};

TEST_F(MatLabFormsTest, ExportWithTypedNamesThenImportTheMatrixBack) {
  ASSERT_TRUE(Dir.isValid());
  const QString file = Dir.filePath(QStringLiteral("run.mat"));
  gui::TExportMatLabDataForm out(Ui);
  std::vector<std::unique_ptr<TExportEntry>> entries;
  entries.push_back(std::make_unique<TExportEntry>("a", std::vector<double>{1, 2, 3}, std::vector<double>{10, 20, 30}));
  entries.push_back(std::make_unique<TExportEntry>("b", std::vector<double>{1, 2, 3}, std::vector<double>{-1, -2, -3}));
  ASSERT_TRUE(out.Load(std::move(entries)));
  out.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&out));
  auto* save = Child<QPushButton>(&out, "Save");
  // Save stays disabled while the right-hand list is empty.
  EXPECT_FALSE(save->isEnabled());
  Click(&out, "Add All");
  EXPECT_EQ(Child<QListWidget>(&out, "SeriesToSave")->item(1)->text(), QStringLiteral("b 1 to 3 (3 rows)"));
  QTest::keyClicks(Child<QLineEdit>(&out, "ArrayName"), QStringLiteral("volts"));
  // Replacing AskFileName lets "..." return the file without opening a real dialog.
  out.AskFileName = [&] { return file.toStdString(); };
  Click(&out, "...");
  Click(&out, "Save");
  EXPECT_EQ(Ui.Texts().back(), "Data saved to " + file.toStdString() + " array volts.");
  // Save stays open for the next matrix with the entries back on the left.
  EXPECT_TRUE(out.isVisible());
  EXPECT_TRUE(Child<QLineEdit>(&out, "ArrayName")->text().isEmpty());
  EXPECT_EQ(Child<QListWidget>(&out, "Series")->count(), 2);
  Click(&out, "OK");
  EXPECT_FALSE(out.isVisible());

  gui::TImportMatLabDataForm in(Ui);
  in.AskFileName = [&] { return file.toStdString(); };
  ASSERT_TRUE(in.Load(file.toStdString()));
  in.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&in));
  auto* preview = Child<QTableWidget>(&in, "Preview");
  // The saved matrix "volts" has three rows and four columns: a's x and y, then b's x and y. Cell
  // (2,3) is b's third y, -3.
  ASSERT_EQ(preview->columnCount(), 4);
  EXPECT_EQ(preview->item(2, 3)->text(), QStringLiteral("-3"));
  // Adding with the default settings makes one set per x/y pair, two sets here, so the set added
  // next is the third.
  Click(&in, "Add"); // x/y pairs
  Pick(Child<QComboBox>(&in, "StartRow"), 2);
  // ReadAs item 2 is the choice that shows the separate x and y column boxes.
  Pick(Child<QComboBox>(&in, "ReadAs"), 2);
  ASSERT_TRUE(Child<QComboBox>(&in, "XColumn")->isVisible());
  // Item 3 is the fourth column, b's y, which gives the ":1 vs 4:" in the set name.
  Pick(Child<QComboBox>(&in, "YColumn"), 3);
  Click(&in, "Add");
  auto* sets = Child<QListWidget>(&in, "DataSets");
  ASSERT_EQ(sets->count(), 3);
  EXPECT_EQ(sets->item(2)->text(), QStringLiteral("volts :1 vs 4: Rows 2 to 3"));
  Click(&in, "OK");
  EXPECT_EQ(in.result(), QDialog::Accepted);
  auto data = in.TakeTransferData();
  ASSERT_EQ(data->GetTSCount(), 3);
  // The second set is b's pair, whose first y is -1.
  EXPECT_EQ(data->GetSeries(1)->GetY(0), -1.0f);
  // The third set starts at row 2, so its Y(1) is the third row's b value, -3.
  EXPECT_EQ(data->GetSeries(2)->GetY(1), -3.0f);
}

TEST_F(MatLabFormsTest, LogFileDialogKeepsTheFocusOnABadName) {
  gui::TLogToFileForm form(Ui);
  form.Presenter().FileNameEdit = "/nosuchdir/log.txt";
  // Fill copies the presenter's values into the widgets, so the bad name shows in the edit before
  // OK.
  form.Fill();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  Tick(Child<QAbstractButton>(&form, "TimeStamp"));
  Click(&form, "OK");
  EXPECT_EQ(Ui.Texts().back(), "The directory /nosuchdir/ does not exist");
  EXPECT_TRUE(form.isVisible());
  auto* name = Child<QLineEdit>(&form, "FileNameEdit");
  // The focus moves back through the event loop, so the test waits for it instead of checking at
  // once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }));
  // Selecting everything first makes the typed path replace the bad one.
  name->selectAll();
  QTest::keyClicks(name, Dir.filePath(QStringLiteral("log.txt")));
  Click(&form, "OK");
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // On a successful OK the widgets' values are copied back into the presenter.
  EXPECT_TRUE(form.Presenter().TimeStamp);
  EXPECT_EQ(form.Presenter().FileNameEdit, Dir.filePath(QStringLiteral("log.txt")).toStdString());
}

} // namespace
} // namespace vork::test
