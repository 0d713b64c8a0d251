/*
 * Keeps the experiment's single and multiple data files in lists indexed by a canonical disk key,
 * so that two entries naming one file on the disk become one. FNames maps each key to its file,
 * and FKeys maps each file back to the key it was registered under, so a renamed file can still be
 * unregistered. ReadFiles builds every record first, destroying them all on any error, and only
 * then merges duplicates into files already present. The subclasses supply node creation and the
 * record format. The free functions mark and roll back the list lengths and fetch the typed lists.
 */
#include "datafiles/ExperimentFileList.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "datafiles/ExperimentFile.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentObject.h"
#include "experiment/Listing.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "variables/Variable.h"
#include "variables/VariableExpFile.h"

#include <algorithm>
#include <unordered_set>

namespace vork {

namespace {
constexpr const char* kMsgReadList = "Error reading experiment file list";
// The trailing tab separates listing columns.
const char* YesNo(bool flag) { return flag ? "Y\t" : "N\t"; }
} // namespace

std::string TExperimentFileList::KeyOf(const std::string& longName) const {
  return DataFileKey(*Pexpowner, longName);
}

TExperimentFile* TExperimentFileList::FindFile(const std::string& longName) const {
  const auto it = FNames.find(KeyOf(longName));
  return it == FNames.end() ? nullptr : it->second;
}

// Unregistering first drops the key from a previous long name. FNames[key] then replaces any other
// file registered under the same key.
void TExperimentFileList::RegisterFile(TExperimentFile& file) {
  UnregisterFile(file);
  const std::string key = KeyOf(file.GetLongName());
  FNames[key] = &file;
  FKeys[&file] = key;
  file.PList = this;
}

void TExperimentFileList::UnregisterFile(TExperimentFile& file) {
  const auto it = FKeys.find(&file);
  if (it == FKeys.end()) return;
  // The name entry is erased only while it still points at this file, since another file may have
  // taken the key since.
  if (auto named = FNames.find(it->second); named != FNames.end() && named->second == &file) FNames.erase(named);
  FKeys.erase(it);
}

// Appends to list without clearing it. Items that are not TExperimentFile are skipped.
void TExperimentFileList::GetAllFiles(std::vector<TExperimentFile*>& list) const {
  for (int i = 0; i < Count(); ++i)
    if (auto* file = dynamic_cast<TExperimentFile*>(Item(i))) list.push_back(file);
}

bool TExperimentFileList::PrepareAllForRun() {
  std::vector<TExperimentFile*> files;
  GetAllFiles(files);
  // all_of stops at the first refusal, so files after it are not prepared.
  return std::all_of(files.begin(), files.end(), [](TExperimentFile* f) { return f->PrepareForRun(); });
}

void TExperimentFileList::CloseAllAfterRun(std::vector<std::string>& failures) {
  std::vector<TExperimentFile*> files;
  GetAllFiles(files);
  // Every file is closed even when an earlier one fails, and each failure message is kept.
  for (TExperimentFile* file : files)
    if (std::string failure = file->CloseAfterRun(); !failure.empty()) failures.push_back(std::move(failure));
}

void TExperimentFileList::ListAttributes(TListing& listing) {
  std::vector<TExperimentFile*> files;
  GetAllFiles(files);
  for (TExperimentFile* file : files) {
    listing.AddHeading(file->GetLongName());
    const std::string users = "Commands using: " + std::to_string(file->UseCount());
    if (auto* single = dynamic_cast<TSingleExpFile*>(file)) {
      listing.AddLine(std::string("Overwrite? ") + YesNo(single->Overwrite) + "Close? " +
                      YesNo(single->CloseBetweenWrites) + users);
    } else if (auto* multi = dynamic_cast<TMultiExpFile*>(file)) {
      // Any action other than New or Append is listed as Overwrite.
      const char* action = multi->FileAction == faNEWFILE ? "Create New\t"
                           : multi->FileAction == faAPPEND ? "Append\t"
                                                            : "Overwrite\t";
      listing.AddLine(std::string(action) + "Close ? " + YesNo(multi->CloseBetweenWrites) + "Start Index: " +
                      std::to_string(multi->StartFileNumber) + "\t" + users);
    }
  }
}

void TExperimentFileList::WriteFiles(TWriteFile& writer) {
  std::vector<TExperimentFile*> files;
  GetAllFiles(files);
  writer.WriteInt32(static_cast<std::int32_t>(files.size()));
  for (TExperimentFile* file : files) WriteRecord(*file, writer);
}

// Saves only the files that the block's saved variables refer to. With no block variable list, a
// count of 0 is written.
void TExperimentFileList::WriteBlockFiles(TWriteFile& writer) {
  std::unordered_set<const TExpAttribute*> used;
  if (const std::vector<TVariable*>* saved = writer.BlockVariableList())
    for (TVariable* ref : *saved)
      if (auto* fileRef = dynamic_cast<TVariableExpFile*>(ref); fileRef && fileRef->GetAttribute())
        used.insert(fileRef->GetAttribute());
  std::vector<TExperimentFile*> files, kept;
  GetAllFiles(files);
  for (TExperimentFile* file : files)
    if (used.count(file)) kept.push_back(file);
  writer.WriteInt32(static_cast<std::int32_t>(kept.size()));
  for (TExperimentFile* file : kept) WriteRecord(*file, writer);
}

std::vector<TExperimentFile*> TExperimentFileList::ReadFiles(TReadFile& reader) {
  std::vector<TExperimentFile*> made;
  std::int32_t count = 0;
  try {
    count = reader.ReadInt32();
    // A negative count is refused before anything is made.
    if (count < 0) throw EReadError(kMsgReadList);
    // Each file is made as its record is read, so a count no file can hold costs nothing.
    for (std::int32_t i = 0; i < count; ++i) {
      TExperimentFile* file = MakeForRead(Pexpowner->AttributeView().AddChild(AExpAttNode, "file"));
      made.push_back(file);
      ReadRecord(*file, reader);
    }
  } catch (const std::exception&) {
    // Files are destroyed newest first. Any exception, including a read error from one record,
    // becomes one EReadError with the list message.
    for (auto it = made.rbegin(); it != made.rend(); ++it) (*it)->Destroy();
    throw EReadError(kMsgReadList);
  }
  std::vector<TExperimentFile*> added;
  for (TExperimentFile* file : made) {
    // Duplicates are found by disk key against files already registered, including ones this read
    // added earlier in the loop.
    TExperimentFile* existing = FindFile(file->GetLongName());
    if (!existing) {
      RegisterFile(*file);
      added.push_back(file);
      continue;
    }
    // The same file on the disk: its commands write to the one already here.
    for (TVariable* ref : std::vector<TVariable*>(file->Users()))
      if (auto* fileRef = dynamic_cast<TVariableExpFile*>(ref)) fileRef->SetAttribute(existing);
    existing->RefreshUserTexts();
    // The duplicate is destroyed, and only registered new files are returned.
    file->Destroy();
  }
  // The node is expanded whenever any record was read, even when every one merged away.
  if (count > 0) AExpAttNode->Expand();
  return added;
}

// --- the two lists ------------------------------------------------------------------------

TSingleExpFile* TSingleExpFileList::AddFile(const std::string& path, bool overwrite, bool closeBetweenWrites,
                                            bool writeFileName) {
  TTreeNode* node = Pexpowner->AttributeView().AddChild(AExpAttNode, "file");
  auto* file = CreateOnNode<TSingleExpFile>(node, *Pexpowner);
  file->PsFileName = path;
  file->Overwrite = overwrite;
  file->CloseBetweenWrites = closeBetweenWrites;
  file->WriteFileName = writeFileName;
  // The name is refreshed before registering, so the key comes from the final long name.
  file->RefreshName();
  RegisterFile(*file);
  AExpAttNode->Expand();
  return file;
}

TExperimentFile* TSingleExpFileList::MakeForRead(TTreeNode* node) {
  auto* file = CreateOnNode<TSingleExpFile>(node, *Pexpowner);
  // PList is set without registering. ReadFiles registers only files that survive the merge, so a
  // destroyed duplicate's UnregisterFile finds nothing.
  file->PList = this;
  return file;
}

void TSingleExpFileList::WriteRecord(TExperimentFile& file, TWriteFile& writer) {
  static_cast<TSingleExpFile&>(file).Write(writer);
}

void TSingleExpFileList::ReadRecord(TExperimentFile& file, TReadFile& reader) {
  static_cast<TSingleExpFile&>(file).Read(reader);
}

TMultiExpFile* TMultiExpFileList::AddFile(const TFields& fields) {
  TTreeNode* node = Pexpowner->AttributeView().AddChild(AExpAttNode, "file");
  auto* file = CreateOnNode<TMultiExpFile>(node, *Pexpowner);
  file->Directory = fields.Directory;
  file->BaseName = fields.BaseName;
  file->Extension = fields.Extension;
  // An action outside 0 to 2 is clamped. For example, 7 becomes faOVERWRITE.
  file->FileAction = static_cast<TFileAction>(std::clamp(fields.FileAction, 0, 2));
  file->StartFileNumber = fields.StartFileNumber;
  file->FileNumber = fields.StartFileNumber;
  file->CloseBetweenWrites = fields.CloseBetweenWrites;
  file->WriteFileName = fields.WriteFileName;
  file->RefreshName();
  RegisterFile(*file);
  AExpAttNode->Expand();
  return file;
}

TExperimentFile* TMultiExpFileList::MakeForRead(TTreeNode* node) {
  auto* file = CreateOnNode<TMultiExpFile>(node, *Pexpowner);
  file->PList = this;
  return file;
}

void TMultiExpFileList::WriteRecord(TExperimentFile& file, TWriteFile& writer) {
  static_cast<TMultiExpFile&>(file).Write(writer);
}

void TMultiExpFileList::ReadRecord(TExperimentFile& file, TReadFile& reader) {
  static_cast<TMultiExpFile&>(file).Read(reader);
}

// Records both list lengths so that RemoveFilesAfter can undo files added since.
TFileListMark MarkFileLists(TExperiment& experiment) {
  return {SingleFilesOf(experiment).Count(), MultiFilesOf(experiment).Count()};
}

// For example, with mark {2, 1}, four single files and one multiple file, the last two single
// files are destroyed. The loop relies on Destroy taking the item out of its list.
void RemoveFilesAfter(TExperiment& experiment, const TFileListMark& mark) {
  for (auto [list, keep] : {std::pair<TExperimentFileList*, int>{&SingleFilesOf(experiment), mark.Single},
                            std::pair<TExperimentFileList*, int>{&MultiFilesOf(experiment), mark.Multi}})
    while (list->Count() > keep) {
      TExpAttribute* file = list->Item(list->Count() - 1);
      VORK_ASSERT(file);
      file->Destroy();
    }
}

TSingleExpFileList& SingleFilesOf(TExperiment& experiment) {
  // The experiment's list pointers must hold the typed lists. The assert checks this before the
  // unchecked cast.
  VORK_ASSERT(dynamic_cast<TSingleExpFileList*>(experiment.Psingleexpfilelist));
  return *static_cast<TSingleExpFileList*>(experiment.Psingleexpfilelist);
}

TMultiExpFileList& MultiFilesOf(TExperiment& experiment) {
  VORK_ASSERT(dynamic_cast<TMultiExpFileList*>(experiment.Pmultiexpfilelist));
  return *static_cast<TMultiExpFileList*>(experiment.Pmultiexpfilelist);
}

} // namespace vork
