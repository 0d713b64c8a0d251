// The desktop table window: a run started with the Start button fills it while it follows
// the newest row; the scroll bar, keys and pop-up move and shape the grid; Copy, Labels
// and Print work through the window's own menus, tool bar and dialogs (printing to PDF).

#include "CopyDataForm.h"
#include "GuiFixture.h"
#include "NodeView.h"
#include "OutputWindowMenus.h"
#include "QtText.h"
#include "TableDialogs.h"
#include "TableForm.h"
#include "TreeModel.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "outputs/Output.h"
#include "scripts/IncrementScript.h"
#include "scripts/LabelScript.h"
#include "scripts/PlotScript.h"
#include "scripts/RepeatScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QStyleOptionSlider>

namespace vork::test {
namespace {

constexpr int kRows = 450;

class TableWindow : public TGuiFixture {
protected:
  template <class Cmd>
  Cmd* Add(TScriptType type) {
    Form->Experiment()->SelectBlock(B->AExpNode);
    return dynamic_cast<Cmd*>(B->AddScript(type));
  }
  // Label, C += 1, Plot C (counter) on channel 0, Plot V against C on channel 1, Repeat.
  void Build() {
    TExperiment* x = Form->Experiment();
    B = x->AddBlock(x->Diagram().AddBlock("b", 10, 10));
    auto* c = static_cast<TDataSingle*>(static_cast<TDataList*>(x->DataSingleList)->CreateNamed(B, eatINTEGER, 1, "C"));
    auto* v = static_cast<TDataSingle*>(static_cast<TDataList*>(x->DataSingleList)->CreateNamed(B, eatFLOAT, 1, "V"));
    v->SetInitialValue("0.5");
    Table = OutputListOf(*x).AddOutput("Readings", eatTABLE, 2);
    auto* label = Add<TLabelScript>(LABEL);
    label->SetLabelName("again");
    Add<TIncrementScript>(INCREMENT)->SetIncrement(c, "1");
    for (int channel = 0; channel < 2; ++channel) {
      auto* plot = Add<TPlotScript>(PLOT);
      plot->SetOutput(Table);
      plot->PlotIndex().SetFixedIndex(channel);
      if (channel == 0)
        plot->SetVariables(c, nullptr, true);
      else
        plot->SetVariables(v, c, false);
    }
    Add<TRepeatScript>(REPEAT)->SetLabelAndCount(label, kRows);
    Form->ExperimentChanged(true);
  }
  gui::TTableForm* TableForm() { return dynamic_cast<gui::TTableForm*>(Table->OutputForm()); }
  void RunWithStartButton() {
    User.Clear();
    ASSERT_TRUE(ClickToolButton(Form.get(), "StartButton"));
    ASSERT_TRUE(WaitUntil([&] { return !Form->RunController().Busy() && !User.Texts().empty(); }, 60000));
    EXPECT_EQ(User.Texts(), std::vector<std::string>{"Experiment Complete"});
  }
  // Right-click on the output in the attribute view and "Show" on its pop-up.
  void ChooseShow(TOutput* output) {
    gui::TNodeView* view = Form->AttributeView();
    QApplication::processEvents();
    const QRect rect = view->visualRect(view->TreeModel()->IndexOf(output->AExpAttNode));
    ASSERT_TRUE(rect.isValid());
    bool chosen = false;
    auto* poll = new QTimer(Form.get());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, Form.get(), [poll, &chosen] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      poll->stop();
      poll->deleteLater();
      if (QAction* show = MenuItem(menu, "Show")) {
        chosen = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(show).center());
      } else {
        menu->close();
      }
    });
    poll->start();
    QTest::mousePress(view->viewport(), Qt::RightButton, Qt::NoModifier, rect.center());
    // Let the button go as a hand would: a button still held makes the scroll bar ignore
    // the next left click.
    QTest::mouseRelease(view->viewport(), Qt::RightButton, Qt::NoModifier, rect.center());
    ASSERT_TRUE(chosen) << "no Show item";
  }
  // Chooses an item of the table window's menu bar with the mouse.
  bool ChooseWindowItem(const QStringList& path) {
    TableForm()->Window()->activateWindow();
    return ChooseMenuItem(TableForm()->Menus()->Bar(), path);
  }
  // The newest data row that the grid shows at its bottom, counted from 1.
  int BottomRow() {
    gui::TTableForm* form = TableForm();
    QTableView* grid = form->GridView();
    const int last = grid->rowAt(grid->viewport()->height() - 1);
    const int row = last >= 0 ? last : form->Model()->rowCount() - 1;
    return form->Model()->headerData(row, Qt::Vertical, Qt::DisplayRole).toInt();
  }

  TBlock* B = nullptr;
  TOutput* Table = nullptr;
};

TEST_F(TableWindow, ARunFillsTheGridWhichFollowsTheNewestRowAndScrollsOverEveryRow) {
  Build();
  ASSERT_NE(TableForm(), nullptr) << "the desktop maker makes no table window";
  ChooseShow(Table);
  gui::TTableForm* form = TableForm();
  ASSERT_TRUE(WaitUntil([&] { return form->Window()->isVisible(); }));
  EXPECT_EQ(form->Window()->windowTitle(), "Readings Active");
  ASSERT_TRUE(form->AutoScrollAction()->isChecked());

  RunWithStartButton();
  EXPECT_EQ(form->Grid.DataSet(1)->DataCount(), kRows);
  ASSERT_TRUE(WaitUntil([&] { return BottomRow() == kRows; })) << BottomRow();
  EXPECT_LE(form->Model()->rowCount(), 200) << "the grid holds more than the row window";
  EXPECT_EQ(form->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "X S1");
  EXPECT_EQ(form->Model()->data(form->Model()->index(form->Model()->rowCount() - 1, 3), Qt::DisplayRole).toString(),
            "0.5");
  QScrollBar* bar = form->ScrollBar();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->maximum(), kRows);

  // A click on the bar's track above the thumb pages up. The run has ended, so auto-scroll
  // is resting and the setting stays: only scrolling while it follows the rows switches it off.
  QStyleOptionSlider track;
  track.initFrom(bar);
  track.orientation = Qt::Vertical;
  track.minimum = bar->minimum();
  track.maximum = bar->maximum();
  track.sliderPosition = track.sliderValue = bar->value();
  track.pageStep = bar->pageStep();
  track.singleStep = bar->singleStep();
  track.subControls = QStyle::SC_All;
  const QRect above = bar->style()->subControlRect(QStyle::CC_ScrollBar, &track, QStyle::SC_ScrollBarSubPage, bar);
  QTest::mouseClick(bar, Qt::LeftButton, {}, above.center());
  ASSERT_TRUE(WaitUntil([&] { return BottomRow() < kRows; }));
  EXPECT_TRUE(form->AutoScrollAction()->isChecked());
  EXPECT_EQ(form->AutoScrollAction()->toolTip(), "Disable Active Scrolling");

  // Keys: Page Up to the top, then Page Down twice walks on by visible pages.
  form->GridView()->setFocus();
  for (int i = 0; i < 40 && form->Grid.Rows.TopPosition() > 1; ++i) QTest::keyClick(form->GridView(), Qt::Key_PageUp);
  EXPECT_EQ(form->Grid.Rows.TopPosition(), 1);
  const int visible = form->VisibleRows();
  QTest::keyClick(form->GridView(), Qt::Key_PageDown);
  QTest::keyClick(form->GridView(), Qt::Key_PageDown);
  EXPECT_EQ(form->Grid.Rows.TopPosition(), 1 + 2 * visible);
  EXPECT_EQ(form->Model()->headerData(form->Grid.Rows.TopRow - 1, Qt::Vertical, Qt::DisplayRole).toInt(), 1 + 2 * visible);

  // The grid's pop-up hides the column under the mouse.
  QTableView* grid = form->GridView();
  const int columns = form->Model()->columnCount();
  auto* poll = new QTimer(Form.get());
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, Form.get(), [poll] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    poll->stop();
    poll->deleteLater();
    EXPECT_EQ(MenuItem(menu, "Delete Data Set"), nullptr) << "an output's data set offered for deletion";
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(MenuItem(menu, "Hide Column")).center());
  });
  poll->start();
  // A right click reaches the grid as a context-menu event.
  const QPoint at = grid->visualRect(form->Model()->index(0, 0)).center();
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
  QApplication::sendEvent(grid->viewport(), &click);
  ASSERT_TRUE(WaitUntil([&] { return form->Model()->columnCount() == columns - 1; }));
  EXPECT_EQ(form->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Y S1");
}

TEST_F(TableWindow, CopyLabelsAndPrintThroughTheWindowsMenusAndToolBar) {
  Build();
  ChooseShow(Table);
  gui::TTableForm* form = TableForm();
  ASSERT_TRUE(WaitUntil([&] { return form->Window()->isVisible(); }));
  RunWithStartButton();

  // Edit > Select Data To Copy: both data sets, comma delimited.
  WhenModal<gui::TCopyDataForm>(Form.get(), [](gui::TCopyDataForm* dialog) {
    QTest::mouseClick(dialog->findChild<QPushButton*>("AddAllButton"), Qt::LeftButton);
    EXPECT_EQ(dialog->ToCopyList()->count(), 2);
    EXPECT_EQ(dialog->ToCopyList()->item(0)->text(), "Series1 1 to 450");
    for (QRadioButton* r : dialog->findChildren<QRadioButton*>())
      if (r->text() == "Comma delimited") QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2));
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  ASSERT_TRUE(ChooseWindowItem({"Edit", "Select Data To Copy"}));
  const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
  std::vector<std::string> copied;
  for (const QString& line : lines) copied.push_back(line.toStdString());
  ASSERT_GT(copied.size(), static_cast<std::size_t>(kRows));
  EXPECT_EQ(copied[0], "X S1,Y S1,X S2,Y S2");
  EXPECT_EQ(copied[1], "0,1,1,0.5");
  EXPECT_EQ(copied[kRows], "449,450,450,0.5");

  // Table > Labels: a new title renames the output.
  WhenModal<gui::TTableLabelsForm>(Form.get(), [](gui::TTableLabelsForm* dialog) {
    auto* title = dialog->findChild<QLineEdit*>("TableTitleEdit");
    title->selectAll();
    QTest::keyClicks(title, "Volts");
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  ASSERT_TRUE(ChooseWindowItem({"Table", "Labels"}));
  EXPECT_EQ(Table->AttributeName, "Volts");
  EXPECT_EQ(form->Window()->windowTitle(), "Volts Active");

  // Print from the tool bar, to a PDF file in place of a printer.
  const QString pdf = Dir.filePath("table.pdf");
  form->ChoosePrinter = [pdf](QPrinter& printer, QWidget*) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  };
  WhenModal<gui::TPrintTableForm>(Form.get(), [](gui::TPrintTableForm* dialog) {
    auto* columns = dialog->findChild<QListWidget*>("ColumnList");
    EXPECT_EQ(columns->count(), 4);
    EXPECT_EQ(columns->item(3)->text(), "Series2: Y S2");
    QTest::mouseClick(dialog->findChild<QPushButton*>("PrintButton"), Qt::LeftButton);
  });
  ASSERT_TRUE(ClickToolButton(form->Window(), "PrintAction")) << "no Print button on the tool bar";
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 60000));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  // 450 rows at well under 100 rows a page.
  EXPECT_GE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 5);
}

} // namespace
} // namespace vork::test
