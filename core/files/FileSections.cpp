/*
 * Writes and reads the file sections that belong to outputs, data-file lists, variables and
 * devices, each in whole-experiment form or in block-only form. Each Read function consumes
 * exactly what its Write partner produces, so the two sides must call them in the same order.
 * Data-file lists are read only from files whose version has them. When the host has no device
 * list, writing puts a zero count and reading accepts only a count that is not positive.
 */
#include "files/FileSections.h"

#include "base/Errors.h"
#include "datafiles/ExperimentFileList.h"
#include "devices/DeviceList.h"
#include "experiment/Experiment.h"
#include "outputs/Output.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "variables/DataList.h"
#include "variables/Variable.h"

namespace vork {

namespace {

// Older files than "VORK 1.5" have no data-file lists.
constexpr int kVersionDataFiles = 6;

// A count of zero or less passes and is consumed; any positive count throws with the given
// message.
void ReadEmptyList(TReadFile& reader, const char* error) {
  if (reader.ReadInt32() > 0) throw EReadError(error);
}

} // namespace

void WriteOutputSection(TWriteFile& writer, TExperiment& experiment, bool blockFile) {
  if (blockFile)
    OutputListOf(experiment).WriteUsedByBlock(writer);
  else
    OutputListOf(experiment).WriteAll(writer);
}

void ReadOutputSection(TReadFile& reader, TExperiment& experiment) { OutputListOf(experiment).ReadAll(reader); }

void WriteDataFileSections(TWriteFile& writer, TExperiment& experiment, bool blockFile) {
  // The casts give the initializer list a single element type; single files come before multiple
  // files, the same order ReadDataFileSections reads them in.
  for (TExperimentFileList* list : {static_cast<TExperimentFileList*>(&SingleFilesOf(experiment)),
                                    static_cast<TExperimentFileList*>(&MultiFilesOf(experiment))}) {
    if (blockFile)
      list->WriteBlockFiles(writer);
    else
      list->WriteFiles(writer);
  }
}

void ReadDataFileSections(TReadFile& reader, TExperiment& experiment) {
  // Older files have no such lists, so nothing is consumed and the next section starts where it
  // did.
  if (reader.Version < kVersionDataFiles) return;
  SingleFilesOf(experiment).ReadFiles(reader);
  MultiFilesOf(experiment).ReadFiles(reader);
}

void WriteVariableSections(TWriteFile& writer, TExperiment& experiment, TBlock* block) {
  if (block) {
    experiment.DataSingleList->WriteBlockVariables(writer, block);
    experiment.DataArrayList->WriteBlockVariables(writer, block);
  } else {
    experiment.DataSingleList->WriteList(writer);
    experiment.DataArrayList->WriteList(writer);
  }
}

void ReadVariableSections(TReadFile& reader, TExperiment& experiment, TBlock* block) {
  if (block) {
    experiment.DataSingleList->ReadBlockVariables(reader, block);
    experiment.DataArrayList->ReadBlockVariables(reader, block);
  } else {
    // Nothing asks a variable for its users until both lists are read.
    TVariable::TDeferBinding binding(reader);
    experiment.DataSingleList->ReadList(reader);
    experiment.DataArrayList->ReadList(reader);
    // Bind must come after both ReadList calls; block reads skip this deferral and read each list
    // directly.
    binding.Bind();
  }
}

void WriteDeviceSection(TWriteFile& writer, TExperiment& experiment, bool blockFile) {
  TDeviceList* devices = experiment.Owner().DeviceList();
  if (!devices)
    writer.WriteInt32(0);
  else if (blockFile)
    devices->WriteBlockDevices(writer);
  else
    devices->WriteDevices(writer);
}

void ReadDeviceSection(TReadFile& reader, TExperiment& experiment) {
  if (TDeviceList* devices = experiment.Owner().DeviceList())
    devices->ReadDevices(reader);
  else
    ReadEmptyList(reader, "Error reading device list");
}

} // namespace vork
