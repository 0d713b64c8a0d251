/*
 * Implements the Read File command. ReadWholeFile loads the whole data file through a POSIX
 * descriptor, and StoreValues splits that text into the bound array, with Execute and
 * ExecuteLogged chaining the two. SetReadFile, SetUp and ReadScript fill the fields (file, array
 * and optional count references, two delimiters, two options) that WriteScript, MakeCopyScript and
 * GetText read back. SetUpForRun must run before execution, because it forces blank splitting for
 * integer or float arrays. TCopyReadFile carries the clipboard copy, whose variable copies are
 * enabled and disabled along with it.
 */
#include "scripts/ReadFileScript.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "datafiles/ExperimentFile.h"
#include "response/ResponseText.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "variables/CopyVariableData.h"
#include "values/ValueArray.h"
#include "variables/Data.h"
#include "variables/VariableData.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace vork {

namespace {

// Files of this version or older keep neither option; both are then set.
constexpr int kVersionNoReadFileOptions = 4;
// Both ReadFlag and VerifyRead raise this one message: for a flag byte other than 0 or 1, and for
// a missing or unbound array or count reference.
inline constexpr const char* kMsgNoArray = "Variable not defined for read file command...aborting read";

// A byte of 0 gives false and 1 gives true; any other value stops the load rather than letting the
// following fields be read at a shifted position.
bool ReadFlag(TReadFile& reader) {
  const std::uint8_t flag = reader.ReadByte();
  if (flag > 1) throw EReadError(kMsgNoArray);
  return flag == 1;
}

// Closes the descriptor whatever happens while the file is read.
class TFd {
public:
  // A negative descriptor from a failed open is accepted, and the destructor then skips the close.
  explicit TFd(int fd) : FFd(fd) {}
  // Copying is deleted so that the descriptor is closed exactly once.
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() {
    if (FFd >= 0) ::close(FFd);
  }
  int Get() const { return FFd; }

private:
  int FFd;
};

} // namespace

TReadFileScript::TReadFileScript(TTreeNode* node, TBlock* block) : TAttributeScript(node, block) {}

TReadFileScript::~TReadFileScript() {
  PCountVariable.reset();
  PReadVariable.reset();
}

// Note the parameter order, delimiter2 before delimiter1, which SetUp follows. Existing reference
// objects are reused and only rebound. A null count drops the count reference, so GetText then
// shows SCN and WriteScript writes a 0 flag.
void TReadFileScript::SetReadFile(const std::string& file, TDataArray* array, bool wsDelimiter, bool doCleanString,
                                  const std::string& delimiter2, const std::string& delimiter1, TDataSingle* count) {
  AFileToRead = file;
  Delimiter1 = delimiter1;
  Delimiter2 = delimiter2;
  if (!PReadVariable) PReadVariable = std::make_unique<TVariableDataArray>(this);
  PReadVariable->SetData(array);
  if (count) {
    if (!PCountVariable) PCountVariable = std::make_unique<TVariableDataSingle>(this);
    PCountVariable->SetData(count);
  } else {
    PCountVariable.reset();
  }
  WSDelimiter = wsDelimiter;
  DoCleanString = doCleanString;
  RefreshNodeText();
}

// An absent reference reports eatNOTDEFINED, so it counts as not numeric.
bool TReadFileScript::ArrayIsNumeric() const {
  const TExpAttType type = PReadVariable ? PReadVariable->GetDataType() : eatNOTDEFINED;
  return type == eatINTEGER || type == eatFLOAT;
}

std::string TReadFileScript::ReadWholeFile() const {
  const std::string path = ResolveDataPath(Experiment(), AFileToRead);
  std::error_code ec;
  // With an error_code, exists does not throw; a status error yields false and is reported as a
  // missing file.
  if (!std::filesystem::exists(std::filesystem::path(path), ec))
    throw EExperimentError("Aborting...file " + AFileToRead + " does not exist.");
  const std::string cannotOpen = "Aborting...Cannot open file " + AFileToRead + ".";
  TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) throw EExperimentError(cannotOpen);
  std::string bytes;
  // Reads until read returns 0. For example, a 150000-byte file arrives as 65536, 65536, 18928 and
  // then 0.
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0) {
      // A signal interruption is retried; any other failure reuses the cannot-open message.
      if (errno == EINTR) continue;
      throw EExperimentError(cannotOpen);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

// The array must be bound. SplitValues gets the array's data type and size, and its callback
// writes each value string at its index. The returned count also goes to the count variable as
// text.
std::int32_t TReadFileScript::StoreValues(std::string_view text) {
  VORK_ASSERT(PReadVariable && PReadVariable->IsBound());
  TValueArray& values = PReadVariable->Array()->ValueArray();
  const TValueSeparators separators(WSDelimiter, {Delimiter1, Delimiter2});
  const std::int32_t stored =
      SplitValues(text, separators, values.GetDataType(), DoCleanString, values.GetSize(),
                  [&values](const std::string& value, std::int32_t i) { values.SetAsString(value, i); });
  if (PCountVariable) PCountVariable->SetAsString(std::to_string(stored));
  return stored;
}

TScript* TReadFileScript::Execute() {
  if (AbCommentedOut) return Pnextscript;
  const std::string bytes = ReadWholeFile();
  StoreValues(bytes);
  return Pnextscript;
}

// The file is read before any line is logged. For example, 10 values in a 20-element array log
// "Number of values read/array size: 10/20".
TScript* TReadFileScript::ExecuteLogged(std::vector<std::string>& lines) {
  if (AbCommentedOut) {
    lines.push_back(CommentedOutTrace());
    return Pnextscript;
  }
  const std::string bytes = ReadWholeFile();
  lines.push_back(PCountVariable ? "Storing data count in " + PCountVariable->GetName() + "."
                                 : std::string("Not storing data count."));
  const std::int32_t stored = StoreValues(bytes);
  lines.push_back("Number of values read/array size: " + std::to_string(stored) + "/" +
                  std::to_string(PReadVariable->Array()->ValueArray().GetSize()));
  return Pnextscript;
}

bool TReadFileScript::SetUpForRun() {
  // The forced value stays in the field, so a later WriteScript saves it.
  if (ArrayIsNumeric()) WSDelimiter = true;
  return TScript::SetUpForRun();
}

void TReadFileScript::WriteScript(TWriteFile& writer) {
  VORK_ASSERT(PReadVariable && PReadVariable->IsBound());
  PReadVariable->Write(writer);
  writer.WriteByte(PCountVariable ? 1 : 0);
  if (PCountVariable) PCountVariable->Write(writer);
  writer.WriteString(AFileToRead);
  // Each delimiter is preceded by a flag byte and written only when non-empty, so an empty
  // delimiter reads back as empty.
  writer.WriteByte(Delimiter1.empty() ? 0 : 1);
  if (!Delimiter1.empty()) writer.WriteString(Delimiter1);
  writer.WriteByte(Delimiter2.empty() ? 0 : 1);
  if (!Delimiter2.empty()) writer.WriteString(Delimiter2);
  writer.WriteByte(DoCleanString ? 1 : 0);
  writer.WriteByte(WSDelimiter ? 1 : 0);
  TScript::WriteScript(writer);
}

void TReadFileScript::ReadScript(TReadFile& reader) {
  PReadVariable = std::make_unique<TVariableDataArray>(this);
  PReadVariable->Read(reader);
  PCountVariable.reset();
  if (ReadFlag(reader)) {
    PCountVariable = std::make_unique<TVariableDataSingle>(this);
    PCountVariable->Read(reader);
  }
  AFileToRead = reader.ReadString();
  Delimiter1 = ReadFlag(reader) ? reader.ReadString() : std::string();
  Delimiter2 = ReadFlag(reader) ? reader.ReadString() : std::string();
  // A version 4 record ends its own fields after Delimiter2, so both options become true. Version
  // 5 reads two more flag bytes.
  if (reader.Version <= kVersionNoReadFileOptions) {
    DoCleanString = true;
    WSDelimiter = true;
  } else {
    DoCleanString = ReadFlag(reader);
    WSDelimiter = ReadFlag(reader);
  }
  TScript::ReadScript(reader);
}

void TReadFileScript::VerifyRead() {
  if (!PReadVariable || !PReadVariable->IsBound()) throw EReadError(kMsgNoArray);
  if (PCountVariable && !PCountVariable->IsBound()) throw EReadError(kMsgNoArray);
}

std::string TReadFileScript::GetText() {
  // Only the name after the last slash is shown. For example, "dir/sp.txt" into array A with no
  // count gives "Read sp.txt into A SCN".
  if (AFileToRead.empty()) return "Read Nothing";
  const auto slash = AFileToRead.find_last_of('/');
  std::string text = "Read " + (slash == std::string::npos ? AFileToRead : AFileToRead.substr(slash + 1)) + " into " +
                     (PReadVariable && PReadVariable->IsBound() ? PReadVariable->Array()->Name : std::string("nothing"));
  if (PCountVariable && PCountVariable->IsBound())
    text += " SC(" + PCountVariable->Single()->Name + ")";
  else
    text += " SCN";
  return text;
}

TData* TReadFileScript::GetResultData() { return PReadVariable ? PReadVariable->GetData() : nullptr; }
TData* TReadFileScript::GetSecondResultData() { return PCountVariable ? PCountVariable->GetData() : nullptr; }

bool TReadFileScript::CanAcceptType(TVariable* ref, TExpAttType type) {
  // Only the count reference is restricted to integers; the array accepts any type.
  if (PCountVariable && ref == PCountVariable.get()) return type == eatINTEGER;
  return true;
}

bool TReadFileScript::TypeChanged(TVariable* ref) {
  // True only when the count reference's current type is no longer integer.
  if (PCountVariable && ref == PCountVariable.get()) return !CanAcceptType(ref, PCountVariable->GetDataType());
  return false;
}

void TReadFileScript::SetUp(TCopyScript& copy) {
  // Throws std::bad_cast if the copy is not a TCopyReadFile.
  auto& from = dynamic_cast<TCopyReadFile&>(copy);
  VORK_ASSERT(from.AArrayCopy && from.AArrayCopy->IsUsable());
  TDataSingle* count = nullptr;
  if (from.ACountCopy) {
    VORK_ASSERT(from.ACountCopy->IsUsable());
    count = static_cast<TDataSingle*>(from.ACountCopy->Data);
  }
  SetReadFile(from.AFileToRead, static_cast<TDataArray*>(from.AArrayCopy->Data), from.WSDelimiter,
              from.DoCleanString, from.Delimiter2, from.Delimiter1, count);
}

std::unique_ptr<TCopyScript> TReadFileScript::MakeCopyScript() {
  VORK_ASSERT(PReadVariable);
  auto copy = std::make_unique<TCopyReadFile>(Pblock);
  copy->AArrayCopy = PReadVariable->MakeCopyData(copy.get());
  if (PCountVariable) copy->ACountCopy = PCountVariable->MakeCopyData(copy.get());
  copy->AFileToRead = AFileToRead;
  copy->Delimiter1 = Delimiter1;
  copy->Delimiter2 = Delimiter2;
  copy->DoCleanString = DoCleanString;
  copy->WSDelimiter = WSDelimiter;
  return copy;
}

TCopyReadFile::TCopyReadFile(TBlock* block) : TBlockCopyScript(block, true) {}

// Disabling here also disables the array and count copies before they are destroyed.
TCopyReadFile::~TCopyReadFile() { Disable(); }

void TCopyReadFile::Disable() {
  if (AArrayCopy) AArrayCopy->Disable();
  if (ACountCopy) ACountCopy->Disable();
  TBlockCopyScript::Disable();
}

// Re-enables both variable copies, then clears the flag directly.
void TCopyReadFile::Enable() {
  if (AArrayCopy) AArrayCopy->Enable();
  if (ACountCopy) ACountCopy->Enable();
  Disabled = false;
}

} // namespace vork
