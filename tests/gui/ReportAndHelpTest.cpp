// The experiment report and the help as a person reaches them: the Experiment menu's report
// (preview, boxes, Print to a PDF read back, Clipboard, Save), F1 and the Help buttons, the
// Help menu; and the manual itself: a page for every topic the program asks for, and no
// link that leads nowhere.

#include "FlowForms.h"
#include "GuiFixture.h"
#include "HelpWindow.h"
#include "ReportForm.h"
#include "TestScript.h"
#include "experiment/Experiment.h"
#include "DrawBlockEditor.h"

#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextEdit>
#include <set>

namespace vork::test {
namespace {

// A comment and a sent text may hold what HTML and RTF read as markup, and bytes of the
// upper half of Windows-1252 (the micro sign here).
const char* const kNasty = "Send \"<V&amp;{1}\\\xb5\"";
// The same text as kNasty once it is read into a QString, with the Windows-1252 byte as its
// Unicode character; the preview and the PDF text read back are checked against it.
const QString kNastyShown = QStringLiteral("Send \"<V&amp;{1}\\\u00b5\"");

// Each test starts from one block that holds a single test command whose text is kNasty, so every
// report listing has markup-like characters to carry through.
class ReportAndHelp : public TGuiFixture {
protected:
  void SetUp() override {
    TGuiFixture::SetUp();
    Form->BlockEditor()->AddBlockClick();
    // The block made by AddBlockClick is the first block, and the command goes into it before any
    // dialog is opened.
    AddTestScript(*Form->Experiment()->Blocks().front(), TTestScript::TAction::Count, kNasty);
  }
};

// Finds a check box of the report dialog by its object name.
QCheckBox* Box(QWidget* dialog, const char* name) { return dialog->findChild<QCheckBox*>(QString::fromLatin1(name)); }

TEST_F(ReportAndHelp, TheReportPreviewsPrintsCopiesAndSavesTheTextAsWritten) {
  const QString pdf = Dir.filePath("report.pdf");
  const QString saved = Dir.filePath("report.RTF");
  QString preview;
  QString pdfText;
  // The dialog is modal and runs its own event loop, so the actions are set up before the menu
  // item opens it and run from inside that loop.
  WhenModal<gui::TReportForm>(Form.get(), [&](gui::TReportForm* d) {
    EXPECT_EQ(d->windowTitle(), "Experiment Report");
    // The preview is kept from before any box changes, with every default listing still in it.
    preview = d->Preview()->toPlainText();
    EXPECT_TRUE(Box(d, "DeviceListing")->isChecked());
    EXPECT_FALSE(Box(d, "DeviceCommands")->isChecked());
    QTest::mouseClick(Box(d, "DeviceCommands"), Qt::LeftButton);
    EXPECT_TRUE(d->Preview()->toPlainText().contains("Device Command Table Definitions:"));
    // Unchecking the device listing also hides its command-table box and takes the Devices section
    // out of the preview.
    QTest::mouseClick(Box(d, "DeviceListing"), Qt::LeftButton);
    EXPECT_FALSE(Box(d, "DeviceCommands")->isVisible());
    EXPECT_FALSE(d->Preview()->toPlainText().contains("Devices"));

    // Printing goes to a PDF file in the test folder instead of asking for a printer; returning
    // true stands for the user accepting.
    d->AskPrinter = [&](QPrinter& printer) {
      EXPECT_EQ(printer.docName(), "VORK Experiment Report");
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      return true;
    };
    QTest::mouseClick(d->findChild<QPushButton*>("Print"), Qt::LeftButton);
    // Read back at once, while the dialog is still open, so the PDF holds what was printed with
    // the boxes as they stand now.
    pdfText = PdfText(pdf);

    QTest::mouseClick(d->findChild<QPushButton*>("Clipboard"), Qt::LeftButton);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    EXPECT_EQ(copied->text(), d->Preview()->toPlainText());
    EXPECT_TRUE(copied->hasHtml());
    // In the HTML copy the '<' turns into "&lt;" and the literal "&amp;" into "&amp;amp;", so the
    // command text is escaped once and never read as markup.
    EXPECT_TRUE(copied->html().contains("&lt;V&amp;amp;{1}")) << copied->html().toStdString();

    // The save name is asked with the experiment's name as the proposal, and the answer ends in
    // ".RTF".
    d->AskSaveName = [&](const QString& proposed, int& filter) {
      EXPECT_EQ(proposed, "Experiment 1");
      filter = 1; // the text filter, overruled by the name's own extension
      return saved;
    };
    QTest::mouseClick(d->findChild<QPushButton*>("Save"), Qt::LeftButton);
    QTest::mouseClick(d->findChild<QPushButton*>("Done"), Qt::LeftButton);
  });
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"Experiment", "Experiment Report"}));

  // The listing opens with the experiment line, a blank line, the command listing and the block,
  // with its command indented by one tab.
  EXPECT_TRUE(preview.startsWith("Experiment: Experiment 1\n\nCommand Listing\nStart Block\n\t" + kNastyShown + "\n"))
      << preview.toStdString();
  EXPECT_TRUE(preview.contains("\nDevices\n"));
  EXPECT_TRUE(pdfText.contains("Experiment: Experiment 1")) << pdfText.toStdString();
  EXPECT_TRUE(pdfText.contains(kNastyShown)) << pdfText.toStdString();
  EXPECT_TRUE(pdfText.contains("Multiple File Listings"));
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray rtf = file.readAll();
  // The saved file is RTF declared in code page 1252, so the upper-half byte can be written as a
  // hex escape.
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
  // Braces and the backslash gain a backslash and the byte becomes \'b5, while '<' and "&amp;"
  // pass through as plain text, since RTF does not read them as markup.
  EXPECT_TRUE(rtf.contains("Send \"<V&amp;\\{1\\}\\\\\\'b5\"\\par")) << rtf.toStdString();
  // Printing, copying and saving all go ahead without one message to the user.
  EXPECT_TRUE(User.Texts().empty());
}

TEST_F(ReportAndHelp, UncheckingEverythingIsNothingToReportAndPrintSaysNothingToPrint) {
  WhenModal<gui::TReportForm>(Form.get(), [&](gui::TReportForm* d) {
    // Clicking each of the seven checked listing boxes once unchecks them all.
    for (const char* name : {"CommandListing", "OutputListing", "SingleListing", "ArrayListing", "SingleFiles",
                             "MultipleFiles", "DeviceListing"})
      QTest::mouseClick(Box(d, name), Qt::LeftButton);
    EXPECT_TRUE(d->Preview()->toPlainText().isEmpty());
    QTest::mouseClick(d->findChild<QPushButton*>("Print"), Qt::LeftButton);
    QTest::mouseClick(d->findChild<QPushButton*>("Done"), Qt::LeftButton);
  });
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"Experiment", "Experiment Report"}));
  // Both messages are expected, in this order, and nothing else is shown.
  EXPECT_EQ(User.Texts(), (std::vector<std::string>{"Nothing to report", "Nothing to print"}));
}

TEST_F(ReportAndHelp, F1AndHelpButtonsOpenTheirTopicAndTheHelpMenuTheContentsAndIndex) {
  QString waitPage;
  WhenModal<gui::TTextForm>(Form.get(), [&](gui::TTextForm* d) {
    // Shortcut keys go to the active window.
    d->activateWindow();
    // The wait keeps the F1 key from reaching the main window before the dialog has become the
    // active window.
    EXPECT_TRUE(WaitUntil([d] { return QApplication::activeWindow() == d; }));
    QTest::keyClick(d->Edit(), Qt::Key_F1);
    waitPage = HelpPage(d);
    d->findChild<QPushButton*>("Cancel")->click();
  });
  // The Wait command's tool button opens the TTextForm whose F1 was pressed above.
  ASSERT_TRUE(ClickToolButton(Form.get(), "CmdWait"));
  EXPECT_EQ(waitPage, "topic-13.html");

  QString reportPage;
  QString reportTitle;
  WhenModal<gui::TReportForm>(Form.get(), [&](gui::TReportForm* d) {
    QTest::mouseClick(d->findChild<QPushButton*>("Help"), Qt::LeftButton);
    reportPage = HelpPage(d);
    // The help window is a child of the dialog that asked for it, and its title names that dialog.
    reportTitle = d->findChild<gui::THelpWindow*>()->windowTitle();
    QTest::mouseClick(d->findChild<QPushButton*>("Done"), Qt::LeftButton);
  });
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"Experiment", "Experiment Report"}));
  EXPECT_EQ(reportPage, "topic-56.html");
  EXPECT_EQ(reportTitle, "VORK Help - Experiment Report");

  // With no dialog open, F1 and the Help tool button both give the main window's topic.
  PressKey(Qt::Key_F1);
  EXPECT_EQ(HelpPage(Form.get()), "topic-39.html");
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"Help", "Contents"}));
  EXPECT_EQ(HelpPage(Form.get()), "index.html");
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"Help", "Index"}));
  EXPECT_EQ(HelpPage(Form.get()), "keywords.html");
  ASSERT_TRUE(ClickToolButton(Form.get(), "Help"));
  EXPECT_EQ(HelpPage(Form.get()), "topic-39.html");
  // One help window per window, reused; a topic without a page shows the contents.
  EXPECT_EQ(Form->findChildren<gui::THelpWindow*>(Qt::FindDirectChildrenOnly).size(), 1);
  gui::THelpWindow::ShowTopic(Form.get(), 9999);
  EXPECT_EQ(HelpPage(Form.get()), "index.html");
}

// The current-value box's Save: a name typed without extension gets ".txt" after the dialog's
// own overwrite question, so replacing that file is asked again; the file is replaced whole.
TEST_F(ReportAndHelp, CurrentValueSaveAsksBeforeReplacingTheFileItsExtensionNames) {
  ASSERT_TRUE(ChooseMenuItem(Form.get(), {"Experiment", "Show Current Value List Box"}));
  QListWidget* box = Form->CurrentValueBox();
  ASSERT_TRUE(WaitUntil([&] { return box->isVisible(); }));
  box->addItem(QStringLiteral("x 1.5"));
  const QString target = Dir.filePath("values.txt");
  {
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and much longer list of values\n");
  }
  // The context menu is picked up by polling, and its Save item is clicked; the queued file answer
  // is a name with no extension.
  auto save = [&] {
    auto* poll = new QTimer(Form.get());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, Form.get(), [poll] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        poll->stop();
        poll->deleteLater();
        for (QAction* a : menu->actions())
          if (a->text() == "Save") QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
      }
    });
    poll->start();
    FileAnswers << Dir.filePath("values");
    // What a right click on the list delivers.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), box->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box->viewport(), &click);
    // The wait ends only after the file dialog has used the queued name and the menu has closed.
    ASSERT_TRUE(WaitUntil([&] { return FileAnswers.isEmpty() && !QApplication::activePopupWidget(); }));
  };
  auto contents = [&] {
    QFile f(target);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  };
  // A No keeps the old file; the Yes after it must replace it whole, which the much shorter new
  // content shows.
  User.Answer(TAnswer::No);
  save();
  EXPECT_EQ(contents(), "an older and much longer list of values\n");
  ASSERT_EQ(User.Shown().size(), 1u);
  EXPECT_EQ(User.Shown()[0].Text, "values.txt already exists. Do you want to replace it?");
  User.Answer(TAnswer::Yes);
  save();
  EXPECT_EQ(contents(), "x 1.5\n");
  // Only one file with "values" in its name is left, so no second file was made under the bare
  // name.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).filter("values").size(), 1);
}

// Every help topic the program asks for, as written in its sources.
std::set<int> TopicsInSources() {
  // Each alternative ends at the help number, captured as the only group and followed by ';' or
  // ')'.
  const QRegularExpression ask(QStringLiteral(
      R"((?:HelpContext\(\) const \{ return|BindHelp(?:ToView)?\([^;]*?,|ShowTopic\([^;]*?,|TOutputWindowMenus\([^;]*?,|Buttons\(this, FOk,(?: FAdd,)?)\s*(\d+)\s*[;)])"));
  std::set<int> topics;
  // Both folders are searched with their subfolders from the source path built into the test.
  for (const char* folder : {"core", "gui"}) {
    QDirIterator it(QStringLiteral(VORK_SOURCE_DIR "/") + folder, {"*.h", "*.cpp"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      EXPECT_TRUE(f.open(QIODevice::ReadOnly));
      const QString text = QString::fromUtf8(f.readAll());
      // Repeats of a number across files fall into the set once.
      for (const auto& m : ask.globalMatch(text)) topics.insert(m.captured(1).toInt());
    }
  }
  return topics;
}

TEST(Manual, EveryTopicAskedForHasItsPageAndEveryLinkLeadsToAPage) {
  const QDir manual(gui::THelpWindow::ManualFolder());
  ASSERT_FALSE(manual.path().isEmpty());
  const std::set<int> topics = TopicsInSources();
  // The scan must see the dialogs it is meant to see, or it proves nothing.
  for (int known : {1, 2, 3, 6, 13, 17, 28, 31, 32, 39, 56, 58, 67, 73, 74}) EXPECT_TRUE(topics.count(known)) << known;
  // Every number found needs its topic page in the manual folder.
  for (int topic : topics) EXPECT_TRUE(manual.exists(gui::THelpWindow::TopicPage(topic))) << topic;

  const QRegularExpression href(QStringLiteral(R"re(href="([^"]*)")re"));
  std::set<QString> linked;
  for (const QString& page : manual.entryList({"*.html"}, QDir::Files)) {
    QFile f(manual.filePath(page));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("<title>")) << page.toStdString();
    for (const auto& m : href.globalMatch(text)) {
      // Any '#' fragment is cut off, so only the page file is checked.
      const QString target = m.captured(1).section(QLatin1Char('#'), 0, 0);
      // Web links leave the manual and are not checked.
      if (target.startsWith("http:") || target.startsWith("https:")) continue;
      EXPECT_TRUE(manual.exists(target)) << page.toStdString() << " -> " << target.toStdString();
      linked.insert(target);
    }
  }
  // Nothing in the manual is out of reach of the contents and the index.
  for (const QString& page : manual.entryList({"*.html"}, QDir::Files))
    EXPECT_TRUE(linked.count(page)) << page.toStdString() << " is linked from nowhere";
}

} // namespace
} // namespace vork::test
