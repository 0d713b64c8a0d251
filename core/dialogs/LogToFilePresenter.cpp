#include "dialogs/LogToFilePresenter.h"

#include "base/Cp1252.h"
#include "base/UserInterface.h"
#include "values/NumberText.h"

#include <sys/stat.h>

namespace vork {

bool TLogToFilePresenter::OkClicked() {
  if (TrimBlanks(FileNameEdit).empty()) {
    FUi.Message("You must enter a filename.");
    return false;
  }
  // The directory is the text up to and including the last separator. A bare name has
  // none and is refused too: a log must not land wherever the program happened to start.
  const auto slash = FileNameEdit.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : FileNameEdit.substr(0, slash + 1);
  struct stat st {};
  if (directory.empty() || ::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    FUi.Message("The directory " + PathText(directory) + " does not exist");
    return false;
  }
  if (slash + 1 == FileNameEdit.size()) {
    FUi.Message("You must include a filename with the path.");
    return false;
  }
  return true;
}

} // namespace vork
