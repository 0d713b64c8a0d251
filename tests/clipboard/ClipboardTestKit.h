/*
 * Builds one shared experiment for the clipboard tests, plus a table of command kinds that the
 * tests loop over. ClipboardFixture's constructor creates blocks A and B first, then their
 * variables, two outputs, two experiment files and a socket-held device. Select and SelectBlank
 * set both the current block and the view's selection, which the tests do before each clipboard
 * command; Add goes through SelectBlank before AddScript. Kinds() builds its table once and pairs
 * each command kind with a maker that fills in a command in a given block, and with a change that
 * alters its record. RecordBytes and FileBytes turn a command or a file into a byte string, so
 * records are compared exactly.
 */
#pragma once
// An experiment for the clipboard tests: two blocks A and B, variables of A (and one of B),
// two outputs and a device, and one maker per copyable command kind, with a change that
// makes the command differ from its copy.

#include "DeviceTestKit.h"

#include "clipboard/ClipboardCommands.h"
#include "clipboard/CopyScript.h"
#include "clipboard/ExpObjClipboard.h"
#include "datafiles/ExperimentFile.h"
#include "datafiles/ExperimentFileList.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/Holders.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"
#include "outputs/Output.h"
#include "scripts/BlankScript.h"
#include "CalculationText.h"
#include "scripts/CalculateScript.h"
#include "scripts/ClearDeviceBufferScript.h"
#include "scripts/CommentScript.h"
#include "scripts/ConcatenateParse.h"
#include "scripts/ConcatenateScript.h"
#include "scripts/IncrementScript.h"
#include "scripts/LabelScript.h"
#include "scripts/OutputToFileScript.h"
#include "scripts/PlotScript.h"
#include "scripts/ReadFileScript.h"
#include "scripts/ReadScript.h"
#include "scripts/SendBinaryScript.h"
#include "scripts/SendGpibScript.h"
#include "scripts/SendRs232Script.h"
#include "scripts/SerialPollScript.h"
#include "scripts/SendScript.h"
#include "scripts/WaitScript.h"
#include "stream/WriteFile.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VarListObject.h"
#include "variables/VariableData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

namespace vork::test {

// The file is read in binary mode so no line ending is translated. If the file can't be opened,
// the iterator range is empty and an empty string comes back.
inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The bytes of a command's record written alone (object ids are then numbered alike for two
// commands that name the same items in the same order).
// A path of this test process's own: CTest runs the cases as parallel processes.
inline std::string ProcessTemp(const std::string& name) {
  // One name always gives one path within a process, so a caller such as RecordBytes writes over
  // the same file on each call and must remove it itself.
  return ::testing::TempDir() + "/" + name + "-" + std::to_string(::getpid());
}

// The command's record is written through TWriteFile into a per-process temporary file and then
// read back. The inner scope ends the writer after Commit, so the file is complete before
// FileBytes opens it. Removing the file afterwards keeps repeated calls from leaving it behind.
inline std::string RecordBytes(TScript& script) {
  const std::string path = ProcessTemp("clipboard-record.bin");
  {
    TWriteFile writer(path);
    script.WriteScript(writer);
    writer.Commit();
  }
  std::string bytes = FileBytes(path);
  std::filesystem::remove(path);
  return bytes;
}

class ClipboardFixture;
struct TCommandKind;
// gtest finds this PrintTo by argument-dependent lookup in vork::test. A kind then prints by its
// Name in parameterized test output, not as raw bytes.
void PrintTo(const TCommandKind& kind, std::ostream* os);

// Name is the string the tests compare against to pick a kind, and Type is the script type every
// paste must have. PastesAnywhere is what CanPaste must return with block B's blank line selected.
// Change must make the written record differ from the one Make produced, and the round-trip test
// asserts this.
struct TCommandKind {
  const char* Name;
  TScriptType Type;
  bool PastesAnywhere;
  // Each maker adds its command through Add, so the command lands at the blank line of the block
  // it is given.
  std::function<TScript*(ClipboardFixture&, TBlock&)> Make;
  std::function<void(ClipboardFixture&, TScript&)> Change;
};

// This is not a gtest class itself: tests mix it with Test or TestWithParam, or build fresh copies
// inside a loop, so each case gets its own experiment and host.
class ClipboardFixture {
public:
  // Blocks come first because each variable is created in a block; the outputs and files belong to
  // the experiment, and the device belongs to Host.
  ClipboardFixture() {
    TExperiment& x = X();
    A = x.AddBlock(x.Diagram().AddBlock("A", 10, 10));
    B = x.AddBlock(x.Diagram().AddBlock("B", 200, 10));
    N = Single(A, "N", eatINTEGER, "3");
    I = Single(A, "I", eatINTEGER, "1");
    F = Single(A, "F", eatFLOAT, "1.5");
    S = Single(A, "S", eatSTRING, "");
    ARR = static_cast<TDataArray*>(x.DataArrayList->CreateNamed(A, eatFLOAT, 4, "ARR"));
    // NB is the only variable of block B. A Calculate in A that stores into it names no variable
    // of A.
    NB = Single(B, "NB", eatINTEGER, "0");
    Out = OutputListOf(x).AddOutput("Out", eatTEXT, 2);
    Out2 = OutputListOf(x).AddOutput("Out2", eatTEXT, 1);
    // The device lives in Host.Devices and not in the experiment, so a test can destroy it through
    // the host, and it remains after Files.NewExperiment.
    Dev = Host.Devices.NewDevice();
    Dev->CoreDevice().DeviceName = "Meter";
    Dev->MoveToHolder(Host.Devices.Tree().SocketHolder("127.0.0.1", 5025));
    // Single1 and Multi both name paths in one folder under gtest's temporary directory.
    const std::string folder = ::testing::TempDir() + "/clipboard-data";
    Single1 = SingleFilesOf(x).AddFile(folder + "/single.txt", true, true, false);
    TMultiExpFileList::TFields fields;
    fields.Directory = folder;
    fields.BaseName = "run";
    fields.Extension = "dat";
    Multi = MultiFilesOf(x).AddFile(fields);
    // This leaves A as the current block before any test selects something.
    x.SelectBlock(A->AExpNode);
  }
  virtual ~ClipboardFixture() = default;

  TExperiment& X() { return Files.Experiment(); }
  TExpObjClipboard& Clipboard() { return X().Clipboard(); }
  // A new TClipboardCommands is built on each call from the current experiment, so it follows
  // Files.Experiment() even after NewExperiment replaces it.
  TClipboardCommands Commands() { return TClipboardCommands(X()); }

  // Creates a one-element named variable in the block and sets its initial value from text.
  TDataSingle* Single(TBlock* block, const std::string& name, TExpAttType type, const std::string& value) {
    auto* v = static_cast<TDataSingle*>(X().DataSingleList->CreateNamed(block, type, 1, name));
    v->SetInitialValue(value);
    return v;
  }
  // Both the block and the view's selection are set, so a clipboard command sees a command that
  // belongs to the current block.
  void Select(TScript& script) {
    X().SelectBlock(script.AExpNode);
    X().ExperimentView().Select(script.AExpNode);
  }
  // The blank line of `block` selected (the block becomes current).
  void SelectBlank(TBlock& block) {
    X().SelectBlock(block.AExpNode);
    X().ExperimentView().Select(block.Pblankscript->AExpNode);
  }
  // Selecting the blank line first makes AddScript insert there, at the end of the block, so
  // successive Adds keep their order; the paste test relies on this with Wait then Comment.
  TScript* Add(TBlock& block, TScriptType type) {
    SelectBlank(block);
    return block.AddScript(type);
  }
  // The expression text is parsed against the experiment by a test helper, and the result goes
  // into the given variable.
  TCalculateScript* AddCalculate(TBlock& block, const std::string& text, TData* variable) {
    auto* calc = static_cast<TCalculateScript*>(Add(block, CALCULATE));
    test::SetCalculationText(*calc, X(), text, variable);
    return calc;
  }
  TConcatenateScript* AddConcatenate(TBlock& block, const std::string& text, TData* result) {
    auto* script = static_cast<TConcatenateScript*>(Add(block, CONCATENATE));
    // Names in braces refer to variables: the Concatenate case in the item-deletion test loses its
    // copy when N, seen only inside braces, is destroyed.
    const TParseList list = ParseTemplate(text, X(), true);
    script->SetConcatenate(&list, result, ntFIXED, 2, false, true);
    return script;
  }

  static const std::vector<TCommandKind>& Kinds();

  TDeviceHost Host;
  TExperimentFiles Files{Host};
  TBlock *A = nullptr, *B = nullptr;
  TDataSingle *N = nullptr, *I = nullptr, *F = nullptr, *S = nullptr, *NB = nullptr;
  TDataArray* ARR = nullptr;
  TOutput *Out = nullptr, *Out2 = nullptr;
  TDevice* Dev = nullptr;
  TSingleExpFile* Single1 = nullptr;
  TMultiExpFile* Multi = nullptr;
};

// The table is a function-local static built on first call. The makers capture nothing and reach
// every item through the fixture passed in, so one table serves every fixture, fresh ones
// included.
inline const std::vector<TCommandKind>& ClipboardFixture::Kinds() {
  static const std::vector<TCommandKind> kinds = {
      {"Wait", WAIT, true,
       [](ClipboardFixture& f, TBlock& b) {
         auto* s = static_cast<TWaitScript*>(f.Add(b, WAIT));
         s->SetTime(250);
         return s;
       },
       [](ClipboardFixture&, TScript& s) { static_cast<TWaitScript&>(s).SetTime(999); }},
      {"Label", LABEL, true,
       [](ClipboardFixture& f, TBlock& b) {
         auto* s = static_cast<TLabelScript*>(f.Add(b, LABEL));
         s->SetLabelName("Top");
         return s;
       },
       [](ClipboardFixture&, TScript& s) { static_cast<TLabelScript&>(s).SetLabelName("Other"); }},
      {"Comment", COMMENT, true,
       [](ClipboardFixture& f, TBlock& b) {
         auto* s = static_cast<TCommentScript*>(f.Add(b, COMMENT));
         // The text holds a non-ASCII byte, so the record and the file round trip must carry such
         // bytes unchanged.
         s->SetCommentText("calibrate first \xB0" "C");
         return s;
       },
       [](ClipboardFixture&, TScript& s) { static_cast<TCommentScript&>(s).SetCommentText("changed"); }},
      {"Calculate", CALCULATE, false,
       [](ClipboardFixture& f, TBlock& b) -> TScript* {
         TCalculateScript* calc = f.AddCalculate(b, "F*2+ARR[I]-N", f.ARR);
         static_cast<TVariableDataArray&>(*calc->Pstoredvariable).ArrayIndex().SetIndexVariable(f.I);
         return calc;
       },
       [](ClipboardFixture& f, TScript& s) { static_cast<TCalculateScript&>(s).SetStoredData(f.F); }},
      {"Increment", INCREMENT, false,
       [](ClipboardFixture& f, TBlock& b) {
         auto* s = static_cast<TIncrementScript*>(f.Add(b, INCREMENT));
         s->SetIncrement(f.F, "0.25");
         return s;
       },
       [](ClipboardFixture& f, TScript& s) { static_cast<TIncrementScript&>(s).SetIncrement(f.N, "2"); }},
      {"Concatenate", CONCATENATE, false,
       [](ClipboardFixture& f, TBlock& b) -> TScript* {
         return f.AddConcatenate(b, "V={F} at {ARR[2]}, n={N}", f.S);
       },
       [](ClipboardFixture& f, TScript& s) {
         const TParseList list = ParseTemplate("other", f.X(), true);
         static_cast<TConcatenateScript&>(s).SetConcatenate(&list, f.S, ntSTANDARD, 0, true, false);
       }},
      {"Plot", PLOT, false,
       [](ClipboardFixture& f, TBlock& b) {
         auto* s = static_cast<TPlotScript*>(f.Add(b, PLOT));
         s->SetOutput(f.Out);
         s->SetVariables(f.ARR, f.F, false);
         static_cast<TVariableDataArray&>(*s->AVariableY).ArrayIndex().SetIndex(3);
         s->PlotIndex().SetVariable(f.I);
         return s;
       },
       [](ClipboardFixture& f, TScript& s) {
         auto& plot = static_cast<TPlotScript&>(s);
         // The change swaps to a fixed plot index of 1 and to N with no X variable.
         plot.PlotIndex().SetFixedIndex(1);
         plot.SetVariables(f.N, nullptr, true);
       }},
      {"Clear Plot", CLEARPLOT, true,
       [](ClipboardFixture& f, TBlock& b) {
         auto* s = static_cast<TClearPlotScript*>(f.Add(b, CLEARPLOT));
         s->SetOutput(f.Out);
         return s;
       },
       // Another output would still be the record's first object: comment it out instead.
       [](ClipboardFixture&, TScript& s) { s.SetCommentedOut(true); }},
      {"Send", SEND, true,
       [](ClipboardFixture& f, TBlock& b) {
         auto* s = static_cast<TSendScript*>(f.Add(b, SEND));
         // The send's variable is ARR at fixed index 2, so the copy names ARR, and destroying ARR
         // discards it.
         s->SetSend(f.Dev, "VOLT", false, f.ARR, ntSCIENTIFIC, 3, true);
         static_cast<TVariableDataArray&>(*s->Pvariable).ArrayIndex().SetIndex(2);
         return s;
       },
       [](ClipboardFixture& f, TScript& s) {
         static_cast<TSendScript&>(s).SetSend(f.Dev, "CURR", true, nullptr, ntSTANDARD, 1, false);
       }},
      {"Send GPIB", SENDGPIB, true,
       [](ClipboardFixture& f, TBlock& b) {
         auto* s = static_cast<TSendGPIBScript*>(f.Add(b, SENDGPIB));
         // Two bit values are combined here; the change uses a single different value, 2.
         s->SetSendGPIB(f.Dev, 1 | 4);
         return s;
       },
       [](ClipboardFixture& f, TScript& s) { static_cast<TSendGPIBScript&>(s).SetSendGPIB(f.Dev, 2); }},
      {"Send RS232", SENDRS232, true,
       [](ClipboardFixture& f, TBlock& b) {
         auto* s = static_cast<TSendRS232Script*>(f.Add(b, SENDRS232));
         s->SetSendRS232(f.Dev, true, false);
         return s;
       },
       [](ClipboardFixture& f, TScript& s) { static_cast<TSendRS232Script&>(s).SetSendRS232(f.Dev, false, true); }},
      {"Serial Poll", SERIALPOLL, false,
       [](ClipboardFixture& f, TBlock& b) {
         auto* s = static_cast<TSerialPollScript*>(f.Add(b, SERIALPOLL));
         s->SetSerialPoll(f.Dev, f.N);
         return s;
       },
       [](ClipboardFixture&, TScript& s) { s.SetCommentedOut(true); }},
      {"Send Binary", SENDBINARY, true,
       [](ClipboardFixture& f, TBlock& b) {
         auto* s = static_cast<TSendBinaryScript*>(f.Add(b, SENDBINARY));
         s->SetSendBinary(f.Dev, f.ARR, sbFLOAT, f.I, -1);
         return s;
       },
       [](ClipboardFixture& f, TScript& s) {
         static_cast<TSendBinaryScript&>(s).SetSendBinary(f.Dev, f.ARR, sbFLOAT, nullptr, 3);
       }},
      {"Clear Device Buffer", CLEARDEVICEBUFFER, true,
       [](ClipboardFixture& f, TBlock& b) {
         auto* s = static_cast<TClearDeviceBufferScript*>(f.Add(b, CLEARDEVICEBUFFER));
         s->SetDevice(f.Dev);
         return s;
       },
       [](ClipboardFixture&, TScript& s) { s.SetCommentedOut(true); }},
      {"Output To File", OUTPUTTOFILE, false,
       [](ClipboardFixture& f, TBlock& b) {
         auto* s = static_cast<TOutputToFileScript*>(f.Add(b, OUTPUTTOFILE));
         // Three list entries: N alone, an ARR element indexed by I, and the whole ARR. They are
         // locals whose addresses are passed, so they end when the maker returns.
         TVarListObject n(f.N), element(f.ARR), whole(f.ARR);
         element.SetIndexVariable(f.I);
         whole.SetEntireArray();
         s->SetFromDialog(f.Single1, {&n, &element, &whole}, true, false, ";", ntFIXED, 3);
         return s;
       },
       [](ClipboardFixture& f, TScript& s) {
         TVarListObject n(f.N);
         static_cast<TOutputToFileScript&>(s).SetFromDialog(f.Single1, {&n}, false, false, ",", ntSTANDARD, 1);
       }},
      {"Create New File", CREATENEWFILE, true,
       [](ClipboardFixture& f, TBlock& b) {
         auto* s = static_cast<TCreateNewFileScript*>(f.Add(b, CREATENEWFILE));
         s->SetExperimentFile(f.Multi);
         return s;
       },
       [](ClipboardFixture&, TScript& s) { s.SetCommentedOut(true); }},
      {"Read", READ, false,
       [](ClipboardFixture& f, TBlock& b) {
         auto* s = static_cast<TReadScript*>(f.Add(b, READ));
         TReadResponse response;
         response.SetArrayDefaults(4);
         response.AValueType = eatFLOAT;
         response.ADelimiter = ",";
         response.SetDataNumPoints(f.I);
         response.SetDataStoreByteCount(f.N);
         s->SetRead(f.Dev, f.ARR, response, false, true);
         return s;
       },
       [](ClipboardFixture& f, TScript& s) {
         TReadResponse response;
         response.SetSingleDefaults();
         response.AValueType = eatFLOAT;
         static_cast<TReadScript&>(s).SetRead(f.Dev, f.F, response, true, false);
       }},
      {"Read File", READFILE, false,
       [](ClipboardFixture& f, TBlock& b) {
         auto* s = static_cast<TReadFileScript*>(f.Add(b, READFILE));
         // The path holds a non-ASCII byte, and N is passed as the last argument, which ties the
         // copy to N.
         s->SetReadFile("/data/levels \xB5V.txt", f.ARR, false, true, ";", ",", f.N);
         return s;
       },
       [](ClipboardFixture& f, TScript& s) {
         static_cast<TReadFileScript&>(s).SetReadFile("other.txt", f.ARR, true, false, "", "", nullptr);
       }},
  };
  // The same vector is returned on every call, so the parameter list and the lookups by name see
  // the same order.
  return kinds;
}

inline void PrintTo(const TCommandKind& kind, std::ostream* os) { *os << kind.Name; }

} // namespace vork::test
