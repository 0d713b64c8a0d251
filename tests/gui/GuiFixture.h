#pragma once
// A main window with a scripted user and its own settings file, for the GUI tests.

#include "ScriptedUI.h"
#include "VORKForm.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace vork::test {

// Waits (handling events) until pred holds; no fixed sleeps.
inline bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 10000) {
  return QTest::qWaitFor(pred, timeoutMs);
}

class TGuiFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    gui::TVORKFormOptions options;
    options.SettingsFile = Dir.filePath("settings.ini");
    options.UI = &User;
    Form = std::make_unique<gui::TVORKForm>(options);
    Form->Initialise();
    Form->show();
  }
  void TearDown() override {
    if (Form && Form->RunController().Busy()) Form->RunController().CloseDuringRun();
    Form.reset();
  }
  bool Shown(const std::string& text) const {
    for (const auto& t : User.Texts())
      if (t == text) return true;
    return false;
  }

  QTemporaryDir Dir;
  TScriptedUI User;
  std::unique_ptr<gui::TVORKForm> Form;
};

} // namespace vork::test
