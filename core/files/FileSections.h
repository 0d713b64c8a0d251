#pragma once
// The sections of the experiment and block files that belong to other parts of the program
// (outputs, data files, variables, devices), in one place, so that the file frames read as
// their section lists. A section whose owner is not part of this build is written in its
// empty form (a count of 0), and a file that holds entries there cannot be read.

namespace vork {

class TBlock;
class TExperiment;
class TReadFile;
class TWriteFile;

// The output list; in a block file only the outputs the block's commands use.
void WriteOutputSection(TWriteFile& writer, TExperiment& experiment, bool blockFile);
void ReadOutputSection(TReadFile& reader, TExperiment& experiment);
// The single data files, then the multiple data files.
void WriteDataFileSections(TWriteFile& writer, TExperiment& experiment, bool blockFile);
void ReadDataFileSections(TReadFile& reader, TExperiment& experiment);
// The single variables, then the array variables; `block` is the block of a block file.
void WriteVariableSections(TWriteFile& writer, TExperiment& experiment, TBlock* block);
void ReadVariableSections(TReadFile& reader, TExperiment& experiment, TBlock* block);
// The devices of the host's device list; in a block file only those the block's commands
// use. A host without a device list writes the empty section and cannot read devices.
void WriteDeviceSection(TWriteFile& writer, TExperiment& experiment, bool blockFile);
void ReadDeviceSection(TReadFile& reader, TExperiment& experiment);

} // namespace vork
