#pragma once
// A host for the file fuzzers: nobody answers, every question is No, messages are counted.

#include "base/TaskQueue.h"
#include "base/UserInterface.h"
#include "experiment/ExperimentHost.h"

#include <string>

namespace vork::fuzz {

class TSilentUI : public TUserInterface {
public:
  void Message(const std::string& text) override { Last = text; }
  void Warning(const std::string&, const std::string& text) override { Last = text; }
  bool YesNo(const std::string&, const std::string&) override { return false; }
  TAnswer YesNoCancel(const std::string&, const std::string&) override { return TAnswer::Cancel; }
  std::string Last;
};

class TFuzzHost : public TExperimentHost {
public:
  TFuzzHost() : TExperimentHost(User, Queue) {}
  TSilentUI User;
  TTaskQueue Queue;
};

} // namespace vork::fuzz
