#pragma once
// The "Single Files" and "Multiple Files" branches of the attribute view. Each keeps its
// files unique by canonical path (DataFileKey): two names that lead to one file on the disk
// are one data file, and names that differ only in case are two.

#include "experiment/ExpAttribute.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vork {

class TExperimentFile;
class TSingleExpFile;
class TMultiExpFile;

class TExperimentFileList : public TExpAttList {
public:
  using TExpAttList::TExpAttList;

  // 3 for single files, 4 for multiple files.
  virtual int GetListKind() const = 0;

  // Whether a file with this long name (as DataFileKey sees it) is in the list.
  bool HasFileName(const std::string& longName) const { return FindFile(longName) != nullptr; }
  TExperimentFile* FindFile(const std::string& longName) const;
  // Registers the file under its current long name (again, after a change of name).
  void RegisterFile(TExperimentFile& file);
  void UnregisterFile(TExperimentFile& file);
  // Appends the files in node order.
  void GetAllFiles(std::vector<TExperimentFile*>& list) const;

  // Main thread: each file in node order gets ready, stopping at the first refusal.
  bool PrepareAllForRun();
  // Main thread, after the run: every file closes; the messages of those that failed.
  void CloseAllAfterRun(std::vector<std::string>& failures);

  // The listing: per file its long name (bold) and a line of its settings.
  void ListAttributes(TListing& listing) override;

  // Int32 count and every file's record in node order.
  void WriteFiles(TWriteFile& writer);
  // Only the files that the block's commands use (their references are in the writer's
  // BlockVariableList, so the commands must have been written first).
  void WriteBlockFiles(TWriteFile& writer);
  // Int32 count and the records. A file whose long name is already in the list gives its
  // commands to the file there (pasted and imported blocks merge their files). Any fault
  // destroys the files this read made and raises EReadError "Error reading experiment file
  // list". Returns the files added (not merged), so that a later failure can take them out.
  std::vector<TExperimentFile*> ReadFiles(TReadFile& reader);

protected:
  virtual TExperimentFile* MakeForRead(TTreeNode* node) = 0;
  virtual void WriteRecord(TExperimentFile& file, TWriteFile& writer) = 0;
  virtual void ReadRecord(TExperimentFile& file, TReadFile& reader) = 0;

private:
  std::string KeyOf(const std::string& longName) const;
  std::unordered_map<std::string, TExperimentFile*> FNames;
  std::unordered_map<const TExperimentFile*, std::string> FKeys;
};

class TSingleExpFileList : public TExperimentFileList {
public:
  using TExperimentFileList::TExperimentFileList;
  int GetListKind() const override { return SINGLEEXPFILE; }
  // A new file at the end of the list (the dialog's fields), registered.
  TSingleExpFile* AddFile(const std::string& path, bool overwrite, bool closeBetweenWrites, bool writeFileName);

protected:
  TExperimentFile* MakeForRead(TTreeNode* node) override;
  void WriteRecord(TExperimentFile& file, TWriteFile& writer) override;
  void ReadRecord(TExperimentFile& file, TReadFile& reader) override;
};

class TMultiExpFileList : public TExperimentFileList {
public:
  using TExperimentFileList::TExperimentFileList;
  int GetListKind() const override { return MULTIEXPFILE; }
  struct TFields {
    std::string Directory, BaseName, Extension;
    std::int32_t FileAction = 0;
    std::int32_t StartFileNumber = 0;
    bool CloseBetweenWrites = true;
    bool WriteFileName = false;
  };
  TMultiExpFile* AddFile(const TFields& fields);

protected:
  TExperimentFile* MakeForRead(TTreeNode* node) override;
  void WriteRecord(TExperimentFile& file, TWriteFile& writer) override;
  void ReadRecord(TExperimentFile& file, TReadFile& reader) override;
};

// How many files each list holds; a read that fails later (a block file) takes the files
// it added, which come after these, out again.
struct TFileListMark {
  int Single = 0;
  int Multi = 0;
};
TFileListMark MarkFileLists(TExperiment& experiment);
void RemoveFilesAfter(TExperiment& experiment, const TFileListMark& mark);

// The experiment's two lists (always of these classes).
TSingleExpFileList& SingleFilesOf(TExperiment& experiment);
TMultiExpFileList& MultiFilesOf(TExperiment& experiment);

} // namespace vork
