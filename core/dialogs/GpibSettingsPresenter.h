#pragma once
// The GPIB settings dialog ("GPIB Settings"): whether to find the boards by themselves, or how
// many own (MBX) and National boards to use. Without its widgets; one instance for the program.
// The program keeps the values in its settings ("AutoDetect", "NumberofMBXCards",
// "NumberofNationalCards").

#include <string>

namespace vork {

class TUserInterface;
class TGPIBAdvancedPresenter;

struct TGPIBSettings {
  bool AutoDetect = true;
  int NumberofMBXCards = 1;
  int NumberofNationalCards = 1;
  bool operator==(const TGPIBSettings&) const = default;
};

class TGPIBAdvancedView {
public:
  virtual ~TGPIBAdvancedView() = default;
  // Shows the dialog modally; returns once presenter.ModalResult() is not mrNone.
  virtual void ShowModal(TGPIBAdvancedPresenter& presenter) = 0;
  virtual void FocusNationalCount() {}
  virtual void FocusMBXCount() {}
};

class TGPIBAdvancedPresenter {
public:
  explicit TGPIBAdvancedPresenter(TUserInterface& ui) : FUI(&ui) {}

  // The stored values.
  TGPIBSettings Settings;

  // The fields while the dialog shows; emptied when it hides.
  bool AutoDetect = true;
  std::string NationalCount;
  std::string MBXCount;
  bool CountsEnabled() const { return !AutoDetect; }

  std::string Caption() const { return "GPIB Settings"; }
  // Fills the fields from Settings, shows the dialog and, on OK, stores the fields in
  // Settings. Returns mrOk or mrCancel; true in `changed` when Settings changed.
  int Execute(TGPIBAdvancedView& view, bool* changed = nullptr);
  // OK: closes at once with "Auto Detect"; otherwise each count must be empty (0) or a whole
  // number of 0 or more ("Invalid Value"), and at most 4 own boards ("Cannot use any more than
  // 4 MBX boards at one time"). The dialog stays open on a failed check.
  void OkClicked();
  void CancelClicked();
  int ModalResult() const { return FModalResult; }

  static constexpr int kMaxMBXCards = 4;

private:
  // The count in a field, or -1 when it is not empty and not a whole number of 0 or more.
  static int ParseCount(const std::string& text);
  TUserInterface* FUI;
  TGPIBAdvancedView* FView = nullptr;
  int FModalResult = 0;
};

} // namespace vork
