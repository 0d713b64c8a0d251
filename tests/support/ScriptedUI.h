#pragma once
// A user double: records every message and answers questions from a script.

#include "base/UserInterface.h"

#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vork::test {

struct TShown {
  std::string Kind; // "message", "warning", "yesno", "yesnocancel"
  std::string Title;
  std::string Text;
  std::thread::id Thread = std::this_thread::get_id(); // where it was shown
};

class TScriptedUI : public TUserInterface {
public:
  void Message(const std::string& text) override;
  void Warning(const std::string& title, const std::string& text) override;
  bool YesNo(const std::string& title, const std::string& text) override;
  TAnswer YesNoCancel(const std::string& title, const std::string& text) override;

  // Answers for the next questions, in order; a question without a scripted answer fails
  // the test.
  void Answer(TAnswer answer) { FAnswers.push_back(answer); }
  std::vector<TShown> Shown() const;
  std::vector<std::string> Texts() const;
  void Clear();

private:
  TAnswer Next(const std::string& text);
  mutable std::mutex FMutex;
  std::vector<TShown> FShown;
  std::deque<TAnswer> FAnswers;
};

} // namespace vork::test
