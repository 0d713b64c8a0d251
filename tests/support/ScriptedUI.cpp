/*
 * Records each message, warning and question shown to the user in FShown under FMutex, and answers
 * questions from a queue in the order Answer added them; Shown, Texts and Clear read or reset that
 * record.
 */
#include "ScriptedUI.h"

#include <gtest/gtest.h>

namespace vork::test {

void TScriptedUI::Message(const std::string& text) {
  std::lock_guard lock(FMutex);
  FShown.push_back({"message", "", text});
}

void TScriptedUI::Warning(const std::string& title, const std::string& text) {
  std::lock_guard lock(FMutex);
  FShown.push_back({"warning", title, text});
}

// Runs with FMutex already held by YesNo and YesNoCancel; an empty script marks the test failed
// but still returns Cancel, so YesNo then yields false.
TAnswer TScriptedUI::Next(const std::string& text) {
  if (FAnswers.empty()) {
    ADD_FAILURE() << "unexpected question: " << text;
    return TAnswer::Cancel;
  }
  TAnswer a = FAnswers.front();
  FAnswers.pop_front();
  return a;
}

bool TScriptedUI::YesNo(const std::string& title, const std::string& text) {
  std::lock_guard lock(FMutex);
  FShown.push_back({"yesno", title, text});
  return Next(text) == TAnswer::Yes;
}

TAnswer TScriptedUI::YesNoCancel(const std::string& title, const std::string& text) {
  std::lock_guard lock(FMutex);
  FShown.push_back({"yesnocancel", title, text});
  return Next(text);
}

std::vector<TShown> TScriptedUI::Shown() const {
  std::lock_guard lock(FMutex);
  return FShown;
}

std::vector<std::string> TScriptedUI::Texts() const {
  std::lock_guard lock(FMutex);
  std::vector<std::string> out;
  for (const auto& s : FShown) out.push_back(s.Text);
  return out;
}

void TScriptedUI::Clear() {
  std::lock_guard lock(FMutex);
  FShown.clear();
}

} // namespace vork::test
