#pragma once
// The experiment's data files: text files that Output To File writes one line at a time. A
// single file is one named file; a multiple file is a numbered family (Base_0.dat,
// Base_1.dat, ...) in one folder that Create New File moves on to its next number.
//
// A data file is the record of a measurement that may run for days, so every line reaches
// the kernel before the command returns: one write(2) per line on a descriptor opened for
// appending, never a user-space buffer. A killed program loses at most the line it was
// writing. Closing (between writes, at the next file, after the run) checks for errors and,
// at the next file and after the run, waits for the data to reach the disk (fdatasync).

#include "experiment/ExpAttribute.h"

#include <cstdint>
#include <string>

namespace vork {

class TExperimentFileList;

// The descriptor of the file being written: opened for appending, closed once.
class TDataFileStream {
public:
  TDataFileStream() = default;
  TDataFileStream(const TDataFileStream&) = delete;
  TDataFileStream& operator=(const TDataFileStream&) = delete;
  ~TDataFileStream();

  bool IsOpen() const { return FFd >= 0; }
  // Opens path for appending (truncate: emptied first); false with errno set on failure.
  bool Open(const std::string& path, bool truncate);
  // Writes all of bytes, at once when the kernel takes them (a regular file always does
  // unless the disk is full); false with errno set on failure.
  bool WriteAll(const std::string& bytes);
  // Closes, after fdatasync when sync; false when either failed. Closed afterwards anyway.
  bool Close(bool sync);

private:
  int FFd = -1;
};

class TExperimentFile : public TExpAttribute {
public:
  TExperimentFile(TTreeNode* node, TExperiment& experiment) : TExpAttribute(node, experiment) {}

  bool CloseBetweenWrites = true;
  bool WriteFileName = false;

  // Appends text and CR LF to the current file; the first line of a file created now is
  // its full name when WriteFileName is set. Raises EExperimentError "Error Writing to
  // file, " + name + "abort writing." (after closing the stream) on any failure.
  void WriteLine(const std::string& text);
  // The run has ended: closes the file, waiting until its data is on the disk. A failure
  // there is returned as the user's message (empty when all went well).
  virtual std::string CloseAfterRun();
  // Main thread, before the run: false refuses it (the reason has been shown).
  virtual bool PrepareForRun() = 0;
  // The full name as the user gave it, and the name without its folder.
  virtual std::string GetLongName() const = 0;
  virtual std::string GetShortName() const = 0;
  // The file the next line goes to, resolved against the experiment's folder when relative.
  virtual std::string CurrentPath() const = 0;

  int Edit() override;
  // The node and the attribute name follow the short name; the commands' texts too.
  void RefreshName();
  // Whether a stream is open (editing needs it closed).
  bool IsOpen() const { return FStream.IsOpen(); }
  TExperimentFileList* PList = nullptr;
  bool FileCreated = false;

protected:
  // Whether a file that does not exist yet, or one not yet created in this run, is emptied.
  virtual bool CreatesAfresh() const = 0;
  // Closes the stream; when it fails, the message that says so (empty otherwise).
  std::string CloseStream(bool sync);
  TDataFileStream FStream;

private:
  std::string FLine; // the line being written, kept to spare an allocation per line
};

class TSingleExpFile : public TExperimentFile {
public:
  TSingleExpFile(TTreeNode* node, TExperiment& experiment) : TExperimentFile(node, experiment) {}
  ~TSingleExpFile() override;

  std::string PsFileName;
  bool Overwrite = true;

  TAttributeType AttributeType() const override { return SINGLEEXPFILE; }
  bool PrepareForRun() override;
  std::string GetLongName() const override { return PsFileName; }
  std::string GetShortName() const override;
  std::string CurrentPath() const override;

  // The record: String name, String path, Byte overwrite, Byte close, Byte write name,
  // attribute reference record.
  void Write(TWriteFile& writer);
  void Read(TReadFile& reader);

protected:
  bool CreatesAfresh() const override { return Overwrite; }
};

// What a multiple file does when its numbered file exists already.
enum TFileAction : std::int32_t { faNEWFILE = 0, faAPPEND = 1, faOVERWRITE = 2 };

class TMultiExpFile : public TExperimentFile {
public:
  TMultiExpFile(TTreeNode* node, TExperiment& experiment) : TExperimentFile(node, experiment) {}
  ~TMultiExpFile() override;

  std::string Directory;
  std::string BaseName;
  std::string Extension;
  TFileAction FileAction = faNEWFILE;
  std::int32_t StartFileNumber = 0;
  std::int32_t FileNumber = 0;

  TAttributeType AttributeType() const override { return MULTIEXPFILE; }
  bool PrepareForRun() override;
  std::string CloseAfterRun() override;
  // Directory + "/" + short name.
  std::string GetLongName() const override;
  // BaseName + "_X." + Extension.
  std::string GetShortName() const override;
  std::string CurrentPath() const override;
  // Directory + "/" + BaseName + "_" + FileNumber + "." + Extension.
  std::string GetCurrentFileName() const;

  // Worker thread (Create New File): closes the current file, waiting for its data to be
  // on the disk, and moves on to the next number. Raises EExperimentError saying why when
  // closing fails, the user gives up looking for an unused number, or numbers run out.
  void NextFile();

  // The record: String name, String directory, String base, String extension, Int32
  // action, Int32 start number, Byte close, Byte write name, attribute reference record.
  void Write(TWriteFile& writer);
  void Read(TReadFile& reader);

protected:
  bool CreatesAfresh() const override { return FileAction != faAPPEND; }

private:
  // Moves FileNumber on while the current file exists, asking every 31 numbers whether to
  // go on (through the main thread). Raises EExperimentError when the user says No (the
  // number goes back to the start) or the numbers run out.
  void FindUnusedNumber();
  // FileNumber + 1, or EExperimentError at the largest number.
  void AdvanceNumber();
};

// "/" joined paths: a relative path is taken from the experiment file's folder (from the
// working directory while the experiment has no file yet).
std::string ResolveDataPath(const TExperiment& experiment, const std::string& path);
// The key under which a data file is unique: the resolved path made canonical (symbolic
// links and "." / ".." followed as far as the path exists). Case counts, as on the disk.
std::string DataFileKey(const TExperiment& experiment, const std::string& path);
// Trims; reduces runs of "/" to one and drops trailing ones (a lone "/" stays).
std::string NormaliseDirectory(const std::string& text);

inline constexpr const char* kMsgNoUnusedName = "Cannot find a filename that has not been used. Continue looking?";

} // namespace vork
