/*
 * A Concatenate joins its pieces into text and stores it into a string variable or one string
 * array element. TConcatenateString holds the ordered pieces: it builds them from a parsed
 * template or a copy, reads and writes them, and gives their template text. TConcatenateScript
 * owns one, made on first use by String(), alongside the result reference, the number format and
 * the flags. TCopyConcatenate carries all of these and disables and enables their copied
 * references together.
 */
#include "scripts/ConcatenateScript.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "expressions/VORKMath.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "variables/CopyVariableData.h"
#include "variables/Data.h"
#include "variables/VariableData.h"

namespace vork {

std::string TConcatenateString::GetValue() {
  std::string value;
  // The pieces are joined in order without separators, and no pieces give an empty string.
  if (Pieces)
    for (auto& piece : *Pieces) value += piece->GetValue();
  return value;
}

void TConcatenateString::VerifyRead() {
  if (Pieces)
    for (auto& piece : *Pieces) piece->VerifyRead();
}

void TConcatenateString::SetFromParsed(const TParseList* list) {
  if (!list) {
    Pieces.reset();
    return;
  }
  std::vector<std::unique_ptr<TConcatenatePiece>> pieces;
  // Each parsed entry becomes a piece owned by the same command.
  for (const auto& parsed : *list) pieces.push_back(parsed->MakePiece(Powner));
  Pieces = std::move(pieces);
}

void TConcatenateString::MakeCopies(TCopyConcatenate& copy) {
  if (Pieces)
    for (auto& piece : *Pieces) copy.Pieces.push_back(piece->MakeCopy(&copy));
}

void TConcatenateString::SetFromCopy(const TCopyConcatenate& copy) {
  std::vector<std::unique_ptr<TConcatenatePiece>> pieces;
  for (const TCopyPiece& from : copy.Pieces) {
    if (from.IsVariable) {
      // Copied variable pieces are rebuilt as references bound to this command, and literal pieces
      // keep their text.
      VORK_ASSERT(from.Variable && from.Variable->IsUsable());
      pieces.push_back(std::make_unique<TVariablePiece>(Powner, from.Variable->MakeReference(Powner)));
    } else {
      pieces.push_back(std::make_unique<TStringPiece>(Powner, from.Text));
    }
  }
  Pieces = std::move(pieces);
}

void TConcatenateString::Write(TWriteFile& writer) {
  // No pieces and an empty list both write a count of 0, which Read turns back into no pieces.
  if (!Pieces) {
    writer.WriteInt32(0);
    return;
  }
  writer.WriteInt32(static_cast<std::int32_t>(Pieces->size()));
  for (auto& piece : *Pieces) {
    // Each piece is preceded by its kind, 1 for a variable piece and 0 for text, matching Read.
    writer.WriteInt32(piece->IsVariable() ? 1 : 0);
    piece->Write(writer);
  }
}

void TConcatenateString::Read(TReadFile& reader) {
  // For example, with 40 bytes left at most 5 pieces can follow, and a negative count is refused
  // as well.
  const std::int32_t count = reader.ReadInt32();
  // Every piece takes at least eight bytes; a count the rest of the file cannot hold is a
  // broken record, refused before anything is made for it.
  if (count < 0 || static_cast<std::uint64_t>(count) > reader.Remaining() / 8)
    throw EReadError(kMsgConcatenateNotDefined);
  if (count == 0) {
    Pieces.reset();
    return;
  }
  // Pieces are built in a local list and assigned only at the end, so a read error leaves the old
  // pieces in place.
  std::vector<std::unique_ptr<TConcatenatePiece>> pieces;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t kind = reader.ReadInt32();
    std::unique_ptr<TConcatenatePiece> piece;
    if (kind == 1)
      piece = std::make_unique<TVariablePiece>(Powner);
    else if (kind == 0)
      piece = std::make_unique<TStringPiece>(Powner, std::string());
    else
      throw EReadError(kMsgConcatenateNotDefined);
    piece->Read(reader);
    pieces.push_back(std::move(piece));
  }
  Pieces = std::move(pieces);
}

std::string TConcatenateString::GetDisplayText() {
  // An empty template is shown as two double quotes.
  if (!HasPieces()) return "\"\"";
  std::string text;
  for (auto& piece : *Pieces) text += piece->GetDisplayText();
  return text;
}

// ---------------------------------------------------------------------------------------

TConcatenateScript::TConcatenateScript(TTreeNode* node, TBlock* block) : TAttributeScript(node, block) {}

TConcatenateScript::~TConcatenateScript() = default;

TConcatenateString& TConcatenateScript::String() {
  // Made on first use, so String() always returns an object; GetValue and GetDisplayText below
  // avoid creating one.
  if (!PcsString) PcsString = std::make_unique<TConcatenateString>(this);
  return *PcsString;
}

std::string TConcatenateScript::GetValue() { return PcsString ? PcsString->GetValue() : std::string(); }

std::string TConcatenateScript::GetDisplayText() { return PcsString ? PcsString->GetDisplayText() : "\"\""; }

TScript* TConcatenateScript::Execute() {
  if (AbCommentedOut) return Pnextscript;
  Pvariable->SetAsString(GetValue());
  return Pnextscript;
}

TScript* TConcatenateScript::ExecuteLogged(std::vector<std::string>& lines) {
  if (AbCommentedOut) {
    lines.push_back("Comment:(" + GetText() + ")");
    return Pnextscript;
  }
  // The value is built once, so the traced text is exactly what was stored.
  const std::string value = GetValue();
  Pvariable->SetAsString(value);
  lines.push_back("Concatenating " + GetDisplayText());
  lines.push_back(value);
  return Pnextscript;
}

void TConcatenateScript::WriteScript(TWriteFile& writer) {
  VORK_ASSERT(Pvariable);
  // ReadScript mirrors this order: common record, pieces, trim byte, checking byte, notation,
  // decimals, array byte, then the result reference.
  TScript::WriteScript(writer);
  String().Write(writer);
  writer.WriteByte(TrimResult ? 1 : 0);
  writer.WriteByte(DisableVariableChecking ? 1 : 0);
  writer.WriteInt32(ANotation);
  writer.WriteInt32(ADecimals);
  writer.WriteByte(Pvariable->IsArray() ? 1 : 0);
  // The reference lists itself in a block-mode writer.
  Pvariable->Write(writer);
}

void TConcatenateScript::ReadScript(TReadFile& reader) {
  TScript::ReadScript(reader);
  auto pieces = std::make_unique<TConcatenateString>(this);
  pieces->Read(reader);
  // These are read into locals, and the command's own fields change only after the reference
  // record has been read. A read error therefore leaves them as they were.
  const std::uint8_t trim = reader.ReadByte();
  const std::uint8_t disable = reader.ReadByte();
  // Only the low byte of the notation counts.
  const auto notation = static_cast<std::uint8_t>(reader.ReadInt32() & 0xff);
  const std::int32_t decimals = reader.ReadInt32();
  const std::uint8_t isArray = reader.ReadByte();
  // The notation must be no greater than ntSCIENTIFIC, and the array byte must be 0 or 1.
  if (notation > ntSCIENTIFIC || isArray > 1) throw EReadError(kMsgConcatenateNotDefined);
  std::unique_ptr<TVariableData> result;
  if (isArray)
    result = std::make_unique<TVariableDataArray>(this);
  else
    result = std::make_unique<TVariableDataSingle>(this);
  // The reference waits on the reader's variable list for its variable's record.
  result->Read(reader);
  PcsString = std::move(pieces);
  // Flags are kept as bytes in the file; any non-zero byte is set.
  TrimResult = trim != 0;
  DisableVariableChecking = disable != 0;
  ANotation = static_cast<TNotationType>(notation);
  ADecimals = decimals;
  Pvariable = std::move(result);
}

bool TConcatenateScript::CanDropAt(TBlock* block, TTreeNode* node) {
  // Restricted to the command's own block, on top of the base rule.
  return block != nullptr && block == Pblock && TScript::CanDropAt(block, node);
}

void TConcatenateScript::VerifyRead() {
  // The text goes into one variable or one element, and only into text.
  if (!Pvariable || !ReferenceSelectsValue(*Pvariable) || Pvariable->GetDataType() != eatSTRING)
    throw EReadError(kMsgConcatenateNotDefined);
  // After that, every variable piece must select a value.
  if (PcsString) PcsString->VerifyRead();
}

std::string TConcatenateScript::GetText() {
  std::string text = "Concatenate(";
  // The target appears only once the reference is bound, as in "Concatenate(msg={count} trials)".
  if (Pvariable && Pvariable->IsBound()) text += Pvariable->GetDisplayName() + "=";
  return text + GetDisplayText() + ")";
}

TData* TConcatenateScript::GetResultData() { return Pvariable ? Pvariable->GetData() : nullptr; }

bool TConcatenateScript::TypeChanged(TVariable* ref) {
  const auto* data = dynamic_cast<const TVariableData*>(ref);
  // The command needs a string target, so a reference whose type is no longer string reports a
  // change.
  return data && data->GetDataType() != eatSTRING;
}

// Only the result reference is written; variable pieces are only read.
bool TConcatenateScript::WritesVariable(TVariable* ref) { return ref != nullptr && ref == Pvariable.get(); }

void TConcatenateScript::SetConcatenate(const TParseList* list, TData* variable, TNotationType notation,
                                        std::int32_t decimals, bool disableChecking, bool trim) {
  VORK_ASSERT(variable && variable->DataType == eatSTRING);
  String().SetFromParsed(list);
  // A reference of the other kind (single versus array) is replaced by a new one. A reference of
  // the same kind is kept as the same object and rebound with SetData.
  if (Pvariable && Pvariable->IsArray() != variable->IsArray()) Pvariable.reset();
  if (!Pvariable)
    Pvariable = MakeVariableReference(this, variable);
  else
    Pvariable->SetData(variable);
  ANotation = notation;
  ADecimals = decimals;
  DisableVariableChecking = disableChecking;
  TrimResult = trim;
  RefreshNodeText();
}

void TConcatenateScript::SetUp(TCopyScript& copy) {
  auto& from = dynamic_cast<TCopyConcatenate&>(copy);
  VORK_ASSERT(from.Pcopyvariable && from.Pcopyvariable->IsUsable());
  String().SetFromCopy(from);
  // Unlike SetConcatenate, this always makes a new result reference, from the copy.
  Pvariable = from.Pcopyvariable->MakeReference(this);
  TrimResult = from.TrimResult;
  DisableVariableChecking = from.DisableVariableChecking;
  ANotation = from.ANotation;
  ADecimals = from.ADecimals;
  RefreshNodeText();
}

std::unique_ptr<TCopyScript> TConcatenateScript::MakeCopyScript() {
  VORK_ASSERT(Pvariable);
  auto copy = std::make_unique<TCopyConcatenate>(Pblock);
  copy->TrimResult = TrimResult;
  copy->DisableVariableChecking = DisableVariableChecking;
  copy->ANotation = ANotation;
  copy->ADecimals = ADecimals;
  copy->Pcopyvariable = Pvariable->MakeCopyData(copy.get());
  // Pieces are copied after the result reference, and each variable piece's reference is made
  // against the same copy.
  String().MakeCopies(*copy);
  return copy;
}

// ---------------------------------------------------------------------------------------

TCopyConcatenate::TCopyConcatenate(TBlock* block) : TBlockCopyScript(block, true) {}

// The destructor runs Disable too, so every copied reference is disabled before the copy goes.
TCopyConcatenate::~TCopyConcatenate() { Disable(); }

void TCopyConcatenate::Disable() {
  if (Pcopyvariable) Pcopyvariable->Disable();
  // Variable pieces hold copied references of their own, so they are disabled along with the
  // result reference.
  for (TCopyPiece& piece : Pieces)
    if (piece.Variable) piece.Variable->Disable();
  TBlockCopyScript::Disable();
}

void TCopyConcatenate::Enable() {
  // Mirrors Disable: the result reference and each piece's reference are enabled again.
  if (Pcopyvariable) Pcopyvariable->Enable();
  for (TCopyPiece& piece : Pieces)
    if (piece.Variable) piece.Variable->Enable();
  Disabled = false;
}

} // namespace vork
