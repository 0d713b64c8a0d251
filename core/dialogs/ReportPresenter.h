#pragma once
// The Experiment Report dialog without its widgets: which parts of the experiment to list,
// the listing itself, and saving it as rich text or plain text.

#include "experiment/Listing.h"

#include <array>
#include <string>

namespace vork {

class TDeviceList;
class TExperiment;
class TUserInterface;

enum TReportBox {
  rbCOMMANDS,
  rbOUTPUTS,
  rbSINGLES,
  rbARRAYS,
  rbSINGLEFILES,
  rbMULTIFILES,
  rbDEVICES,
  rbDEVICECOMMANDS,
  rbCOUNT
};

enum class TReportFormat { Rtf, Text };

class TReportPresenter {
public:
  // devices may be null (a program without devices lists "No devices").
  TReportPresenter(TExperiment& experiment, const TDeviceList* devices, TUserInterface& ui);

  static const char* BoxCaption(TReportBox box);
  std::string Caption() const { return "Experiment Report"; }
  int HelpContext() const { return 56; }
  static constexpr const char* kSaveFilter = "Rich Text  (*.rtf)|*.rtf|Text File (*.txt)|*.txt|All Files (*.*)|*.*";

  // Opening: every box checked except "Device Commands"; the report is built.
  void Show();
  bool Checked(TReportBox box) const { return FChecked[box]; }
  // A click on a box: the report is built again.
  void SetChecked(TReportBox box, bool checked);
  // "Device Commands" only shows while "Device Listing" is checked.
  bool Visible(TReportBox box) const { return box != rbDEVICECOMMANDS || FChecked[rbDEVICES]; }

  // The report as built; empty after "Nothing to report".
  const TListing& Report() const { return FReport; }
  bool Empty() const { return FReport.Lines().empty(); }
  // Print and Clipboard: false (after "Nothing to print") when there is nothing.
  bool CanPrint();
  std::string DocumentTitle() const { return "VORK Experiment Report"; }

  // The name the save dialog proposes: the experiment's name cut before its first ".".
  std::string ProposedName() const;
  // Rich text when the last extension of the name is .rtf (any case); a name without an
  // extension takes the chosen filter's kind (0 rich text, 1 text, other: text).
  static TReportFormat FormatFor(const std::string& path, int filterIndex);
  // Writes the report beside path and puts it in place when complete; a failure is said and
  // false returned.
  bool Save(const std::string& path, int filterIndex);

private:
  void Build();

  TExperiment* FExperiment;
  const TDeviceList* FDevices;
  TUserInterface* FUI;
  std::array<bool, rbCOUNT> FChecked{};
  TListing FReport;
};

} // namespace vork
