/*
 * Runs the file commands for experiments and blocks and owns the current experiment, which is
 * destroyed and rebuilt on New and before every experiment read. Saving writes the magic text, the
 * version text, the diagram (or the block's box), the experiment or block body and then the device
 * section. Reading checks and consumes these in the same order. Prompts, messages and file dialogs
 * go through the host's UI, and Save and Open are refused while the host reports a run in
 * progress. Each successful save or open offers its path to the reopen list, and a reopen whose
 * file is missing or fails to read takes the path off it.
 */
#include "files/ExperimentFiles.h"

#include "base/Assert.h"
#include "base/Cp1252.h"
#include "base/Errors.h"
#include "datafiles/ExperimentFileList.h"
#include "diagram/DrawParts.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentHost.h"
#include "files/FileSections.h"
#include "stream/ReadFile.h"
#include "stream/VORKVersion.h"
#include "stream/WriteFile.h"

#include <filesystem>
#include <vector>

namespace vork {

namespace {

// Returns the folder only when it names an existing directory, otherwise an empty string; the
// error_code overload keeps a filesystem error from throwing, so an unreadable path also gives
// empty.
std::string ExistingFolder(const std::string& folder) {
  std::error_code ec;
  return !folder.empty() && std::filesystem::is_directory(folder, ec) ? folder : std::string();
}

// Reads and checks the version text that follows the magic.
void ReadVersion(TReadFile& reader) {
  const std::string version = reader.ReadString();
  // SetVersion runs only after the check passes, so later section readers can branch on the
  // version of the file they are reading.
  if (!VORKVersion.IsVersionText(version)) throw EReadError("Cannot read this version number " + version);
  reader.SetVersion(version);
}

} // namespace

TExperimentFiles::TExperimentFiles(TExperimentHost& host)
    : FHost(&host), FExperiment(std::make_unique<TExperiment>(host)) {}

TExperimentFiles::~TExperimentFiles() = default;

void TExperimentFiles::ReplaceExperiment() {
  // The old experiment is destroyed before the new one is constructed, so the two never exist side
  // by side.
  FExperiment.reset();
  FExperiment = std::make_unique<TExperiment>(*FHost);
  // Listeners get the new object only after FExperiment holds it, so any reference they kept to
  // the old one must be dropped here.
  if (ExperimentReplaced) ExperimentReplaced(*FExperiment);
}

void TExperimentFiles::NewExperiment() {
  // If the user asked to save and the save did not happen, nothing is cleared.
  if (!ConfirmSaveChanges()) return;
  FExperiment.reset();
  // Answering No keeps the host's devices for the new experiment.
  if (FHost->HasDevices() && FHost->UI().YesNo("VORK message", "Do you wish to clear the devices as well?"))
    FHost->ClearDevices();
  ReplaceExperiment();
}

bool TExperimentFiles::ConfirmSaveChanges() {
  // An unchanged experiment, or a No to the prompt (discard the changes), lets the caller go on; a
  // Yes returns whatever Save returns, which may mean a Save As dialog.
  if (!FHost->ExperimentModified()) return true;
  if (!FHost->UI().YesNo(kTitleWarning, "The experiment has been changed, do you wish to save it?")) return true;
  return Save();
}

bool TExperimentFiles::Save() {
  if (FHost->ExperimentRunning) {
    FHost->UI().Message("Experiment Running, cannot save the experiment.");
    return false;
  }
  // An experiment that was never saved has no file name, so it is sent to Save As.
  if (FExperiment->ExperimentFileName.empty()) return SaveAs();
  return SaveExperimentFile(FExperiment->ExperimentFileName);
}

bool TExperimentFiles::SaveAs() {
  std::string path;
  if (!FHost->AskSaveFileName("Experiment (*.vke) | *.vke", "vke", FExperiment->ExperimentName,
                              ExistingFolder(FHost->ExperimentsFolder()), path))
    return false;
  return SaveExperimentFile(path);
}

bool TExperimentFiles::SaveExperimentFile(const std::string& path) {
  TExperiment& x = *FExperiment;
  try {
    // The writer puts its bytes beside the file and replaces it only on Commit, so a failure
    // part-way keeps the previous good file.
    TWriteFile writer(path);
    // Nearly every node of both views (blocks, commands, attributes) gets an id.
    writer.ReserveObjectIds(static_cast<std::size_t>(x.ExperimentView().Count() + x.AttributeView().Count()));
    // The order here must match ReadExperimentFrom: magic, version, diagram, experiment, then
    // every device (false selects the whole device list).
    writer.WriteString(kExperimentMagic);
    writer.WriteString(VORKVersion.CurrentVersionText());
    x.Diagram().WriteSection(writer);
    x.WriteExperiment(writer);
    WriteDeviceSection(writer, x, false);
    writer.Commit();
  } catch (const EFilerError& e) {
    // Nothing was saved: the experiment keeps its name, its file and its modified state.
    FHost->UI().Message(std::string("Error writing to file:") + e.what());
    return false;
  }
  // Saved runs only after Commit has succeeded, so a failed write never records the new path.
  x.Saved(path);
  // A path already in the list keeps its place; only a new one goes first.
  FReopen.Add(path);
  return true;
}

bool TExperimentFiles::Open() {
  if (FHost->ExperimentRunning) {
    FHost->UI().Message("Experiment Running, cannot open a new experiment.");
    return false;
  }
  std::string path;
  // The file is chosen before the save prompt; if that prompt ends in a failed save, nothing is
  // read.
  if (!FHost->AskOpenFileName("Experiment (*.vke) | *.vke", "vke", ExistingFolder(FHost->ExperimentsFolder()), path))
    return false;
  if (!ConfirmSaveChanges()) return false;
  // A failed read leaves the path out of the reopen list.
  if (!ReadExperimentFile(path)) return false;
  FReopen.Add(path);
  return true;
}

bool TExperimentFiles::ReadExperimentFile(const std::string& path) {
  TReadFile reader(path);
  return ReadExperimentFrom(reader);
}

bool TExperimentFiles::ReadExperimentFrom(TReadFile& reader) {
  // Devices and experiment are cleared before the first byte is checked, so even a file with the
  // wrong magic leaves an empty experiment and no devices.
  FHost->ClearDevices();
  ReplaceExperiment();
  TExperiment& x = *FExperiment;
  std::vector<TDrawBlock*> boxes;
  try {
    if (reader.ReadString() != kExperimentMagic) throw EReadError("Bad experiment file...aborting read");
    ReadVersion(reader);
    // The diagram section fills `boxes`, which the experiment section then uses to give its blocks
    // their boxes.
    x.Diagram().ReadSection(reader, boxes);
    x.ReadExperiment(reader, boxes);
    FHost->RedrawDiagram();
    ReadDeviceSection(reader, x);
    // FinishRead runs only once every section, devices included, has been read.
    x.FinishRead();
  } catch (const EFilerError& e) {
    // The experiment goes with its diagram; its blocks take their boxes along.
    boxes.clear();
    FHost->UI().Message(e.what());
    // This second replacement means listeners are told twice on a failed read, first of the
    // emptied experiment and then of the fresh one.
    ReplaceExperiment();
    return false;
  }
  return true;
}

bool TExperimentFiles::SaveBlockFile(TBlock* block, const std::string& givenPath) {
  if (!block) {
    FHost->UI().Message("No Block selected");
    return false;
  }
  if (!FHost->UI().YesNo(kTitleMessage, "Save Block " + block->BlockName + "?")) return false;
  std::string path = givenPath;
  // A given path saves straight to it; an empty one asks for a name, offering the block name and
  // the blocks folder.
  if (path.empty() && !FHost->AskSaveFileName("Block (*.blk) | *.blk", "blk", block->BlockName,
                                              ExistingFolder(FHost->BlocksFolder()), path))
    return false;
  VORK_ASSERT(block->Pdrawblock);
  // The block's file name is restored from this copy when the write fails, so the block keeps
  // naming its previous file.
  const std::string previousFile = block->BlockFileName;
  try {
    TWriteFile writer(path, true);
    // The order here must match ReadBlockFrom: magic, version, box, block, then only the devices
    // the block uses.
    writer.WriteString(kBlockMagic);
    writer.WriteString(VORKVersion.CurrentVersionText());
    block->Pdrawblock->Write(writer);
    FExperiment->WriteBlockFile(writer, *block);
    WriteDeviceSection(writer, *FExperiment, true);
    writer.Commit();
  } catch (const EFilerError& e) {
    block->BlockFileName = previousFile;
    FHost->UI().Message(std::string("Error writing to file:") + e.what());
    return false;
  }
  return true;
}

TBlock* TExperimentFiles::OpenBlock() {
  std::string path;
  if (!FHost->AskOpenFileName("Block (*.blk) | *.blk", "blk", ExistingFolder(FHost->BlocksFolder()), path))
    return nullptr;
  return ReadBlockFile(path, 0, 0);
}

TBlock* TExperimentFiles::ReadBlockFile(const std::string& path, int x, int y) {
  TReadFile reader(path);
  return ReadBlockFrom(reader, x, y);
}

// Adds one block to the current experiment; on failure it removes what this read created and the
// data files it brought, and the rest of the experiment stays as it was.
TBlock* TExperimentFiles::ReadBlockFrom(TReadFile& reader, int x, int y) {
  TExperiment& ex = *FExperiment;
  // Taken before reading, so the first block loaded into an experiment with no blocks becomes its
  // start block.
  const bool hadNoBlocks = !ex.HasBlocks();
  // Marks the data-file lists so RemoveFilesAfter can drop exactly the entries this read added.
  const TFileListMark files = MarkFileLists(ex);
  TDrawBlock* box = nullptr;
  TBlock* block = nullptr;
  const std::string& path = reader.FileName();
  try {
    if (reader.ReadString() != kBlockMagic) throw EReadError("Bad block file...aborting read");
    ReadVersion(reader);
    box = ex.Diagram().AddBlock("none", x, y);
    box->Read(reader);
    // The box goes where the user opened the block, not where it stood when it was saved.
    box->X = x;
    box->Y = y;
    block = ex.ReadBlockFile(reader, box); // on failure the block took its box with it
    ReadDeviceSection(reader, ex);
    // A block file is checked as an experiment file is: a Repeat that lost its Label would
    // otherwise load and run once, skipping what follows.
    block->VerifyAfterRead();
    FHost->ExperimentChanged(true);
  } catch (const EFilerError& e) {
    FHost->UI().Message("Error reading " + PathText(path) + ": " + e.what());
    // If the block was created it is destroyed with its box; if the read failed before that, only
    // the box is deleted.
    if (block)
      block->Destroy();
    else if (box)
      ex.Diagram().DeletePart(box);
    block = nullptr;
    // The data files the block brought are used by nobody now.
    RemoveFilesAfter(ex, files);
  }
  // Runs on success and on failure alike, so the ids of this read do not carry into the next one.
  ex.ResetReadIds();
  if (block) {
    ex.SelectBlock(block->AExpNode);
    if (hadNoBlocks) block->MakeStartBlock();
  }
  FHost->RedrawDiagram();
  return block;
}

bool TExperimentFiles::Reopen(std::size_t index) {
  const std::string path = FReopen.PathOf(index);
  std::error_code ec;
  // The error_code overload keeps a filesystem error from throwing; such a path is treated as
  // missing and its entry is dropped by index.
  if (!std::filesystem::exists(path, ec)) {
    FHost->UI().Message("File " + PathText(path) + " no longer exists");
    FReopen.Remove(index);
    return false;
  }
  if (!ConfirmSaveChanges()) return false;
  if (ReadExperimentFile(path)) return true;
  // A failed read drops the entry by its path.
  FReopen.RemovePath(path);
  return false;
}

} // namespace vork
