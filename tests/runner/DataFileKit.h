/*
 * Builds a one-block experiment tied to a run controller over a host type chosen by the template
 * parameter. Its helpers create variables, single and numbered data files, and the commands that
 * use them, each appended to block B in call order. A test lays out its command list through these
 * helpers and then calls RunToEnd, which presses Start and handles the host's queue until the
 * controller is idle. The experiment and the controller both take Host, which is declared before
 * them and so constructed first. Each lab owns its own experiment, so a fresh lab starts with no
 * files or variables.
 */
#pragma once
// A small laboratory for data-file runs: one block, variables, data files and the commands
// that write them, run through the real runner with a headless host.

#include "HeadlessHost.h"
#include "datafiles/ExperimentFile.h"
#include "datafiles/ExperimentFileList.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "run/RunController.h"
#include "scripts/IncrementScript.h"
#include "scripts/LabelScript.h"
#include "scripts/OutputToFileScript.h"
#include "scripts/RepeatScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VarListObject.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vork::test {

template <class HostT>
class TDataFileLabOf {
public:
  TDataFileLabOf() {
    Run.SetExperiment(&X);
    B = X.AddBlock(X.Diagram().AddBlock("b", 10, 10));
  }

  // An empty value leaves the variable's initial value as created. Only a non-empty string is set
  // as the initial value.
  TDataSingle* Single(const std::string& name, TExpAttType type, const std::string& value = {}) {
    auto* v = static_cast<TDataSingle*>(X.DataSingleList->CreateNamed(B, type, 1, name));
    if (!value.empty()) v->SetInitialValue(value);
    return v;
  }
  // size is the element count of the new array in B.
  TDataArray* Array(const std::string& name, TExpAttType type, std::int32_t size) {
    return static_cast<TDataArray*>(X.DataArrayList->CreateNamed(B, type, size, name));
  }
  // The three flags go to AddFile unchanged. The defaults give an overwritten file, kept open,
  // with no name line.
  TSingleExpFile* SingleFile(const std::string& path, bool overwrite = true, bool close = false,
                             bool writeName = false) {
    return SingleFilesOf(X).AddFile(path, overwrite, close, writeName);
  }
  // Every numbered file gets the extension "dat" and stays open between writes. action selects the
  // file action, and start is the first file number used.
  TMultiExpFile* MultiFile(const std::string& dir, const std::string& base, std::int32_t action,
                           std::int32_t start = 0) {
    TMultiExpFileList::TFields f;
    f.Directory = dir;
    f.BaseName = base;
    f.Extension = "dat";
    f.FileAction = action;
    f.StartFileNumber = start;
    f.CloseBetweenWrites = false;
    return MultiFilesOf(X).AddFile(f);
  }
  // Output To File of the variables (an array without index: the entire array).
  TOutputToFileScript* Output(TExperimentFile* file, const std::vector<TData*>& variables,
                              const std::string& delimiter = ",", TNotationType notation = ntSTANDARD,
                              std::int32_t decimals = 1, bool date = false, bool time = false) {
    // entries owns the list objects only until this function returns. The raw pointers handed to
    // SetFromDialog are valid only during that call.
    std::vector<std::unique_ptr<TVarListObject>> entries;
    std::vector<const TVarListObject*> pointers;
    for (TData* v : variables) {
      entries.push_back(std::make_unique<TVarListObject>(v));
      // An array entry is marked as the entire array, so its elements are all written as fields of
      // the line.
      if (v->IsArray()) entries.back()->SetEntireArray();
      pointers.push_back(entries.back().get());
    }
    auto* out = static_cast<TOutputToFileScript*>(B->AddScript(OUTPUTTOFILE));
    out->SetFromDialog(file, pointers, time, date, delimiter, notation, decimals);
    return out;
  }
  TCreateNewFileScript* NewFile(TMultiExpFile* file) {
    auto* s = static_cast<TCreateNewFileScript*>(B->AddScript(CREATENEWFILE));
    s->SetExperimentFile(file);
    return s;
  }
  // The step is always "1", so the variable counts up from its initial value within each run.
  TIncrementScript* Increment(TDataSingle* v) {
    auto* inc = static_cast<TIncrementScript*>(B->AddScript(INCREMENT));
    inc->SetIncrement(v, "1");
    return inc;
  }
  // The label is always named "L".
  TLabelScript* Label() {
    auto* label = static_cast<TLabelScript*>(B->AddScript(LABEL));
    label->SetLabelName("L");
    return label;
  }
  // Appends a Repeat that refers to label and carries count.
  TRepeatScript* Repeat(TLabelScript* label, std::int32_t count) {
    auto* repeat = static_cast<TRepeatScript*>(B->AddScript(REPEAT));
    repeat->SetLabelAndCount(label, count);
    return repeat;
  }
  // Starts a run and handles the main thread's work until it has ended; false on time-out.
  bool RunToEnd(std::chrono::seconds limit = std::chrono::seconds(60)) {
    Run.StartButtonClick();
    return Host.Queue.ProcessUntilFor([&] { return !Run.Busy(); }, limit);
  }

  HostT Host;
  TExperiment X{Host};
  TRunController Run{Host};
  TBlock* B = nullptr;
};

using TDataFileLab = TDataFileLabOf<THeadlessHost>;

} // namespace vork::test
