// The GPIB settings dialog without widgets: what OK accepts, what it refuses with which
// message, and the fields filled on show and emptied on hide.

#include "dialogs/GpibSettingsPresenter.h"
#include "experiment/ExperimentHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vork {
namespace {

struct TMessages : TUserInterface {
  std::vector<std::string> Shown;
  void Message(const std::string& text) override { Shown.push_back(text); }
  void Warning(const std::string&, const std::string& text) override { Shown.push_back(text); }
  bool YesNo(const std::string&, const std::string&) override { return false; }
  TAnswer YesNoCancel(const std::string&, const std::string&) override { return TAnswer::Cancel; }
};

// Types into the fields like a person and presses OK, then Cancel if OK did not close.
struct TScriptedView : TGPIBAdvancedView {
  std::function<void(TGPIBAdvancedPresenter&)> Edit;
  std::string Focused;
  std::string SeenNational, SeenMBX;
  void ShowModal(TGPIBAdvancedPresenter& p) override {
    SeenNational = p.NationalCount;
    SeenMBX = p.MBXCount;
    Edit(p);
    p.OkClicked();
    if (p.ModalResult() == mrNone)
      p.CancelClicked();
  }
  void FocusNationalCount() override { Focused = "national"; }
  void FocusMBXCount() override { Focused = "mbx"; }
};

TEST(GpibSettingsPresenterTest, OkChecksTheCounts) {
  const struct {
    bool AutoDetect;
    const char* National;
    const char* MBX;
    int Result;
    const char* Message;
    const char* Focus;
    TGPIBSettings Stored;
  } cases[] = {
      {true, "x", "99", mrOk, "", "", {true, 1, 1}}, // Auto Detect closes at once
      {false, "3", "2", mrOk, "", "", {false, 2, 3}},
      {false, "", "", mrOk, "", "", {false, 0, 0}}, // empty means none
      {false, "120", "4", mrOk, "", "", {false, 4, 120}}, // no limit on National boards
      {false, "-1", "1", mrCancel, "Invalid Value", "national", {true, 1, 1}},
      {false, "1", "1.5", mrCancel, "Invalid Value", "mbx", {true, 1, 1}},
      {false, "1", "5", mrCancel, "Cannot use any more than 4 MBX boards at one time", "mbx", {true, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.National) + "/" + c.MBX);
    TMessages ui;
    TGPIBAdvancedPresenter presenter(ui);
    TScriptedView view;
    view.Edit = [&](TGPIBAdvancedPresenter& p) {
      p.AutoDetect = c.AutoDetect;
      p.NationalCount = c.National;
      p.MBXCount = c.MBX;
    };
    bool changed = false;
    EXPECT_EQ(presenter.Execute(view, &changed), c.Result);
    EXPECT_EQ(view.SeenNational, "1");
    EXPECT_EQ(view.SeenMBX, "1");
    EXPECT_EQ(ui.Shown.empty() ? "" : ui.Shown.front(), std::string(c.Message));
    EXPECT_EQ(view.Focused, c.Focus);
    EXPECT_EQ(presenter.Settings, c.Stored);
    EXPECT_EQ(changed, !(c.Stored == TGPIBSettings{}));
    EXPECT_TRUE(presenter.NationalCount.empty() && presenter.MBXCount.empty());
  }
}

} // namespace
} // namespace vork
