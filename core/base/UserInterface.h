#pragma once
// The only way the core talks to the user. The desktop program answers with message
// boxes, the headless runner on the terminal, tests from a script.

#include <string>

namespace vork {

enum class TAnswer { Yes, No, Cancel };

class TUserInterface {
public:
  virtual ~TUserInterface() = default;
  // A plain message without a title (an information box).
  virtual void Message(const std::string& text) = 0;
  // A warning with the given title ("VORK Warning", "VORK Message", ...).
  virtual void Warning(const std::string& title, const std::string& text) = 0;
  // A Yes/No question; true means Yes.
  virtual bool YesNo(const std::string& title, const std::string& text) = 0;
  // A Yes/No/Cancel question (save prompts).
  virtual TAnswer YesNoCancel(const std::string& title, const std::string& text) = 0;
};

inline constexpr const char* kTitleMessage = "VORK Message";
inline constexpr const char* kTitleWarning = "VORK Warning";

} // namespace vork
