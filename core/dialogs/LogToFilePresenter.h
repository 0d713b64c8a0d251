#pragma once
// The big-number window's log file dialog (caption "BigNum Log To File") without its
// widgets: the window fills the fields, OK checks the file name.

#include <string>

namespace vork {

class TUserInterface;

class TLogToFilePresenter {
public:
  explicit TLogToFilePresenter(TUserInterface& ui) : FUi(ui) {}

  std::string Caption() const { return "BigNum Log To File"; }
  int HelpContext() const { return 46; }

  std::string FileNameEdit; // file-system bytes
  bool DateStamp = false;
  bool TimeStamp = false;
  bool CloseFileBox = false;

  // True when the dialog may close: a name is given, its directory exists and something
  // follows the last "/". After a message the view puts the focus back on the name.
  bool OkClicked();

private:
  TUserInterface& FUi;
};

} // namespace vork
