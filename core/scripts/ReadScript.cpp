#include "scripts/ReadScript.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "communication/Communication.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/ReadResponse.h"
#include "experiment/Listing.h"
#include "tree/TreeNode.h"
#include "response/ReadData.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "variables/CopyVariableData.h"
#include "values/NumberText.h"
#include "variables/Data.h"
#include "variables/VariableData.h"

#include <algorithm>

namespace vork {

namespace {

// Files of this version and later carry the D-to-E and whitespace options.
constexpr int kVersionReadOptions = 5;

// A 488.2 definite-length block: "#", one digit n (1..9), n digits of length, the data.
constexpr int kBlockDigitsMax = 9;
// Bytes of a block longer than the read asked for are taken off the channel in pieces of
// this size and dropped, so that they do not answer the next read.
constexpr int kDrainPiece = 4096;

int ReadTerminator(const TReadData& data) {
  if (data.IsBinary()) return kBinaryRead;
  if (data.AReadTerm2 > 0) return data.AReadTerm2;
  return std::max(data.AReadTerm1, 0);
}

} // namespace

TReadScript::TReadScript(TTreeNode* node, TBlock* block) : TDeviceAttributeScript(node, block) {}

TReadScript::~TReadScript() = default;

// ---------------------------------------------------------------------------------------
// Running

bool TReadScript::SetUpForRun() {
  if (!TScript::SetUpForRun()) return false;
  if (AbCommentedOut) return true;
  if (!Device || !Device->Communication()) throw EExperimentError(kMsgReadDeviceNotDefined);
  CheckUsable();
  Preaddata->AReadTerm1 = Device->CoreDevice().ReadTerm1;
  Preaddata->AReadTerm2 = Device->CoreDevice().ReadTerm2;
  Preaddata->CreateMechanics(DoCleanString);
  // Numbers are never separated by a blank inside themselves: a numeric array always splits
  // at blanks. The change stays with the command.
  if (Pvariable->IsArray() && Pvariable->GetDataType() != eatSTRING) WSDelimiter = true;
  if (auto* array = dynamic_cast<TReadDataArray*>(Preaddata.get())) array->WSDelimiter = WSDelimiter;
  return true;
}

void TReadScript::CheckUsable() const {
  // A recipe from a file or a clipboard nobody checked must not reach the conversions.
  if (!Pvariable || !Pvariable->IsBound() || !Preaddata || Preaddata->IsArray() != Pvariable->IsArray() ||
      !Preaddata->CheckRecipe())
    throw EExperimentError(kMsgReadVariableNotDefined);
  if (Preadcountvar && !Preadcountvar->IsBound()) throw EExperimentError(kMsgReadVariableNotDefined);
}

TScript* TReadScript::Execute() { return DoExecute(nullptr); }

TScript* TReadScript::ExecuteLogged(std::vector<std::string>& lines) {
  if (AbCommentedOut) {
    lines.push_back(CommentedOutTrace());
    return Pnextscript;
  }
  return DoExecute(&lines);
}

TScript* TReadScript::DoExecute(std::vector<std::string>* log) {
  if (AbCommentedOut) return Pnextscript;
  VORK_ASSERT(Pvariable && Preaddata && Device && Device->Communication());
  // The count is taken once: the conversion uses the same n as the buffer, even when the
  // count variable is also the byte-count variable stored below.
  const std::int32_t n = Preaddata->GetNumberPointsToRead();
  const std::int32_t m = Pvariable->GetSize();
  if (n > m)
    throw EExperimentError("The number of points to read " + Int32ToText(n) + " exceeds the size of the variable " +
                           Pvariable->GetData()->Name + " size " + Int32ToText(m));
  if (log) log->push_back("Reading from " + Device->CoreDevice().DeviceName);
  int terminator = ReadTerminator(*Preaddata);
  // The traced read of a binary answer passes "no terminator", as the debugger always did.
  if (log && terminator == kBinaryRead) terminator = kNoTerminator;
  const std::int32_t count = Preaddata->CheckedByteCount(n);

  std::string data;
  int bytesRead = 0;
  const bool timedOut = ReadReply(count, terminator, data, bytesRead, log);
  if (Preadcountvar)
    Preadcountvar->SetAsString(Int32ToText(bytesRead));
  else if (timedOut)
    throw EExperimentError("Read error: Number of bytes to read " + Int32ToText(count) + " Number of bytes read " +
                           Int32ToText(bytesRead));
  if (bytesRead <= 0) return Pnextscript;
  try {
    Preaddata->ConvertResponse(*Pvariable, n, data);
  } catch (const EExperimentError& e) {
    throw EExperimentError("Bytes read: " + Int32ToText(bytesRead) + " " + Pvariable->GetData()->Name +
                           " read error: " + e.Message);
  }
  return Pnextscript;
}

bool TReadScript::ReadReply(std::int32_t count, int terminator, std::string& data, int& bytesRead,
                            std::vector<std::string>* log) {
  TCommunication& channel = *Device->Communication();
  auto read = [&](std::string& into, int want, int term, int& got) {
    got = 0;
    return log ? channel.ReadLogged(into, want, term, got, *log) : channel.Read(into, want, term, got);
  };
  if (!Preaddata->IsBinary() || !Preaddata->ABlockHeader) {
    const bool timedOut = read(data, count, terminator, bytesRead);
    bytesRead = std::clamp<int>(bytesRead, 0, static_cast<int>(data.size()));
    data.resize(static_cast<std::size_t>(bytesRead));
    return timedOut;
  }

  // A block header first: "#" and the digit that says how many length digits follow. Read
  // piece by piece, exactly, so that no channel waits for bytes that are not coming.
  bytesRead = 0;
  std::string head;
  int got = 0;
  if (read(head, 2, terminator, got)) {
    bytesRead = got;
    data = head.substr(0, static_cast<std::size_t>(std::max(got, 0)));
    return true;
  }
  bytesRead += got;
  const int digits = head.size() == 2 && head[0] == '#' ? head[1] - '0' : -1;
  std::string length;
  if (digits >= 1 && digits <= kBlockDigitsMax) {
    if (read(length, digits, terminator, got)) {
      bytesRead += got;
      data.clear();
      return true;
    }
    bytesRead += got;
  }
  const bool wellFormed = digits >= 1 && digits <= kBlockDigitsMax && static_cast<int>(length.size()) == digits &&
                          std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!wellFormed) {
    // Not a block after all: what came is data, and the rest of the count follows.
    data = head + length;
    std::string rest;
    const int want = count - static_cast<int>(data.size());
    bool timedOut = false;
    if (want > 0) {
      timedOut = read(rest, want, terminator, got);
      bytesRead += got;
      data += rest.substr(0, static_cast<std::size_t>(std::max(got, 0)));
    }
    if (static_cast<std::int32_t>(data.size()) > count) data.resize(static_cast<std::size_t>(count));
    return timedOut;
  }
  const std::int64_t declared = std::stoll(length);
  const int want = static_cast<int>(std::min<std::int64_t>(declared, count));
  bool timedOut = false;
  data.clear();
  if (want > 0) {
    timedOut = read(data, want, terminator, got);
    bytesRead += got;
    data.resize(static_cast<std::size_t>(std::clamp(got, 0, want)));
  }
  if (timedOut) return true;
  // A block longer than asked for: the rest is dropped in bounded pieces.
  std::int64_t left = declared - want;
  std::string piece;
  while (left > 0) {
    const int take = static_cast<int>(std::min<std::int64_t>(left, kDrainPiece));
    if (read(piece, take, terminator, got) || got <= 0) return false;
    bytesRead += got;
    left -= got;
  }
  // The block is followed by the device's read terminator, which must not answer the next
  // read. A device that does not send it costs one time-out here and nothing else.
  const int term = std::max(Preaddata->AReadTerm2 > 0 ? Preaddata->AReadTerm2 : Preaddata->AReadTerm1, 0);
  if (term > 0 && !read(piece, 1, term, got)) bytesRead += got;
  return false;
}

// ---------------------------------------------------------------------------------------
// Records

void TReadScript::WriteScript(TWriteFile& writer) {
  VORK_ASSERT(Pvariable && Preaddata);
  writer.WriteByte(Pvariable->IsArray() ? 1 : 0);
  // Every reference lists itself in a block-mode writer.
  Pvariable->Write(writer);
  writer.WriteByte(Preadcountvar ? 1 : 0);
  if (Preadcountvar) Preadcountvar->Write(writer);
  Preaddata->Write(writer);
  writer.WriteByte(DoCleanString ? 1 : 0);
  writer.WriteByte(WSDelimiter ? 1 : 0);
  TScript::WriteScript(writer);
}

void TReadScript::ReadScript(TReadFile& reader) {
  const std::uint8_t isArray = reader.ReadByte();
  if (isArray > 1) throw EReadError(kMsgReadVariableNotDefined);
  std::unique_ptr<TVariableData> variable;
  std::unique_ptr<TReadData> data;
  if (isArray) {
    variable = std::make_unique<TVariableDataArray>(this);
    data = std::make_unique<TReadDataArray>(this);
  } else {
    variable = std::make_unique<TVariableDataSingle>(this);
    data = std::make_unique<TReadDataSingle>(this);
  }
  // The references wait on the reader's variable list for their variables' records.
  variable->Read(reader);
  const std::uint8_t hasCount = reader.ReadByte();
  if (hasCount > 1) throw EReadError(kMsgReadVariableNotDefined);
  std::unique_ptr<TVariableDataSingle> countVariable;
  if (hasCount) {
    countVariable = std::make_unique<TVariableDataSingle>(this);
    countVariable->Read(reader);
  }
  // Refuses a recipe no run could use (bytes per value, read type, delimiter, count).
  data->Read(reader);
  bool clean = true, whitespace = true;
  if (reader.Version >= kVersionReadOptions) {
    clean = reader.ReadByte() != 0;
    whitespace = reader.ReadByte() != 0;
  }
  TScript::ReadScript(reader);
  Pvariable = std::move(variable);
  Preadcountvar = std::move(countVariable);
  Preaddata = std::move(data);
  DoCleanString = clean;
  WSDelimiter = whitespace;
}

void TReadScript::VerifyRead() {
  if (!Pvariable || !Pvariable->IsBound()) throw EReadError(kMsgReadVariableNotDefined);
  if (!Device) throw EReadError(kMsgReadDeviceNotDefined);
}

// ---------------------------------------------------------------------------------------
// Texts and variables

void TReadScript::AddListing(TListing& listing) {
  TScript::AddListing(listing);
  if (Preaddata)
    listing.AddLine(std::string(static_cast<std::size_t>(AExpNode->Level()) + 1, '\t') + Preaddata->GetDescription());
}

std::string TReadScript::GetText() {
  std::string text;
  if (Device) text = Device->CoreDevice().DeviceName + ": ";
  if (Preaddata) text += Preaddata->GetReadTypeText();
  if (Pvariable && Pvariable->IsBound())
    text += "(" + Pvariable->GetData()->Name + (Preaddata ? Preaddata->GetCountText() : std::string()) + ")";
  return text;
}

bool TReadScript::CanDropAt(TBlock* block, TTreeNode* node) {
  return block != nullptr && node != nullptr && block == Pblock && TScript::CanDropAt(block, node);
}

TData* TReadScript::GetResultData() { return Pvariable ? Pvariable->GetData() : nullptr; }

TData* TReadScript::GetSecondResultData() { return Preadcountvar ? Preadcountvar->GetData() : nullptr; }

bool TReadScript::CanAcceptType(TVariable* ref, TExpAttType type) {
  if (ref != nullptr && ref == Pvariable.get()) return true;
  return type == eatINTEGER;
}

bool TReadScript::TypeChanged(TVariable* ref) {
  const auto* data = dynamic_cast<const TVariableData*>(ref);
  return data && !CanAcceptType(ref, data->GetDataType());
}

bool TReadScript::WritesVariable(TVariable* ref) { return ref != nullptr && ref == Pvariable.get(); }

TReadData& TReadScript::GetReadData() {
  VORK_ASSERT(Pvariable && Pvariable->IsBound());
  if (!Preaddata) {
    if (Pvariable->IsArray())
      Preaddata = std::make_unique<TReadDataArray>(this);
    else
      Preaddata = std::make_unique<TReadDataSingle>(this);
  }
  return *Preaddata;
}

void TReadScript::SetRead(TDevice* device, TData* variable, const TReadResponse& response, bool doCleanString,
                          bool wsDelimiter) {
  VORK_ASSERT(variable);
  if (Pvariable && Pvariable->IsArray() != variable->IsArray()) {
    Pvariable.reset();
    Preaddata.reset();
  }
  if (Preaddata && Preaddata->IsArray() != variable->IsArray()) Preaddata.reset();
  if (!Pvariable)
    Pvariable = MakeVariableReference(this, variable);
  else
    Pvariable->SetData(variable);
  if (response.AStoreByteCount && response.ADataStoreByteCount) {
    if (!Preadcountvar) Preadcountvar = std::make_unique<TVariableDataSingle>(this);
    Preadcountvar->SetData(response.ADataStoreByteCount);
  } else {
    Preadcountvar.reset();
  }
  GetReadData().SetFromResponse(response);
  DoCleanString = doCleanString;
  WSDelimiter = wsDelimiter;
  SetDevice(device);
  RefreshNodeText();
}

void TReadScript::GetResponse(TReadResponse& response) {
  if (Pvariable && Pvariable->IsArray())
    response.SetArrayDefaults(Pvariable->GetSize());
  else
    response.SetSingleDefaults();
  if (Pvariable && Pvariable->IsBound()) response.AValueType = static_cast<std::uint8_t>(Pvariable->GetDataType());
  if (Preadcountvar && Preadcountvar->IsBound()) response.SetDataStoreByteCount(Preadcountvar->Single());
  if (Preaddata) Preaddata->FillResponse(response);
  if (Pvariable && Pvariable->IsArray() && response.AVariableNumPoints) response.AArraySize = Pvariable->GetSize();
}

void TReadScript::SetUp(TCopyScript& copy) {
  auto& from = dynamic_cast<TCopyRead&>(copy);
  VORK_ASSERT(from.ACopyVariable && from.ACopyVariable->IsUsable());
  SetRead(from.ADevice.Device, from.ACopyVariable->Data, from.Response(), from.DoCleanString, from.WSDelimiter);
}

std::unique_ptr<TCopyScript> TReadScript::MakeCopyScript() {
  VORK_ASSERT(Pvariable);
  auto copy = std::make_unique<TCopyRead>(Pblock);
  copy->ADevice.Device = Device;
  copy->ACopyVariable = Pvariable->MakeCopyData(copy.get());
  TReadResponse response;
  GetResponse(response);
  if (response.ADataStoreByteCount)
    copy->PReadBytesVar = std::make_unique<TCopyVariableData>(copy.get(), response.ADataStoreByteCount, nullptr, -1);
  if (response.ADataNumPoints)
    copy->PReadPointsVar = std::make_unique<TCopyVariableData>(copy.get(), response.ADataNumPoints, nullptr, -1);
  copy->TakeResponse(response);
  copy->DoCleanString = DoCleanString;
  copy->WSDelimiter = WSDelimiter;
  return copy;
}

// ---------------------------------------------------------------------------------------

TCopyRead::TCopyRead(TBlock* block) : TBlockCopyScript(block, true) {}

TCopyRead::~TCopyRead() { Disable(); }

void TCopyRead::TakeResponse(const TReadResponse& response) {
  FCopied = response;
  // The copy's variables stand for these links; the description keeps none of its own.
  FCopied.ADataStoreByteCount = nullptr;
  FCopied.ADataNumPoints = nullptr;
  AResponse.reset();
}

const TReadResponse& TCopyRead::Response() {
  if (!AResponse) {
    AResponse = std::make_unique<TReadResponse>(FCopied);
    if (!PReadBytesVar) AResponse->AStoreByteCount = 0;
  }
  if (!AResponse->ADataStoreByteCount && PReadBytesVar && PReadBytesVar->IsUsable())
    AResponse->SetDataStoreByteCount(static_cast<TDataSingle*>(PReadBytesVar->Data));
  if (!AResponse->ADataNumPoints && PReadPointsVar && PReadPointsVar->IsUsable())
    AResponse->SetDataNumPoints(static_cast<TDataSingle*>(PReadPointsVar->Data));
  return *AResponse;
}

void TCopyRead::Disable() {
  ADevice.Release(*this);
  for (TCopyVariableData* v : {ACopyVariable.get(), PReadBytesVar.get(), PReadPointsVar.get()})
    if (v) v->Disable();
  // The response's links may name the items going away.
  AResponse.reset();
  TBlockCopyScript::Disable();
}

void TCopyRead::Enable() {
  ADevice.Register(*this);
  for (TCopyVariableData* v : {ACopyVariable.get(), PReadBytesVar.get(), PReadPointsVar.get()})
    if (v) v->Enable();
  Disabled = false;
}

} // namespace vork
