// The GPIB settings dialog as a person uses it: typing into the counts, the Auto Detect box
// enabling and disabling them, OK refused with the message and accepted.

#include "GpibSettingsForm.h"
#include "experiment/ExperimentHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace vork {
namespace {

// Stands in for the user interface and records the text of every message and warning, so a test
// can compare exactly what was shown. Yes/No questions answer No and three-way questions answer
// Cancel.
struct TMessages : TUserInterface {
  std::vector<std::string> Shown;
  void Message(const std::string& text) override { Shown.push_back(text); }
  void Warning(const std::string&, const std::string& text) override { Shown.push_back(text); }
  bool YesNo(const std::string&, const std::string&) override { return false; }
  TAnswer YesNoCancel(const std::string&, const std::string&) override { return TAnswer::Cancel; }
};

// Takes the first button box found among the dialog's children and returns its OK button, which
// the test clicks the way a person would.
QPushButton* OkButton(QDialog& dialog) {
  return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

TEST(GpibSettingsFormTest, CountsFollowAutoDetectAndOkChecksThem) {
  TMessages ui;
  TGPIBAdvancedPresenter presenter(ui);
  gui::TGPIBAdvancedForm form;
  bool checkedWhileShown = false;
  // A zero-delay single shot fires only once an event loop runs, which here is the modal loop
  // inside presenter.Execute. The checks therefore run while the dialog is on screen, and the
  // final OK click ends that loop.
  QTimer::singleShot(0, &form, [&] {
    EXPECT_EQ(form.windowTitle(), "GPIB Settings");
    EXPECT_FALSE(form.NationalEdit()->isEnabled()); // Auto Detect is on at first
    // Clicks near the left edge of the Auto Detect box, at half its height, so the click lands on
    // the box and turns Auto Detect off.
    QTest::mouseClick(form.AutoDetectBox(), Qt::LeftButton, {}, QPoint(4, form.AutoDetectBox()->height() / 2));
    EXPECT_TRUE(form.NationalEdit()->isEnabled());
    form.MBXEdit()->selectAll();
    QTest::keyClicks(form.MBXEdit(), "7");
    QTest::mouseClick(OkButton(form), Qt::LeftButton);
    EXPECT_TRUE(form.isVisible()); // refused
    EXPECT_EQ(ui.Shown, std::vector<std::string>{"Cannot use any more than 4 MBX boards at one time"});
    // Focus can only be seen when the window is active, and under the offscreen platform it may
    // not be, so either outcome passes.
    EXPECT_TRUE(form.MBXEdit()->hasFocus() || !form.isActiveWindow());
    form.MBXEdit()->selectAll();
    QTest::keyClicks(form.MBXEdit(), "2");
    // Saves a picture of the dialog as it looks before the accepted OK into the test temp
    // directory, for a person to inspect.
    form.grab().save(QString::fromUtf8(::testing::TempDir().c_str()) + "gpib-settings.png");
    checkedWhileShown = true;
    QTest::mouseClick(OkButton(form), Qt::LeftButton);
  });
  bool changed = false;
  // Execute returns only after the deferred checks have closed the dialog; checkedWhileShown
  // proves the lambda ran before that.
  EXPECT_EQ(presenter.Execute(form, &changed), mrOk);
  EXPECT_TRUE(checkedWhileShown);
  EXPECT_TRUE(changed);
  EXPECT_EQ(presenter.Settings, (TGPIBSettings{false, 2, 1}));
  // Hiding the dialog empties its edits, so stale counts are not shown the next time it opens.
  EXPECT_TRUE(form.MBXEdit()->text().isEmpty()); // emptied when hidden
}

} // namespace
} // namespace vork

int main(int argc, char** argv) {
  // Sets the offscreen platform only when none is given, so a run can still pick a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
