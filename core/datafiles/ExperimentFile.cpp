/*
 * Writes experiment data files through a raw POSIX descriptor and implements the single and
 * numbered file kinds, their saved records and how their paths resolve. WriteLine opens the stream
 * only when it is needed, on CurrentPath. It empties the file on the first open of a run when
 * CreatesAfresh says so, and records that in FileCreated, which PrepareForRun and NextFile reset.
 * A multiple file moves FileNumber on from StartFileNumber through FindUnusedNumber or
 * AdvanceNumber. NextFile and CloseAfterRun close with fdatasync. Each Write/Read pair must keep
 * one field order.
 */
#include "datafiles/ExperimentFile.h"

#include "base/Errors.h"
#include "datafiles/ExperimentFileList.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentHost.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vork {

namespace {

// Ends each data line and the optional name line.
constexpr const char* kLineEnd = "\r\n";
// A user who keeps saying Yes is asked again after this many more numbers.
constexpr int kNumbersPerQuestion = 30;

// Only 0 or 1 is accepted. Any other byte raises EReadError with message, so a misaligned record
// is caught early.
bool ReadFlag(TReadFile& reader, const char* message) {
  const std::uint8_t flag = reader.ReadByte();
  if (flag > 1) throw EReadError(message);
  return flag == 1;
}

// The user answered No to going on with the search for an unused number.
class ESearchStopped : public EExperimentError {
public:
  using EExperimentError::EExperimentError;
};

constexpr const char* kMsgBadFile = "Error reading experiment file list";

// The error_code overload reports a failed stat as false instead of throwing.
bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::path(path), ec);
}

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(fs::path(path), ec);
}

// Text that is all whitespace gives an empty string. For example, " a b\r\n" gives "a b".
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

} // namespace

// --- TDataFileStream ----------------------------------------------------------------------

TDataFileStream::~TDataFileStream() { Close(false); }

// Any open descriptor is closed first. With O_APPEND, every write lands at the end even when
// another writer holds the file. An open interrupted by a signal is retried.
bool TDataFileStream::Open(const std::string& path, bool truncate) {
  Close(false);
  int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
  if (truncate) flags |= O_TRUNC;
  do {
    FFd = ::open(path.c_str(), flags, 0666);
  } while (FFd < 0 && errno == EINTR);
  return FFd >= 0;
}

// Partial writes are continued from where they stopped, and EINTR retries the same chunk. A write
// that takes zero bytes sets ENOSPC, so the caller's errno still explains the failure.
bool TDataFileStream::WriteAll(const std::string& bytes) {
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t done = ::write(FFd, at, left);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (done == 0) {
      errno = ENOSPC;
      return false;
    }
    at += done;
    left -= static_cast<std::size_t>(done);
  }
  return true;
}

// An fdatasync error's errno wins over a later close error's. The descriptor is marked closed even
// when both fail.
bool TDataFileStream::Close(bool sync) {
  if (FFd < 0) return true;
  bool ok = true;
  int saved = 0;
  if (sync && ::fdatasync(FFd) != 0) {
    ok = false;
    saved = errno;
  }
  // close() is not repeated after EINTR: on Linux the descriptor is gone either way.
  if (::close(FFd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  FFd = -1;
  if (!ok) errno = saved;
  return ok;
}

// --- TExperimentFile ----------------------------------------------------------------------

int TExperimentFile::Edit() { return Experiment().Owner().EditAttribute(*this); }

void TExperimentFile::RefreshName() { SetName(GetShortName()); }

void TExperimentFile::WriteLine(const std::string& text) {
  bool ok = true;
  if (!FStream.IsOpen()) {
    const std::string name = CurrentPath();
    bool created = false;
    // Only the first open in a run empties the file. Reopens after CloseBetweenWrites append, so
    // the run's earlier lines survive.
    if (CreatesAfresh() && !FileCreated) {
      ok = FStream.Open(name, true);
      created = ok;
      if (ok) FileCreated = true;
    } else {
      // Existence is checked before opening, because the open creates the file and would hide
      // whether it was new.
      const bool existed = Exists(name);
      ok = FStream.Open(name, false);
      created = ok && !existed;
    }
    // The name line goes only into a file this open created or emptied. Appending to an existing
    // file adds no name line.
    if (ok && created && WriteFileName) ok = FStream.WriteAll(name + kLineEnd);
  }
  if (ok) {
    // The line and its end go in one write: a line is never split between two.
    FLine.assign(text);
    FLine += kLineEnd;
    ok = FStream.WriteAll(FLine);
  }
  // Closing here does not wait for the disk. Only NextFile and CloseAfterRun sync.
  if (ok && CloseBetweenWrites) ok = FStream.Close(false);
  // The stream is closed so that the next WriteLine reopens the file instead of reusing a failed
  // descriptor.
  if (!ok) {
    FStream.Close(false);
    throw EExperimentError("Error Writing to file, " + CurrentPath() + "abort writing.");
  }
}

// With nothing open there is nothing to report. The message uses the errno that Close left.
std::string TExperimentFile::CloseStream(bool sync) {
  if (!FStream.IsOpen()) return {};
  if (FStream.Close(sync)) return {};
  return "Error closing the data file " + CurrentPath() + ": " + std::strerror(errno) +
         ". Its last lines may not be on the disk.";
}

std::string TExperimentFile::CloseAfterRun() { return CloseStream(true); }

// --- TSingleExpFile -----------------------------------------------------------------------

TSingleExpFile::~TSingleExpFile() {
  // Unregistering removes this file from the list's maps so they hold no pointer to it after
  // destruction.
  DetachUsers();
  if (PList) PList->UnregisterFile(*this);
}

std::string TSingleExpFile::GetShortName() const {
  const auto slash = PsFileName.find_last_of('/');
  return slash == std::string::npos ? PsFileName : PsFileName.substr(slash + 1);
}

std::string TSingleExpFile::CurrentPath() const { return ResolveDataPath(Experiment(), PsFileName); }

// A file that no command uses is skipped. Only the folder of the resolved path is checked, because
// the file itself may not exist yet.
bool TSingleExpFile::PrepareForRun() {
  if (!HasReferences()) return true;
  const std::string path = CurrentPath();
  const auto slash = path.find_last_of('/');
  if (slash != std::string::npos) {
    const std::string directory = path.substr(0, slash + 1);
    if (!IsDirectory(directory)) {
      Experiment().Owner().UI().Message("Directory " + directory + " does not exist.  Cannot run experiment.");
      return false;
    }
  }
  // Resets FileCreated so that an Overwrite file is emptied again by the run's first line.
  FileCreated = false;
  return true;
}

void TSingleExpFile::Write(TWriteFile& writer) {
  writer.WriteString(AttributeName);
  writer.WriteString(PsFileName);
  writer.WriteByte(Overwrite ? 1 : 0);
  writer.WriteByte(CloseBetweenWrites ? 1 : 0);
  writer.WriteByte(WriteFileName ? 1 : 0);
  WriteAttributeRecord(writer);
}

void TSingleExpFile::Read(TReadFile& reader) {
  AttributeName = reader.ReadString();
  PsFileName = reader.ReadString();
  Overwrite = ReadFlag(reader, kMsgBadFile);
  CloseBetweenWrites = ReadFlag(reader, kMsgBadFile);
  WriteFileName = ReadFlag(reader, kMsgBadFile);
  ReadAttributeRecord(reader);
}

// --- TMultiExpFile ------------------------------------------------------------------------

TMultiExpFile::~TMultiExpFile() {
  DetachUsers();
  if (PList) PList->UnregisterFile(*this);
}

// For example, BaseName "run" and Extension "dat" give "run_X.dat". In Directory "data" with
// FileNumber 4, the current name is "data/run_4.dat".
std::string TMultiExpFile::GetShortName() const { return BaseName + "_X." + Extension; }

std::string TMultiExpFile::GetLongName() const { return Directory + "/" + GetShortName(); }

std::string TMultiExpFile::GetCurrentFileName() const {
  return Directory + "/" + BaseName + "_" + std::to_string(FileNumber) + "." + Extension;
}

std::string TMultiExpFile::CurrentPath() const { return ResolveDataPath(Experiment(), GetCurrentFileName()); }

// The check comes before the increment, so FileNumber never overflows.
void TMultiExpFile::AdvanceNumber() {
  if (FileNumber == std::numeric_limits<std::int32_t>::max())
    throw EExperimentError("Cannot find a filename that has not been used: " + GetLongName() +
                           " has reached the largest file number, " + std::to_string(FileNumber) + ".");
  ++FileNumber;
}

// The first 30 advances pass silently. The 31st asks and resets the counter, and so on.
// AdvanceNumber's own EExperimentError passes through unchanged.
void TMultiExpFile::FindUnusedNumber() {
  int sinceQuestion = 0;
  while (Exists(CurrentPath())) {
    AdvanceNumber();
    if (++sinceQuestion <= kNumbersPerQuestion) continue;
    sinceQuestion = 0;
    // The worker never asks the user itself: the main thread asks while it waits.
    bool goOn = false;
    TExperimentHost& host = Experiment().Owner();
    // RunAndWait blocks this thread until the lambda has run, so goOn can be captured by
    // reference.
    host.MainThread().RunAndWait([&] { goOn = host.UI().YesNo(kTitleWarning, kMsgNoUnusedName); });
    if (!goOn) {
      // The number goes back to StartFileNumber before the throw, so a later run starts searching
      // from the same place.
      FileNumber = StartFileNumber;
      throw ESearchStopped("No file: no unused file name was found for " + GetLongName() +
                             " and the search was stopped.");
    }
  }
}

// A missing folder is reported but does not stop the numbers from being reset, so the file is left
// in its start state either way.
bool TMultiExpFile::PrepareForRun() {
  if (!HasReferences()) return true;
  bool ok = true;
  const std::string directory = ResolveDataPath(Experiment(), Directory);
  if (!IsDirectory(directory)) {
    Experiment().Owner().UI().Message("Directory " + Directory + " does not exist.  Cannot run experiment.");
    ok = false;
  }
  // Append and Overwrite start each run at StartFileNumber. Create New then searches on from
  // there.
  FileNumber = StartFileNumber;
  FileCreated = false;
  if (FileAction == faNEWFILE) {
    try {
      FindUnusedNumber();
    } catch (const ESearchStopped&) {
      // The user who stopped the search knows why the run does not start.
      ok = false;
    } catch (const EExperimentError& e) {
      Experiment().Owner().UI().Message(e.Message);
      ok = false;
    }
  }
  return ok;
}

// The close happens before the number moves, so a failed sync is reported against the file it
// happened to.
void TMultiExpFile::NextFile() {
  if (std::string failure = CloseStream(true); !failure.empty()) throw EExperimentError(failure);
  if (FileAction == faNEWFILE)
    FindUnusedNumber();
  else
    AdvanceNumber();
  // The next WriteLine empties the new numbered file unless the action is Append.
  FileCreated = false;
}

std::string TMultiExpFile::CloseAfterRun() {
  std::string failure = CloseStream(true);
  // The next run searches on from here: this file exists now, so it takes a higher number.
  if (FileAction == faNEWFILE) StartFileNumber = FileNumber;
  return failure;
}

void TMultiExpFile::Write(TWriteFile& writer) {
  writer.WriteString(AttributeName);
  writer.WriteString(Directory);
  writer.WriteString(BaseName);
  writer.WriteString(Extension);
  writer.WriteInt32(FileAction);
  writer.WriteInt32(StartFileNumber);
  writer.WriteByte(CloseBetweenWrites ? 1 : 0);
  writer.WriteByte(WriteFileName ? 1 : 0);
  WriteAttributeRecord(writer);
}

void TMultiExpFile::Read(TReadFile& reader) {
  AttributeName = reader.ReadString();
  Directory = reader.ReadString();
  BaseName = reader.ReadString();
  Extension = reader.ReadString();
  const std::int32_t action = reader.ReadInt32();
  // The action is checked against the enum's range before the cast, so no out-of-range TFileAction
  // is ever stored.
  if (action < faNEWFILE || action > faOVERWRITE) throw EReadError(kMsgBadFile);
  FileAction = static_cast<TFileAction>(action);
  StartFileNumber = reader.ReadInt32();
  // FileNumber starts at the saved start number until PrepareForRun resets it again.
  FileNumber = StartFileNumber;
  CloseBetweenWrites = ReadFlag(reader, kMsgBadFile);
  WriteFileName = ReadFlag(reader, kMsgBadFile);
  ReadAttributeRecord(reader);
}

// --- paths --------------------------------------------------------------------------------

std::string ResolveDataPath(const TExperiment& experiment, const std::string& path) {
  // Empty and absolute paths are returned unchanged. For example, with experiment file
  // "/lab/exp.vx", "data/../out.txt" becomes "/lab/out.txt".
  if (path.empty() || path.front() == '/') return path;
  std::error_code ec;
  fs::path base = experiment.ExperimentFileName.empty() ? fs::current_path(ec)
                                                        : fs::path(experiment.ExperimentFileName).parent_path();
  // A bare experiment file name has an empty parent path, so the working directory is used
  // instead.
  if (base.empty()) base = fs::current_path(ec);
  return (base / path).lexically_normal().string();
}

std::string DataFileKey(const TExperiment& experiment, const std::string& path) {
  const fs::path resolved(ResolveDataPath(experiment, Trimmed(path)));
  std::error_code ec;
  // Symbolic links and "." / ".." are followed as far as the path exists. If that fails, only the
  // lexical normal form is used.
  fs::path canonical = fs::weakly_canonical(resolved, ec);
  if (ec) canonical = resolved.lexically_normal();
  return canonical.string();
}

// For example, "  //a///b// " becomes "/a/b".
std::string NormaliseDirectory(const std::string& text) {
  const std::string trimmed = Trimmed(text);
  std::string out;
  for (char c : trimmed)
    if (c != '/' || out.empty() || out.back() != '/') out += c;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

} // namespace vork
