// Writes examples/flow-demo.vke (or, with --sweep gpib|serial, one of the sweep examples of
// SweepExample.cpp, with --diode the demo's measurement): an experiment built with the program's own model and saved
// with its own file code, so the example always matches the current file format.
//
//   Start Block   Label outer { Wait 20 ms; Increment count } Repeat outer 3 times
//                 If count>2 { Increment high } Else { Increment low } End If
//                 Decision: If count>=3 goto High, else Low
//   High          Label again { Increment total } Repeat from again Until total>=4
//   Low           Comment
//
// Run with vork-run --values, it ends with count = 3, high = 1, low = 0, total = 4 and
// "history = " with nothing after it: an array none of whose elements was ever set has no
// storage yet, and its list text is empty.

#include "SweepExample.h"
#include "TerminalHost.h"
#include "diagram/DrawParts.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"
#include "scripts/CommentScript.h"
#include "scripts/DecScript.h"
#include "scripts/ElseScript.h"
#include "scripts/EndIfScript.h"
#include "scripts/IfThenScript.h"
#include "scripts/IncrementScript.h"
#include "scripts/LabelScript.h"
#include "scripts/RepeatScript.h"
#include "scripts/RepeatUntilScript.h"
#include "scripts/WaitScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <cstdio>
#include <string>

namespace {

using namespace vork;

template <class Cmd>
Cmd* Add(TExperiment& x, TBlock& block, TScriptType type) {
  x.SelectBlock(block.AExpNode);
  return static_cast<Cmd*>(block.AddScript(type));
}

// Moves the insertion point before `node` (into the structure that precedes it).
void Before(TExperiment& x, TScript* script) { x.MoveBlankBefore(script->AExpNode); }

void Increment(TExperiment& x, TBlock& block, TDataSingle* variable) {
  (void)x;
  auto* s = static_cast<TIncrementScript*>(block.AddScript(INCREMENT));
  s->SetIncrement(variable, "1");
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--sweep") {
    const std::string bus = argv[2];
    if (bus != "gpib" && bus != "serial") {
      std::fprintf(stderr, "vork-make-example: the sweep runs on gpib or serial\n");
      return 2;
    }
    if (!WriteSweepExample(bus == "gpib" ? TSweepBus::Gpib : TSweepBus::Serial, argv[3])) return 1;
    std::printf("Wrote %s\n", argv[3]);
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--diode") {
    if (!WriteDiodeSweepExample(argv[2])) return 1;
    std::printf("Wrote %s\n", argv[2]);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: vork-make-example OUTPUT.vke\n       vork-make-example --sweep gpib|serial OUTPUT.vke\n"
                         "       vork-make-example --diode OUTPUT.vke\n");
    return 2;
  }
  TTerminalHost host;
  TExperimentFiles files(host);
  TExperiment& x = files.Experiment();
  TDrawParts& diagram = x.Diagram();

  TBlock* start = x.AddBlock(diagram.AddBlock("Block 0", 40, 40));
  TBlock* high = x.AddBlock(diagram.AddBlock("High", 200, 20));
  TBlock* low = x.AddBlock(diagram.AddBlock("Low", 200, 140));
  diagram.Connect(start->Pdrawblock, high->Pdrawblock);
  diagram.Connect(start->Pdrawblock, low->Pdrawblock);

  auto single = [&](TBlock* owner, const char* name) {
    return static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(owner, eatINTEGER, 1, name));
  };
  TDataSingle* count = single(start, "count");
  TDataSingle* highs = single(start, "high");
  TDataSingle* lows = single(start, "low");
  TDataSingle* total = single(high, "total");
  x.DataArrayList->CreateNamed(start, eatINTEGER, 3, "history");

  // Start Block: a counted loop, then a branch on the count.
  auto* outer = Add<TLabelScript>(x, *start, LABEL);
  outer->SetLabelName("outer");
  Add<TWaitScript>(x, *start, WAIT)->SetTime(20);
  Increment(x, *start, count);
  Add<TRepeatScript>(x, *start, REPEAT)->SetLabelAndCount(outer, 3);
  auto* branch = Add<TIfThenScript>(x, *start, IFTHEN);
  branch->SetConstantCondition(count, "2", GREATERTHAN);
  branch->CreateClosing(true);
  Before(x, branch->Else());
  Increment(x, *start, highs);
  Before(x, branch->EndIf());
  Increment(x, *start, lows);
  start->PdecScript->SetConstantCondition(count, "3", GREATEREQUAL);

  // High: repeat until the total reaches 4.
  auto* again = Add<TLabelScript>(x, *high, LABEL);
  again->SetLabelName("again");
  Increment(x, *high, total);
  auto* until = Add<TRepeatUntilScript>(x, *high, REPUNTIL);
  until->SetLabel(again);
  until->SetConstantCondition(total, "4", GREATEREQUAL);

  // Low: only says why it is there.
  Add<TCommentScript>(x, *low, COMMENT)->SetCommentText("Reached when the count stays below 3");

  x.SelectBlock(start->AExpNode);
  if (!files.SaveExperimentFile(argv[1])) return 1;
  std::printf("Wrote %s\n", argv[1]);
  return 0;
}
