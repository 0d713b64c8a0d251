/*
 * Keeps an expression's text as pieces, where a variable piece owns a reference made for the
 * owning script, and serves that text as refreshed names (GetText), as current values
 * (GetTextWithValues) and as a file record (Write and Read). MakeCopy and SetUpFromCopy carry the
 * pieces through the clipboard, swapping references for reference copies and back.
 */
#include "expressions/MathExpression.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "expressions/MathToken.h"
#include "expressions/VORKMath.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "variables/CopyVariableData.h"
#include "variables/VariableData.h"

namespace vork {

TMathExpressionCopy::TMathExpressionCopy() = default;
TMathExpressionCopy::~TMathExpressionCopy() = default;

TMathExpression::TMathExpression(TScript* owner) : Powner(owner) {}
TMathExpression::~TMathExpression() = default;

void TMathExpression::AddPiece(std::string text) { AStringList.push_back({std::move(text), nullptr}); }

void TMathExpression::AddVariable(const TMathTokenOpVar& token) {
  // The piece's text starts as the reference's display name; GetText refreshes it later.
  auto reference = MakeMathReference(Powner, token);
  std::string text = reference->GetDisplayName();
  AStringList.push_back({std::move(text), std::move(reference)});
}

void TMathExpression::TakePieces(TMathExpression& other) {
  // Both must share an owner, since every reference in the pieces was made for it; other is left
  // empty.
  VORK_ASSERT(other.Powner == Powner);
  AStringList = std::move(other.AStringList);
  other.AStringList.clear();
}

// Writes each refreshed name back into its piece, so a later Write or MakeCopy stores it: pieces
// "x" and " + 1" read "y + 1" once x is renamed y.
std::string TMathExpression::GetText() {
  std::string text;
  for (TPiece& piece : AStringList) {
    if (piece.Variable) piece.Text = piece.Variable->GetDisplayName();
    text += piece.Text;
  }
  return text;
}

// Const, so the stored texts are left as they are.
std::string TMathExpression::GetTextWithValues() const {
  std::string text;
  for (const TPiece& piece : AStringList) {
    if (!piece.Variable) {
      text += piece.Text;
      continue;
    }
    // An element outside its array has no value to show: the trace shows the reference as
    // written (a commented-out command must not fail the run over it; a live one reports
    // the index when it evaluates).
    try {
      text += piece.Variable->GetAsString();
    } catch (const EExperimentError&) {
      text += piece.Variable->GetDisplayName();
    }
  }
  return text;
}

void TMathExpression::Write(TWriteFile& writer) const {
  writer.WriteInt32(static_cast<std::int32_t>(AStringList.size()));
  for (const TPiece& piece : AStringList) {
    writer.WriteString(piece.Text);
    writer.WriteByte(piece.Variable ? 1 : 0);
    if (piece.Variable) {
      // The array flag tells Read which reference class to construct.
      writer.WriteByte(piece.Variable->IsArray() ? 1 : 0);
      // A block-mode writer lists the reference itself (the references note themselves).
      piece.Variable->Write(writer);
    }
  }
}

void TMathExpression::Read(TReadFile& reader) {
  AStringList.clear();
  const std::int32_t count = reader.ReadInt32();
  // A piece takes at least five bytes (an empty text and the flag).
  if (count < 0 || static_cast<std::size_t>(count) > reader.Remaining() / 5)
    throw EReadError("Bad expression text count");
  // Filled apart and assigned only at the end, so a throw part-way leaves the expression empty, as
  // cleared above, rather than half read.
  std::vector<TPiece> pieces;
  pieces.reserve(static_cast<std::size_t>(count));
  for (std::int32_t k = 0; k < count; ++k) {
    TPiece piece;
    piece.Text = reader.ReadString();
    const std::uint8_t isVariable = reader.ReadByte();
    // Any flag byte other than 0 or 1 marks a broken record.
    if (isVariable > 1) throw EReadError("Bad expression text piece");
    if (isVariable) {
      const std::uint8_t isArray = reader.ReadByte();
      if (isArray > 1) throw EReadError("Bad expression text piece");
      if (isArray)
        piece.Variable = std::make_unique<TVariableDataArray>(Powner);
      else
        piece.Variable = std::make_unique<TVariableDataSingle>(Powner);
      piece.Variable->Read(reader);
    }
    pieces.push_back(std::move(piece));
  }
  AStringList = std::move(pieces);
}

void TMathExpression::CheckAfterLoad(const std::string& message) const {
  // Stops at the first variable piece whose reference selects no value.
  for (const TPiece& piece : AStringList)
    if (piece.Variable && !ReferenceSelectsValue(*piece.Variable)) throw EReadError(message);
}

std::unique_ptr<TMathExpressionCopy> TMathExpression::MakeCopy(TCopyScript* copyscript) const {
  auto copy = std::make_unique<TMathExpressionCopy>();
  for (const TPiece& piece : AStringList)
    copy->Pieces.push_back({piece.Text, piece.Variable ? piece.Variable->MakeCopyData(copyscript) : nullptr});
  return copy;
}

void TMathExpression::SetUpFromCopy(const TMathExpressionCopy& copy) {
  // Replaces all pieces; each reference copy makes a new reference for this owner, and a null
  // result fails the assert, so every reference copy must still be able to make one.
  AStringList.clear();
  for (const auto& piece : copy.Pieces) {
    TPiece made{piece.Text, nullptr};
    if (piece.Variable) {
      made.Variable = piece.Variable->MakeReference(Powner);
      VORK_ASSERT(made.Variable);
    }
    AStringList.push_back(std::move(made));
  }
}

} // namespace vork
