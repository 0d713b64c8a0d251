#pragma once
// A headless host for the benchmark tools: messages and warnings go to stderr, questions are
// answered no.

#include "base/TaskQueue.h"
#include "base/UserInterface.h"
#include "experiment/ExperimentHost.h"

#include <cstdio>
#include <string>

namespace vork {

class TPrintUI : public TUserInterface {
public:
  void Message(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  void Warning(const std::string&, const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  bool YesNo(const std::string&, const std::string&) override { return false; }
  TAnswer YesNoCancel(const std::string&, const std::string&) override { return TAnswer::Cancel; }
};

class TPrintHost : public TExperimentHost {
public:
  TPrintHost() : TExperimentHost(User, Queue) {}
  TPrintUI User;
  TTaskQueue Queue;
};

} // namespace vork
