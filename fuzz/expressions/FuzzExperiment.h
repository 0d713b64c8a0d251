/*
 * Builds one experiment with a single block holding named float, integer and string variables,
 * single and array, so that names in fuzz input resolve to real variables. TFuzzExperiment builds
 * its silent host before the experiment that takes it.
 */
#pragma once
// One experiment for every fuzz input: a block with single and array variables of each type,
// so that names in the input can meet real variables.

#include "base/TaskQueue.h"
#include "base/UserInterface.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentHost.h"
#include "values/Value.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <string>

namespace vork::fuzz {

// Shows nothing and declines every question: YesNo gives false, YesNoCancel gives Cancel.
class TQuietUI : public TUserInterface {
public:
  void Message(const std::string&) override {}
  void Warning(const std::string&, const std::string&) override {}
  bool YesNo(const std::string&, const std::string&) override { return false; }
  TAnswer YesNoCancel(const std::string&, const std::string&) override { return TAnswer::Cancel; }
};

class TFuzzHost : public TExperimentHost {
public:
  TFuzzHost() : TExperimentHost(User, Queue) {}
  TQuietUI User;
  TTaskQueue Queue;
};

struct TFuzzExperiment {
  TFuzzExperiment() {
    B = X.AddBlock(X.Diagram().AddBlock("b", 0, 0));
    // Each single variable has one element, with its value set from text.
    auto single = [&](const char* name, TExpAttType type, const char* value) {
      auto* v = static_cast<TDataSingle*>(X.DataSingleList->CreateNamed(B, type, 1, name));
      v->Value().SetAsString(value);
    };
    single("T", eatFLOAT, "1.5");
    single("I", eatINTEGER, "2");
    single("N", eatINTEGER, "-1");
    // The largest 32-bit signed value; N and E add a negative and a zero operand.
    single("BIG", eatINTEGER, "2147483647");
    single("S", eatSTRING, "text");
    single("E", eatFLOAT, "0");
    X.DataArrayList->CreateNamed(B, eatFLOAT, 4, "A");
    X.DataArrayList->CreateNamed(B, eatINTEGER, 3, "K");
    X.DataArrayList->CreateNamed(B, eatSTRING, 2, "TXT");
  }
  // Host is declared before X, so it is built first and X is given a constructed host.
  TFuzzHost Host;
  TExperiment X{Host};
  TBlock* B = nullptr;
};

} // namespace vork::fuzz
