#pragma once
// What an output window needs from the main window, live or offline: the user, the run
// state, the file dialogs and output folder, and the offline list.

#include <string>

namespace vork {
class TOutputForm;
class TUserInterface;
} // namespace vork

namespace vork::gui {

class TOutputWindowHost {
public:
  virtual ~TOutputWindowHost() = default;
  virtual TUserInterface& OutputUI() = 0;
  virtual bool OutputsRunning() const = 0;
  // The file dialogs; false for Cancel. filter is "Caption (*.ext) | *.ext".
  virtual bool AskOutputSaveName(const std::string& filter, const std::string& proposedName, std::string& path) = 0;
  virtual bool AskOutputOpenName(const std::string& filter, std::string& path) = 0;
  // The window's "&OffLine": joins the offline list (refused while running).
  virtual void TakeOffline(TOutputForm& form) = 0;
  // The window took a new title: a live output takes it as its name, an offline window's
  // item in "Opened Outputs" follows.
  virtual void TitleChanged(TOutputForm& form) = 0;
};

} // namespace vork::gui
