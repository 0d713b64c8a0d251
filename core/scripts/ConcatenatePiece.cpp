/*
 * Implements the two piece kinds of a Concatenate text. A literal piece gives back its text, and a
 * variable piece gives its reference's current value, formatted with the owning command's notation
 * and decimals. Each kind makes its own clipboard form and reads and writes its own record.
 */
#include "scripts/ConcatenatePiece.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "expressions/VORKMath.h"
#include "scripts/ConcatenateScript.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "variables/CopyVariableData.h"
#include "variables/VariableData.h"

namespace vork {

TCopyPiece TStringPiece::MakeCopy(TCopyScript*) {
  TCopyPiece copy;
  // IsVariable keeps its false default, which marks a literal copy.
  copy.Text = Text;
  return copy;
}

void TStringPiece::Read(TReadFile& reader) { reader.ReadString(Text); }

void TStringPiece::Write(TWriteFile& writer) { writer.WriteString(Text); }

// ---------------------------------------------------------------------------------------

TVariablePiece::TVariablePiece(TConcatenateScript* owner) : TConcatenatePiece(owner) {}

TVariablePiece::TVariablePiece(TConcatenateScript* owner, std::unique_ptr<TVariableData> variable)
    : TConcatenatePiece(owner), Pvariable(std::move(variable)) {}

TVariablePiece::~TVariablePiece() = default;

std::string TVariablePiece::GetValue() {
  if (!Pvariable) return {};
  // Notation and decimals are read from the owner at each call, so changing them on the command
  // affects every variable piece.
  return Pvariable->GetFormattedString(PsOwner->ANotation, PsOwner->ADecimals);
}

void TVariablePiece::VerifyRead() {
  // A piece reads one value: a single variable, or one element of an array.
  if (!Pvariable || !ReferenceSelectsValue(*Pvariable)) throw EReadError(kMsgConcatenateNotDefined);
}

TCopyPiece TVariablePiece::MakeCopy(TCopyScript* copy) {
  TCopyPiece piece;
  piece.IsVariable = true;
  if (Pvariable) piece.Variable = Pvariable->MakeCopyData(copy);
  return piece;
}

void TVariablePiece::Read(TReadFile& reader) {
  const std::uint8_t isArray = reader.ReadByte();
  // Only 0 and 1 are valid kind bytes; any other value is a broken record.
  if (isArray > 1) throw EReadError(kMsgConcatenateNotDefined);
  if (isArray)
    Pvariable = std::make_unique<TVariableDataArray>(PsOwner);
  else
    Pvariable = std::make_unique<TVariableDataSingle>(PsOwner);
  // The reference waits on the reader's variable list for its variable's record.
  Pvariable->Read(reader);
}

void TVariablePiece::Write(TWriteFile& writer) {
  VORK_ASSERT(Pvariable);
  // Same order Read expects: the kind byte, then the reference record.
  writer.WriteByte(Pvariable->IsArray() ? 1 : 0);
  Pvariable->Write(writer);
}

std::string TVariablePiece::GetDisplayText() {
  if (!Pvariable) return {};
  return "{" + Pvariable->GetDisplayName() + "}";
}

} // namespace vork
