/*
 * Runs the GPIB settings dialog. Execute copies Settings into the text fields and hands control to
 * the view until OkClicked or CancelClicked sets a result. It then clears the fields and reports
 * whether Settings differ from the snapshot taken first. OkClicked writes Settings only after
 * every check passes.
 */
#include "dialogs/GpibSettingsPresenter.h"

#include "base/UserInterface.h"
#include "experiment/ExperimentHost.h" // mrOk, mrCancel

#include <climits>

namespace vork {

int TGPIBAdvancedPresenter::ParseCount(const std::string& text) {
  if (text.empty())
    return 0;
  std::size_t i = 0;
  if (text[0] == '+')
    i = 1;
  // At most nine digits keep the value below the int limit; a lone "+" gives -1, and "+07" gives
  // 7.
  if (i == text.size() || text.size() - i > 9)
    return -1;
  int value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9')
      return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

int TGPIBAdvancedPresenter::Execute(TGPIBAdvancedView& view, bool* changed) {
  const TGPIBSettings before = Settings;
  AutoDetect = Settings.AutoDetect;
  NationalCount = std::to_string(Settings.NumberofNationalCards);
  MBXCount = std::to_string(Settings.NumberofMBXCards);
  FModalResult = mrNone;
  FView = &view;
  view.ShowModal(*this);
  FView = nullptr;
  // A view that closes without either button counts as Cancel.
  if (FModalResult == mrNone)
    FModalResult = mrCancel;
  NationalCount.clear();
  MBXCount.clear();
  if (changed)
    *changed = !(Settings == before);
  return FModalResult;
}

void TGPIBAdvancedPresenter::OkClicked() {
  // With auto detect on, only the flag is stored, so the old counts stay in Settings and the count
  // fields are not checked.
  if (AutoDetect) {
    Settings.AutoDetect = true;
    FModalResult = mrOk;
    return;
  }
  const int national = ParseCount(NationalCount);
  if (national < 0) {
    FUI->Message("Invalid Value");
    if (FView)
      FView->FocusNationalCount();
    return;
  }
  const int mbx = ParseCount(MBXCount);
  if (mbx < 0) {
    FUI->Message("Invalid Value");
    if (FView)
      FView->FocusMBXCount();
    return;
  }
  // The National count is checked before the MBX count, and the MBX limit is checked last, so the
  // first failing field gets the focus.
  if (mbx > kMaxMBXCards) {
    FUI->Message("Cannot use any more than 4 MBX boards at one time");
    if (FView)
      FView->FocusMBXCount();
    return;
  }
  Settings = {false, mbx, national};
  FModalResult = mrOk;
}

void TGPIBAdvancedPresenter::CancelClicked() { FModalResult = mrCancel; }

} // namespace vork
