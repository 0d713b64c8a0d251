/*
 * Builds and saves the Experiment Report. Show checks every box except Device Commands, and every
 * SetChecked rebuilds the listing from scratch. Build writes a heading and the experiment's own
 * listing for the six experiment boxes. When Device Listing is checked, it adds the devices and,
 * with Device Commands also checked, a legend for the command table's columns. CanPrint and Save
 * use whatever Build produced last. Save picks rich or plain text from the file name and turns a
 * thrown exception into a message.
 */
#include "dialogs/ReportPresenter.h"

#include "base/Cp1252.h"
#include "base/UserInterface.h"
#include "devices/DeviceList.h"
#include "experiment/Experiment.h"
#include "outputs/OutputSave.h"

#include <cctype>
#include <exception>

namespace vork {

TReportPresenter::TReportPresenter(TExperiment& experiment, const TDeviceList* devices, TUserInterface& ui)
    : FExperiment(&experiment), FDevices(devices), FUI(&ui) {}

const char* TReportPresenter::BoxCaption(TReportBox box) {
  switch (box) {
  case rbCOMMANDS: return "Command Listing";
  case rbOUTPUTS: return "Output Listing";
  case rbSINGLES: return "Single Listing";
  case rbARRAYS: return "Array Listing";
  case rbSINGLEFILES: return "Single Files";
  case rbMULTIFILES: return "Multiple Files";
  case rbDEVICES: return "Device Listing";
  case rbDEVICECOMMANDS: return "Device Commands";
  case rbCOUNT: break;
  }
  return "";
}

void TReportPresenter::Show() {
  FChecked.fill(true);
  FChecked[rbDEVICECOMMANDS] = false;
  Build();
}

void TReportPresenter::SetChecked(TReportBox box, bool checked) {
  FChecked[box] = checked;
  Build();
}

void TReportPresenter::Build() {
  // Resetting first means a "Nothing to report" outcome leaves Empty() true, so CanPrint refuses
  // afterwards.
  FReport = TListing();
  bool any = false;
  for (int i = 0; i < rbCOUNT; ++i) {
    const auto box = static_cast<TReportBox>(i);
    // Through Visible, Device Commands counts only while Device Listing is checked, so with just
    // rbDEVICECOMMANDS checked the result is "Nothing to report".
    any = any || (FChecked[box] && Visible(box));
  }
  if (!any) {
    FUI->Message("Nothing to report");
    return;
  }
  const std::string& file = FExperiment->ExperimentFileName;
  // An experiment with no file name is headed by its name, otherwise by its file path.
  FReport.AddHeading("Experiment: " + (file.empty() ? FExperiment->ExperimentName : PathText(file)));
  FReport.AddLine("");
  FExperiment->ListExperiment(FReport, FChecked[rbCOMMANDS], FChecked[rbOUTPUTS], FChecked[rbSINGLES],
                              FChecked[rbARRAYS], FChecked[rbSINGLEFILES], FChecked[rbMULTIFILES]);
  // Without Device Listing the report ends here, whatever Device Commands holds.
  if (!FChecked[rbDEVICES]) return;
  const bool commands = FChecked[rbDEVICECOMMANDS];
  FReport.AddLine("");
  FReport.AddHeading("Devices", true);
  if (FDevices) FDevices->ListDevices(FReport, commands);
  else FReport.AddLine("No devices");
  // The column legend is added only when device commands were listed.
  if (!commands) return;
  for (const char* line : {"Device Command Table Header Definitions:",
                           "\tRT:\tResponse Type",
                           "\tRA:\tRead As",
                           "\tNP:\tNumber of Points to read",
                           "\tBytes:\tNumber of Bytes to read",
                           "\tDelimiter:\tDelimiter to separate ASCII values",
                           "\tLtoR:\tRead Binary Left To Right",
                           "Device Command Table Definitions:",
                           "\tColumn RT (Response Type):  S=String, I=Integer, F=Float, NR=No response",
                           "\tColumn RA (Read As):  A=ASCII, B=Binary",
                           "\tColumn LtoR (Read Binary Left To Right: Y=yes, N=read right to left, NA=ASCII data, "
                           "not applicable"})
    FReport.AddLine(line);
}

bool TReportPresenter::CanPrint() {
  if (!Empty()) return true;
  FUI->Message("Nothing to print");
  return false;
}

std::string TReportPresenter::ProposedName() const {
  const std::string& name = FExperiment->ExperimentName;
  // With no dot, find gives npos and substr keeps the whole name; "run.v2.vrk" gives "run".
  return name.substr(0, name.find('.'));
}

TReportFormat TReportPresenter::FormatFor(const std::string& path, int filterIndex) {
  // Only the last extension of the file's own name counts: "data.rtf.txt" is text and a
  // folder called "x.rtf" says nothing about the file in it.
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // A leading dot such as ".rtf" counts as no extension, so the filter decides: index 0 gives rich
  // text and any other index gives text.
  if (dot == std::string::npos || dot == 0) return filterIndex == 0 ? TReportFormat::Rtf : TReportFormat::Text;
  std::string ext = name.substr(dot + 1);
  // Lowercasing makes "REPORT.RTF" rich text; the unsigned char cast keeps tolower defined for
  // bytes above 127.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "rtf" ? TReportFormat::Rtf : TReportFormat::Text;
}

bool TReportPresenter::Save(const std::string& path, int filterIndex) {
  try {
    SaveTextFile(path, FormatFor(path, filterIndex) == TReportFormat::Rtf ? FReport.Rtf() : FReport.PlainText());
    return true;
  } catch (const std::exception& e) {
    FUI->Message("Error writing to file " + PathText(path) + ": " + e.what());
    return false;
  }
}

} // namespace vork
