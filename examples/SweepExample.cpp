// The sweep, as it stands in the example files:
//
//   Sweep (start block)
//     point
//       Source: Send(VSET volts)         the set-point, "VSET 0.000" .. "VSET 4.000"
//       Source: Read ASCII(ack)          the supply answers "OK"
//       Meter: Send(MEAS?)
//       Meter: Read ASCII(reading,2)     current and voltage, comma-separated
//       Increment volts by 1
//       Increment points by 1
//     Repeat point 5 times
//
// The instruments are those of examples/sweep.yaml: the meter measures the current through
// 1 kOhm on the source and reads its voltage back, without noise, so the values are exact:
// after the run volts = 5, points = 5, ack = OK and reading holds the last point, 4 mA at
// 4 V. On GPIB the source is at address 5 and the meter at 22 on board 0; on serial they are
// COM1 and COM2.

#include "SweepExample.h"

#include "TerminalHost.h"
#include "communication/Communication.h"
#include "datafiles/ExperimentFile.h"
#include "datafiles/ExperimentFileList.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/Holders.h"
#include "devices/ReadResponse.h"
#include "diagram/DrawParts.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"
#include "scripts/IncrementScript.h"
#include "outputs/Output.h"
#include "scripts/LabelScript.h"
#include "scripts/OutputToFileScript.h"
#include "scripts/PlotScript.h"
#include "scripts/ReadScript.h"
#include "scripts/RepeatScript.h"
#include "scripts/SendScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VarListObject.h"
#include "variables/VariableData.h"

namespace vork {

namespace {

constexpr int kSourceAddress = 5;
constexpr int kMeterAddress = 22;
constexpr int kPoints = 5;
constexpr std::int64_t kTimeoutUs = 2000000;

// A host whose machine has every bus: the example names addresses, it does not look for them.
class TExampleHost : public TExperimentHost {
public:
  TExampleHost() : TExperimentHost(User, Queue), Devices(*this, [](TCommunicationType, int) { return true; }) {
    Devices.BuildTree();
  }
  TDeviceList* DeviceList() override { return &Devices; }
  bool HasDevices() const override { return !Devices.IsEmpty(); }
  void ClearDevices() override { Devices.ClearAll(false); }
  TTerminalUI User;
  TTaskQueue Queue;
  TDeviceList Devices;
};

THolderDevice* Address(TDeviceList& devices, TCommunicationType type, int number) {
  THolderCommunication* root = devices.Tree().FindRoot(type, 0);
  if (!root) return nullptr;
  for (auto& child : root->Children)
    if (child->Number == number) return child.get();
  return nullptr;
}

TDevice* Instrument(TExampleHost& host, TSweepBus bus, const char* name, int gpibAddress, int serialIndex) {
  THolderDevice* holder = bus == TSweepBus::Gpib ? Address(host.Devices, MBX_GPIB, gpibAddress)
                                                 : Address(host.Devices, RS232, serialIndex);
  if (!holder) return nullptr;
  TDevice* device = host.Devices.NewDevice();
  device->CoreDevice().DeviceName = name;
  device->CoreDevice().SendTerm1 = '\n';
  device->CoreDevice().ReadTerm1 = '\n';
  device->MoveToHolder(holder);
  device->Communication()->SetTimeout(kTimeoutUs);
  return device;
}

} // namespace

bool WriteSweepExample(TSweepBus bus, const std::string& path) {
  TExampleHost host;
  TExperimentFiles files(host);
  TExperiment& x = files.Experiment();
  TDevice* source = Instrument(host, bus, "Source", kSourceAddress, 0);
  TDevice* meter = Instrument(host, bus, "Meter", kMeterAddress, 1);
  if (!source || !meter) return false;

  TBlock* sweep = x.AddBlock(x.Diagram().AddBlock("Sweep", 40, 40));
  x.SelectBlock(sweep->AExpNode);
  auto* volts = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(sweep, eatFLOAT, 1, "volts"));
  volts->SetInitialValue("0");
  auto* points = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(sweep, eatINTEGER, 1, "points"));
  points->SetInitialValue("0");
  auto* ack = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(sweep, eatSTRING, 1, "ack"));
  auto* reading = static_cast<TDataArray*>(x.DataArrayList->CreateNamed(sweep, eatFLOAT, 2, "reading"));

  auto* point = static_cast<TLabelScript*>(sweep->AddScript(LABEL));
  point->SetLabelName("point");
  static_cast<TSendScript*>(sweep->AddScript(SEND))->SetSend(source, "VSET", true, volts, ntFIXED, 3, true);
  TReadResponse text;
  text.SetSingleDefaults();
  static_cast<TReadScript*>(sweep->AddScript(READ))->SetRead(source, ack, text, true, true);
  static_cast<TSendScript*>(sweep->AddScript(SEND))->SetSend(meter, "MEAS?", true, nullptr, ntSTANDARD, 1, false);
  TReadResponse pair;
  pair.SetArrayDefaults(2);
  pair.ABytesPerPoint = 20;
  pair.ADelimiter = ",";
  pair.AValueType = eatFLOAT;
  static_cast<TReadScript*>(sweep->AddScript(READ))->SetRead(meter, reading, pair, true, true);
  static_cast<TIncrementScript*>(sweep->AddScript(INCREMENT))->SetIncrement(volts, "1");
  static_cast<TIncrementScript*>(sweep->AddScript(INCREMENT))->SetIncrement(points, "1");
  static_cast<TRepeatScript*>(sweep->AddScript(REPEAT))->SetLabelAndCount(point, kPoints);

  return files.SaveExperimentFile(path);
}

bool WriteDiodeSweepExample(const std::string& path) {
  constexpr int kDiodeMeterAddress = 23;
  constexpr int kSteps = 17; // 0 V to 2 V
  TExampleHost host;
  TExperimentFiles files(host);
  TExperiment& x = files.Experiment();
  TDevice* source = Instrument(host, TSweepBus::Gpib, "Source", kSourceAddress, 0);
  TDevice* meter = Instrument(host, TSweepBus::Gpib, "Diode meter", kDiodeMeterAddress, 0);
  if (!source || !meter) return false;

  TBlock* sweep = x.AddBlock(x.Diagram().AddBlock("Diode sweep", 40, 40));
  x.SelectBlock(sweep->AExpNode);
  auto* volts = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(sweep, eatFLOAT, 1, "volts"));
  volts->SetInitialValue("0");
  auto* ack = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(sweep, eatSTRING, 1, "ack"));
  auto* header = static_cast<TDataSingle*>(x.DataSingleList->CreateNamed(sweep, eatSTRING, 1, "header"));
  header->SetInitialValue("set V,current A,diode V");
  auto* reading = static_cast<TDataArray*>(x.DataArrayList->CreateNamed(sweep, eatFLOAT, 2, "reading"));

  // Relative: the data file goes beside the experiment file, wherever that is copied.
  TSingleExpFile* data = SingleFilesOf(x).AddFile("diode-sweep.csv", true, false, false);
  TOutput* graph = OutputListOf(x).AddOutput("DiodeCurve", eatGRAPH, 1);
  if (!data || !graph) return false;

  auto write = [&](const std::vector<const TVarListObject*>& entries, TNotationType notation) {
    static_cast<TOutputToFileScript*>(sweep->AddScript(OUTPUTTOFILE))
        ->SetFromDialog(data, entries, false, false, ",", notation, 4);
  };
  const TVarListObject headerEntry(header);
  write({&headerEntry}, ntSTANDARD);
  auto* point = static_cast<TLabelScript*>(sweep->AddScript(LABEL));
  point->SetLabelName("point");
  static_cast<TSendScript*>(sweep->AddScript(SEND))->SetSend(source, "VSET", true, volts, ntFIXED, 3, true);
  TReadResponse text;
  text.SetSingleDefaults();
  static_cast<TReadScript*>(sweep->AddScript(READ))->SetRead(source, ack, text, true, true);
  static_cast<TSendScript*>(sweep->AddScript(SEND))->SetSend(meter, "MEAS?", true, nullptr, ntSTANDARD, 1, false);
  TReadResponse pair;
  pair.SetArrayDefaults(2);
  pair.ABytesPerPoint = 20;
  pair.ADelimiter = ",";
  pair.AValueType = eatFLOAT;
  static_cast<TReadScript*>(sweep->AddScript(READ))->SetRead(meter, reading, pair, true, true);
  const TVarListObject voltsEntry(volts);
  TVarListObject both(reading);
  both.SetEntireArray();
  write({&voltsEntry, &both}, ntSCIENTIFIC);
  auto* plot = static_cast<TPlotScript*>(sweep->AddScript(PLOT));
  plot->SetOutput(graph);
  plot->SetVariables(reading, volts, false);
  static_cast<TVariableDataArray*>(plot->AVariableY.get())->ArrayIndex().SetIndex(0); // the current
  static_cast<TIncrementScript*>(sweep->AddScript(INCREMENT))->SetIncrement(volts, "0.125");
  static_cast<TRepeatScript*>(sweep->AddScript(REPEAT))->SetLabelAndCount(point, kSteps);

  return files.SaveExperimentFile(path);
}

} // namespace vork
