/*
 * Builds and saves an experiment that uses each command kind, on a headless host whose device list
 * accepts every bus. WriteEveryCommandExperiment first writes input.txt. It then makes three
 * instruments by moving new devices into holders of the device tree, creates the blocks,
 * variables, output and data files, and adds each block's commands through TBuilder, which relies
 * on the experiment's insertion point. It returns false as soon as a file, holder or output cannot
 * be made, and otherwise returns what SaveExperimentFile returns.
 */
#include "EveryCommandExperiment.h"

#include "HeadlessHost.h"
#include "communication/Communication.h"
#include "datafiles/ExperimentFile.h"
#include "datafiles/ExperimentFileList.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/DeviceList.h"
#include "devices/Holders.h"
#include "devices/ReadResponse.h"
#include "diagram/DrawParts.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"
#include "outputs/Output.h"
#include "CalculationText.h"
#include "scripts/CalculateScript.h"
#include "scripts/ClearDeviceBufferScript.h"
#include "scripts/CommentScript.h"
#include "scripts/ConcatenateParse.h"
#include "scripts/ConcatenateScript.h"
#include "scripts/DecScript.h"
#include "scripts/ElseScript.h"
#include "scripts/EndIfScript.h"
#include "scripts/IfThenScript.h"
#include "scripts/IncrementScript.h"
#include "scripts/LabelScript.h"
#include "scripts/OutputToFileScript.h"
#include "scripts/PlotScript.h"
#include "scripts/ReadFileScript.h"
#include "scripts/ReadScript.h"
#include "scripts/RepeatScript.h"
#include "scripts/RepeatUntilScript.h"
#include "scripts/SendBinaryScript.h"
#include "scripts/SendGpibScript.h"
#include "scripts/SendRs232Script.h"
#include "scripts/SendScript.h"
#include "scripts/SerialPollScript.h"
#include "scripts/WaitScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VarListObject.h"

#include <fstream>

namespace vork::test {

namespace {

// Must match the GPIB0::7::INSTR resource in kEveryCommandInstruments for the meter to answer.
constexpr int kMeterAddress = 7;
// Instrument applies this to each instrument's communication.
constexpr std::int64_t kTimeoutUs = 2000000;

// A machine with every bus: the experiment names its addresses, it does not look for them.
class TLabHost : public THeadlessHost {
public:
  // The predicate accepts every communication type and number, and BuildTree then creates the
  // holders that Holder searches.
  TLabHost() : Devices(*this, [](TCommunicationType, int) { return true; }) { Devices.BuildTree(); }
  TDeviceList* DeviceList() override { return &Devices; }
  bool HasDevices() const override { return !Devices.IsEmpty(); }
  void ClearDevices() override { Devices.ClearAll(false); }
  TDeviceList Devices;
};

// Takes root 0 of the given type and returns the child whose Number matches. It returns nullptr
// when either one is missing, and Instrument passes that on.
THolderDevice* Holder(TDeviceList& devices, TCommunicationType type, int number) {
  THolderCommunication* root = devices.Tree().FindRoot(type, 0);
  if (!root) return nullptr;
  for (auto& child : root->Children)
    if (child->Number == number) return child.get();
  return nullptr;
}

// The '\n' terminators match the "\n" eom of each device in kEveryCommandInstruments. The time-out
// is set only when the moved device has a communication.
TDevice* Instrument(TDeviceList& devices, const char* name, THolderDevice* holder) {
  if (!holder) return nullptr;
  TDevice* device = devices.NewDevice();
  device->CoreDevice().DeviceName = name;
  device->CoreDevice().SendTerm1 = '\n';
  device->CoreDevice().ReadTerm1 = '\n';
  device->MoveToHolder(holder);
  if (device->Communication()) device->Communication()->SetTimeout(kTimeoutUs);
  return device;
}

// Adds commands at the insertion point, which follows the last one added.
class TBuilder {
public:
  explicit TBuilder(TExperiment& x) : X(x) {}
  template <class Cmd>
  Cmd* Add(TBlock& block, TScriptType type) {
    if (X.SelectedBlock() != &block) X.SelectBlock(block.AExpNode);
    // The caller must pair Cmd with the class that AddScript creates for type.
    return static_cast<Cmd*>(block.AddScript(type));
  }
  // Moves the insertion point before script (into the structure that ends there).
  void Before(TScript* script) { X.MoveBlankBefore(script->AExpNode); }
  // MoveBlankBefore(nullptr) puts the insertion point back at the block's end, past the End If
  // that Before had moved into.
  void After(TBlock& block) {
    X.SelectBlock(block.AExpNode);
    X.MoveBlankBefore(nullptr);
  }
  // Makes a one-element variable owned by owner. A null value leaves the initial value unset, as
  // for the string variables.
  TDataSingle* Single(TBlock* owner, TExpAttType type, const char* name, const char* value) {
    auto* d = static_cast<TDataSingle*>(X.DataSingleList->CreateNamed(owner, type, 1, name));
    if (value) d->SetInitialValue(value);
    return d;
  }
  void Calculate(TBlock& block, const std::string& text, TData* result) {
    auto* calc = Add<TCalculateScript>(block, CALCULATE);
    test::SetCalculationText(*calc, X, text, result);
  }
  void Send(TBlock& block, TDevice* device, const char* text, TData* value = nullptr) {
    Add<TSendScript>(block, SEND)->SetSend(device, text, true, value, ntFIXED, 3, value != nullptr);
  }
  void Read(TBlock& block, TDevice* device, TData* into) {
    TReadResponse text;
    text.SetSingleDefaults();
    Add<TReadScript>(block, READ)->SetRead(device, into, text, true, true);
  }
  void Increment(TBlock& block, TDataSingle* d, const char* by) {
    Add<TIncrementScript>(block, INCREMENT)->SetIncrement(d, by);
  }

  TExperiment& X;
};

} // namespace

bool WriteEveryCommandExperiment(const std::string& dir, int socketPort) {
  // Three numbers, matching the three elements of points that Read File fills and Send Binary
  // sends.
  if (!(std::ofstream(dir + "/input.txt") << "1.5 2.5 3.5\n")) return false;
  TLabHost host;
  TExperimentFiles files(host);
  TExperiment& x = files.Experiment();
  TDevice* meter = Instrument(host.Devices, "Meter", Holder(host.Devices, MBX_GPIB, kMeterAddress));
  TDevice* source = Instrument(host.Devices, "Source", Holder(host.Devices, RS232, 0));
  TDevice* box = Instrument(host.Devices, "Box", host.Devices.Tree().SocketHolder("127.0.0.1", socketPort));
  // A missing holder stops the build before any block exists.
  if (!meter || !source || !box) return false;

  TDrawParts& diagram = x.Diagram();
  TBlock* start = x.AddBlock(diagram.AddBlock("Start", 40, 40));
  TBlock* lab = x.AddBlock(diagram.AddBlock("Instruments", 220, 20));
  TBlock* never = x.AddBlock(diagram.AddBlock("Never", 220, 160));
  diagram.Connect(start->Pdrawblock, lab->Pdrawblock);
  // Start connects to both blocks, and its decision (set below) picks one of them.
  diagram.Connect(start->Pdrawblock, never->Pdrawblock);

  TBuilder b(x);
  TDataSingle* xv = b.Single(start, eatINTEGER, "x", "0");
  TDataSingle* n = b.Single(start, eatINTEGER, "n", "0");
  TDataSingle* m = b.Single(start, eatINTEGER, "m", "0");
  TDataSingle* high = b.Single(start, eatINTEGER, "high", "0");
  TDataSingle* low = b.Single(start, eatINTEGER, "low", "0");
  TDataSingle* label = b.Single(start, eatSTRING, "label", nullptr);
  TDataSingle* count = b.Single(start, eatINTEGER, "count", "0");
  auto* points = static_cast<TDataArray*>(x.DataArrayList->CreateNamed(start, eatFLOAT, 3, "points"));
  TDataSingle* reading = b.Single(lab, eatFLOAT, "reading", "0");
  TDataSingle* status = b.Single(lab, eatINTEGER, "status", "-1");
  TDataSingle* ack = b.Single(lab, eatSTRING, "ack", nullptr);
  TDataSingle* idn = b.Single(lab, eatSTRING, "idn", nullptr);
  TOutput* levels = OutputListOf(x).AddOutput("Levels", eatTEXT, 1);
  TSingleExpFile* levelsFile = SingleFilesOf(x).AddFile(dir + "/levels.csv", true, false, false);
  TMultiExpFileList::TFields fields;
  fields.Directory = dir;
  fields.BaseName = "run";
  fields.Extension = "txt";
  TMultiExpFile* runFile = MultiFilesOf(x).AddFile(fields);
  if (!levels || !levelsFile || !runFile) return false;

  // Start: arithmetic, text, loops, a branch, an output and the data files.
  b.Add<TCommentScript>(*start, COMMENT)->SetCommentText("Every command kind against the simulated laboratory");
  b.Calculate(*start, "2*3+1", xv);
  // {x} names the variable x, so label becomes "x=" followed by x's value, 7.
  const TParseList pieces = ParseTemplate("x={x}", x, true);
  b.Add<TConcatenateScript>(*start, CONCATENATE)->SetConcatenate(&pieces, label, ntSTANDARD, 0, false, true);
  auto* loop = b.Add<TLabelScript>(*start, LABEL);
  loop->SetLabelName("loop");
  b.Increment(*start, n, "1");
  b.Add<TWaitScript>(*start, WAIT)->SetTime(1);
  // Together with Increment n by 1, this leaves n at 3 when it ends.
  b.Add<TRepeatScript>(*start, REPEAT)->SetLabelAndCount(loop, 3);
  auto* again = b.Add<TLabelScript>(*start, LABEL);
  again->SetLabelName("again");
  b.Increment(*start, m, "2");
  auto* until = b.Add<TRepeatUntilScript>(*start, REPUNTIL);
  until->SetLabel(again);
  // m goes 0, 2, 4, and the loop ends once m >= 4, after two passes.
  until->SetConstantCondition(m, "4", GREATEREQUAL);
  auto* branch = b.Add<TIfThenScript>(*start, IFTHEN);
  branch->SetConstantCondition(n, "2", GREATERTHAN);
  // CreateClosing(true) adds both Else and End If. The insertion point before Else takes the Then
  // branch, and the one before End If takes the Else branch; with n = 3 > 2, high is the one
  // incremented.
  branch->CreateClosing(true);
  b.Before(branch->Else());
  b.Increment(*start, high, "1");
  b.Before(branch->EndIf());
  b.Increment(*start, low, "1");
  b.After(*start);
  b.Add<TClearPlotScript>(*start, CLEARPLOT)->SetOutput(levels);
  auto* plot = b.Add<TPlotScript>(*start, PLOT);
  plot->SetOutput(levels);
  plot->SetVariables(xv, nullptr, false);
  const TVarListObject nEntry(n), xEntry(xv), labelEntry(label);
  // levels.csv gets one row of n and x. runFile is created by Create New File before label is
  // written to it.
  b.Add<TOutputToFileScript>(*start, OUTPUTTOFILE)->SetFromDialog(levelsFile, {&nEntry, &xEntry}, false, false, ",", ntSTANDARD, 1);
  b.Add<TCreateNewFileScript>(*start, CREATENEWFILE)->SetExperimentFile(runFile);
  b.Add<TOutputToFileScript>(*start, OUTPUTTOFILE)->SetFromDialog(runFile, {&labelEntry}, false, false, ",", ntSTANDARD, 1);
  b.Add<TReadFileScript>(*start, READFILE)->SetReadFile(dir + "/input.txt", points, true, true, "", "", count);
  // n is 3 once the loops end, so the decision leads to Instruments and not to Never.
  start->PdecScript->SetConstantCondition(n, "3", GREATEREQUAL);

  // Instruments: the bus, then the serial port, then the socket.
  b.Add<TSendGPIBScript>(*lab, SENDGPIB)->SetSendGPIB(meter, 1); // REN
  b.Send(*lab, meter, "DUMP?");
  // Comes between DUMP? and MEAS?, so the DUMP? reply ("stale") is dropped and Read takes the
  // MEAS? reply "2.5".
  b.Add<TClearDeviceBufferScript>(*lab, CLEARDEVICEBUFFER)->SetDevice(meter);
  b.Send(*lab, meter, "MEAS?");
  b.Read(*lab, meter, reading);
  b.Add<TSerialPollScript>(*lab, SERIALPOLL)->SetSerialPoll(meter, status);
  b.Add<TSendBinaryScript>(*lab, SENDBINARY)->SetSendBinary(meter, points, sbFLOAT, nullptr, 3);
  b.Add<TSendRS232Script>(*lab, SENDRS232)->SetSendRS232(source, true, true);
  // xv (7) goes out in fixed format with 3 decimals, as the setter's "VSET {:.3f}" pattern has it,
  // inside its 0 to 30 range, so ack should read "OK".
  b.Send(*lab, source, "VSET", xv);
  b.Read(*lab, source, ack);
  // The box's dialogue answers "VORK,BOX,1".
  b.Send(*lab, box, "*IDN?");
  b.Read(*lab, box, idn);

  b.Add<TCommentScript>(*never, COMMENT)->SetCommentText("Reached when the loop ran short");

  x.SelectBlock(start->AExpNode);
  return files.SaveExperimentFile(dir + "/every-command.vke");
}

} // namespace vork::test
