/*
 * Defines two data-file commands. Output To File writes one line per run to an experiment file: an
 * optional date and time stamp, then each listed variable formatted in the chosen notation and
 * decimals, all joined by the delimiter. Its variable references live in Pvarlist under FLock, and
 * the file is held through a TVariableExpFile reference. Create New File moves a multiple data
 * file on to its next file. Both save and load their settings in the same field order, check them
 * after a load in VerifyRead, and are copied to the clipboard as copies that name the same file
 * and variables.
 */
#include "scripts/OutputToFileScript.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "datafiles/ExperimentFile.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "variables/CopyVariableData.h"
#include "values/ValueArray.h"
#include "variables/Data.h"
#include "variables/VarListObject.h"
#include "variables/VariableData.h"
#include "variables/VariableExpFile.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace vork {

namespace {

inline constexpr const char* kMsgNoFile = "Experiment file in OutputToFileScript is not set...aborting read";
inline constexpr const char* kMsgNoVariable = "Variable missing in OutputToFileScript...aborting read";
inline constexpr const char* kMsgNewFileNoFile = "Experiment file in New File Script is not set...aborting read";

bool ReadFlag(TReadFile& reader, const char* message) {
  const std::uint8_t flag = reader.ReadByte();
  // Any byte other than 0 or 1 makes the file unreadable, so a damaged flag is never taken as
  // true.
  if (flag > 1) throw EReadError(message);
  return flag == 1;
}

// The stamp of a line: month/day/year and hour:minute:second:millisecond, without leading
// zeros, joined by the delimiter when both are asked for.
std::string StampText(bool date, bool time, const std::string& delimiter) {
  // No stamp gives an empty string, which MakeLine uses to leave out the stamp's delimiter.
  if (!date && !time) return {};
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The milliseconds come from the same instant as the seconds; for example, ...123456 ms since
  // the epoch gives 456.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  // localtime_r fills this local struct instead of the C library's shared static one.
  localtime_r(&seconds, &local);
  std::string text;
  // tm_mon counts from 0 and tm_year from 1900, hence the corrections; tm_mon 0 prints as month 1.
  if (date)
    text = std::to_string(local.tm_mon + 1) + "/" + std::to_string(local.tm_mday) + "/" +
           std::to_string(local.tm_year + 1900);
  if (time) {
    if (date) text += delimiter;
    text += std::to_string(local.tm_hour) + ":" + std::to_string(local.tm_min) + ":" + std::to_string(local.tm_sec) +
            ":" + std::to_string(millis);
  }
  return text;
}

bool IsEntireArray(TVariableData& ref) {
  auto* array = dynamic_cast<TVariableDataArray*>(&ref);
  // A single variable writes one field.
  if (!array) return false;
  const TVariableArrayIndex* index = array->ArrayIndexIfAny();
  // An array with no index, or with one that asks for the whole array, writes every element.
  return !index || index->PlotEntireArray();
}

} // namespace

// --- TOutputToFileScript ------------------------------------------------------------------

TOutputToFileScript::TOutputToFileScript(TTreeNode* node, TBlock* block) : TAttributeScript(node, block) {}

TOutputToFileScript::~TOutputToFileScript() {
  // Pvarlist is cleared under FLock, as at every other place it is used.
  std::lock_guard lock(FLock);
  Pvarlist.clear();
  Pvarexpfile.reset();
}

TExperimentFile* TOutputToFileScript::ExperimentFile() const {
  return Pvarexpfile ? static_cast<TExperimentFile*>(Pvarexpfile->GetAttribute()) : nullptr;
}

void TOutputToFileScript::SetFromDialog(TExperimentFile* file, const std::vector<const TVarListObject*>& entries,
                                        bool timeStamp, bool dateStamp, const std::string& delimiter,
                                        TNotationType notation, std::int32_t decimals) {
  VORK_ASSERT(file);
  {
    std::lock_guard lock(FLock);
    Pvarlist.clear();
    // Each dialog entry makes a fresh reference owned by this command, after the old references
    // are dropped.
    for (const TVarListObject* entry : entries) Pvarlist.push_back(entry->MakeReference(this));
  }
  NotationType = notation;
  DecimalPlaces = decimals;
  // The file reference is made once and then pointed at the chosen file on later edits.
  if (!Pvarexpfile) Pvarexpfile = std::make_unique<TVariableExpFile>(this);
  Pvarexpfile->SetAttribute(file);
  TimeStamp = timeStamp;
  DateStamp = dateStamp;
  Delimiter = delimiter;
  RefreshNodeText();
}

std::vector<TVariableData*> TOutputToFileScript::Variables() const {
  std::lock_guard lock(FLock);
  std::vector<TVariableData*> list;
  // The raw pointers are copied under the lock; they stay valid only while the list is unchanged.
  for (const auto& ref : Pvarlist) list.push_back(ref.get());
  return list;
}

std::string TOutputToFileScript::MakeLine() {
  // The stamp is built before the lock is taken, since it touches no list state.
  std::string line = StampText(DateStamp, TimeStamp, Delimiter);
  std::string fields;
  std::lock_guard lock(FLock);
  bool first = true;
  auto add = [&](const std::string& text) {
    // The delimiter goes before every field but the first: values 1 and 2 with delimiter "," give
    // "1,2".
    if (!first) fields += Delimiter;
    first = false;
    fields += text;
  };
  for (const auto& ref : Pvarlist) {
    if (IsEntireArray(*ref)) {
      const TValueArray& values = static_cast<TVariableDataArray&>(*ref).Array()->ValueArray();
      // An entire array contributes one field per element, so a 3-element array gives three
      // fields.
      for (std::int32_t i = 0; i < values.GetSize(); ++i) add(values.GetFormattedString(NotationType, DecimalPlaces, i));
    } else {
      add(ref->GetFormattedString(NotationType, DecimalPlaces));
    }
  }
  // With a stamp, one delimiter joins it to the fields: stamp S and fields "1,2" give "S,1,2".
  if (!line.empty()) line += Delimiter;
  return line + fields;
}

TScript* TOutputToFileScript::Execute() {
  if (AbCommentedOut) return Pnextscript;
  TExperimentFile* file = ExperimentFile();
  if (!file) throw EExperimentError("Output To File has no data file.");
  try {
    file->WriteLine(MakeLine());
  } catch (const EExperimentError&) {
    throw;
  } catch (const std::exception& e) {
    throw EExperimentError(e.what());
  }
  return Pnextscript;
}

TScript* TOutputToFileScript::ExecuteLogged(std::vector<std::string>& lines) {
  if (AbCommentedOut) return Pnextscript;
  TExperimentFile* file = ExperimentFile();
  if (!file) throw EExperimentError("Output To File has no data file.");
  std::string line;
  try {
    // The line is kept so the trace shows exactly what was written.
    line = MakeLine();
    file->WriteLine(line);
  } catch (const EExperimentError&) {
    throw;
  } catch (const std::exception& e) {
    throw EExperimentError(e.what());
  }
  // The trace line is added only after the write has succeeded.
  lines.push_back(line);
  return Pnextscript;
}

void TOutputToFileScript::WriteScript(TWriteFile& writer) {
  VORK_ASSERT(ExperimentFile());
  // The order is time flag, date flag, delimiter, notation, decimals, file reference, count, then
  // for each variable an array flag and its record; ReadScript follows the same order.
  writer.WriteByte(TimeStamp ? 1 : 0);
  writer.WriteByte(DateStamp ? 1 : 0);
  writer.WriteString(Delimiter);
  writer.WriteInt32(NotationType);
  writer.WriteInt32(DecimalPlaces);
  Pvarexpfile->Write(writer);
  {
    std::lock_guard lock(FLock);
    writer.WriteInt32(static_cast<std::int32_t>(Pvarlist.size()));
    for (const auto& ref : Pvarlist) {
      // The array flag lets the reader build the right kind of reference before it reads the
      // record.
      writer.WriteByte(ref->IsArray() ? 1 : 0);
      ref->Write(writer);
    }
  }
  TScript::WriteScript(writer);
}

void TOutputToFileScript::ReadScript(TReadFile& reader) {
  TimeStamp = ReadFlag(reader, kMsgNoFile);
  DateStamp = ReadFlag(reader, kMsgNoFile);
  Delimiter = reader.ReadString();
  const std::int32_t notation = reader.ReadInt32();
  // A notation outside the known range marks the file as damaged.
  if (notation < ntSTANDARD || notation > ntSCIENTIFIC) throw EReadError(kMsgNoFile);
  NotationType = static_cast<TNotationType>(notation);
  DecimalPlaces = reader.ReadInt32();
  // A fresh file reference replaces any earlier one; whether it found its file is checked in
  // VerifyRead.
  Pvarexpfile = std::make_unique<TVariableExpFile>(this);
  Pvarexpfile->Read(reader);
  const std::int32_t count = reader.ReadInt32();
  // A stored list of zero or a negative count of variables is refused.
  if (count < 1) throw EReadError(kMsgNoVariable);
  {
    std::lock_guard lock(FLock);
    Pvarlist.clear();
    // Each reference is made as its record is read, so a count no file can hold costs nothing.
    for (std::int32_t i = 0; i < count; ++i) {
      std::unique_ptr<TVariableData> ref;
      if (ReadFlag(reader, kMsgNoVariable))
        ref = std::make_unique<TVariableDataArray>(this);
      else
        ref = std::make_unique<TVariableDataSingle>(this);
      ref->Read(reader);
      Pvarlist.push_back(std::move(ref));
    }
  }
  TScript::ReadScript(reader);
}

void TOutputToFileScript::VerifyRead() {
  if (!ExperimentFile()) throw EReadError(kMsgNoFile);
  std::lock_guard lock(FLock);
  // A reference counts as missing when it is unbound, or when an array index recorded a pending id
  // (0 or more) but no index variable was found for it.
  const bool missing = Pvarlist.empty() || std::any_of(Pvarlist.begin(), Pvarlist.end(), [](const auto& ref) {
                         if (!ref->IsBound()) return true;
                         auto* array = dynamic_cast<TVariableDataArray*>(ref.get());
                         const TVariableArrayIndex* index = array ? array->ArrayIndexIfAny() : nullptr;
                         return index && index->PendingID >= 0 && !index->IndexVariable();
                       });
  if (missing) throw EReadError(kMsgNoVariable);
}

std::string TOutputToFileScript::GetText() {
  TExperimentFile* file = ExperimentFile();
  return "Output To File (" + (file ? file->GetShortName() : std::string()) + ")";
}

bool TOutputToFileScript::AttributeDeleted(TVariable* ref) {
  // Losing the data file always deletes the command.
  if (ref == Pvarexpfile.get()) return true;
  std::lock_guard lock(FLock);
  std::erase_if(Pvarlist, [ref](const auto& entry) {
    // Every reference to a variable that goes has let go of it already; this command is
    // asked once, with the first of them.
    if (entry.get() == ref || !entry->IsBound()) return true;
    // The index variable of an array entry going: the entry cannot be written any more.
    auto* array = dynamic_cast<TVariableDataArray*>(entry.get());
    return array && array->ArrayIndexIfAny() == ref;
  });
  // The command is deleted once no variable is left to write.
  return Pvarlist.empty();
}

// --- TCreateNewFileScript -----------------------------------------------------------------

TCreateNewFileScript::TCreateNewFileScript(TTreeNode* node, TBlock* block) : TAttributeScript(node, block) {}
TCreateNewFileScript::~TCreateNewFileScript() { PvefExperimentFile.reset(); }

TMultiExpFile* TCreateNewFileScript::ExperimentFile() const {
  // dynamic_cast gives null when the bound file is not a multiple data file, and the checks then
  // fail just as if no file were set.
  return PvefExperimentFile ? dynamic_cast<TMultiExpFile*>(PvefExperimentFile->GetAttribute()) : nullptr;
}

void TCreateNewFileScript::SetExperimentFile(TMultiExpFile* file) {
  // A null file is ignored and the current one is kept.
  if (!file) return;
  if (!PvefExperimentFile) PvefExperimentFile = std::make_unique<TVariableExpFile>(this);
  PvefExperimentFile->SetAttribute(file);
  RefreshNodeText();
}

TScript* TCreateNewFileScript::Execute() {
  if (AbCommentedOut) return Pnextscript;
  TMultiExpFile* file = ExperimentFile();
  if (!file) throw EExperimentError("Create New File has no multiple data file.");
  // NextFile moves the multiple file on; ExecuteLogged reports the name of the file that is now
  // current.
  file->NextFile();
  return Pnextscript;
}

TScript* TCreateNewFileScript::ExecuteLogged(std::vector<std::string>& lines) {
  if (AbCommentedOut) return Pnextscript;
  // Execute throws when there is no file, so ExperimentFile() below is never null when it is
  // reached.
  Execute();
  lines.push_back("Creating new file " + ExperimentFile()->GetCurrentFileName());
  return Pnextscript;
}

void TCreateNewFileScript::WriteScript(TWriteFile& writer) {
  VORK_ASSERT(ExperimentFile());
  // Only the file reference is stored before the common record.
  PvefExperimentFile->Write(writer);
  TScript::WriteScript(writer);
}

void TCreateNewFileScript::ReadScript(TReadFile& reader) {
  PvefExperimentFile = std::make_unique<TVariableExpFile>(this);
  PvefExperimentFile->Read(reader);
  TScript::ReadScript(reader);
}

void TCreateNewFileScript::VerifyRead() {
  if (!ExperimentFile()) throw EReadError(kMsgNewFileNoFile);
}

std::string TCreateNewFileScript::GetText() {
  TMultiExpFile* file = ExperimentFile();
  return "Create New File(" + (file ? file->GetShortName() : std::string()) + ")";
}

void TOutputToFileScript::SetUp(TCopyScript& copy) {
  auto& from = dynamic_cast<TCopyOutputToFile&>(copy);
  VORK_ASSERT(from.Pexpfile.Attribute);
  {
    std::lock_guard lock(FLock);
    Pvarlist.clear();
    // Fresh references are made from the copy's variables, and each of them must still be usable.
    for (const auto& variable : from.Pvarlist) {
      VORK_ASSERT(variable->IsUsable());
      Pvarlist.push_back(variable->MakeReference(this));
    }
  }
  NotationType = from.NotationType;
  DecimalPlaces = from.DecimalPlaces;
  if (!Pvarexpfile) Pvarexpfile = std::make_unique<TVariableExpFile>(this);
  Pvarexpfile->SetAttribute(from.Pexpfile.Attribute);
  TimeStamp = from.TimeStamp;
  DateStamp = from.DateStamp;
  Delimiter = from.Delimiter;
  RefreshNodeText();
}

std::unique_ptr<TCopyScript> TOutputToFileScript::MakeCopyScript() {
  VORK_ASSERT(ExperimentFile());
  auto copy = std::make_unique<TCopyOutputToFile>(Pblock);
  copy->TimeStamp = TimeStamp;
  copy->DateStamp = DateStamp;
  copy->Delimiter = Delimiter;
  copy->NotationType = NotationType;
  copy->DecimalPlaces = DecimalPlaces;
  // Variables() takes FLock itself, so the copies are made from a snapshot without holding the
  // lock here.
  for (TVariableData* variable : Variables()) copy->Pvarlist.push_back(variable->MakeCopyData(copy.get()));
  copy->Pexpfile.Attribute = ExperimentFile();
  return copy;
}

TCopyOutputToFile::TCopyOutputToFile(TBlock* block) : TBlockCopyScript(block, true) {}

TCopyOutputToFile::~TCopyOutputToFile() { Disable(); }

void TCopyOutputToFile::Disable() {
  Pexpfile.Release(*this);
  // The list is emptied after each variable copy is disabled, so a later Disable has no variables
  // to disable again.
  for (auto& variable : Pvarlist) variable->Disable();
  Pvarlist.clear();
  TBlockCopyScript::Disable();
}

void TCopyOutputToFile::Enable() {
  // Registers the file reference and every variable copy, then marks the copy usable.
  Pexpfile.Register(*this);
  for (auto& variable : Pvarlist) variable->Enable();
  Disabled = false;
}

void TCreateNewFileScript::SetUp(TCopyScript& copy) {
  auto& from = dynamic_cast<TCopyCreateNewFile&>(copy);
  VORK_ASSERT(from.Pexpfile.Attribute);
  // The copy's file is cast back to a multiple data file, since MakeCopyScript stored the one this
  // command uses.
  SetExperimentFile(static_cast<TMultiExpFile*>(from.Pexpfile.Attribute));
}

std::unique_ptr<TCopyScript> TCreateNewFileScript::MakeCopyScript() {
  VORK_ASSERT(ExperimentFile());
  auto copy = std::make_unique<TCopyCreateNewFile>(Pblock);
  copy->Pexpfile.Attribute = ExperimentFile();
  return copy;
}

} // namespace vork
