#pragma once
// The stored text form of an expression: pieces as the parser normalised them (numbers,
// operators, parentheses, lower-case function names) and, for each variable, a piece that
// carries the variable's reference, so that the text always shows the variables' current
// names. This is the text a Calculate command shows and offers for editing.

#include "base/ObjectPool.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TCopyScript;
class TCopyVariableData;
class TMathTokenOpVar;
class TReadFile;
class TScript;
class TVariableData;
class TWriteFile;

// The clipboard form of the text: pieces with reference copies in place of references.
struct TMathExpressionCopy {
  TMathExpressionCopy();
  TMathExpressionCopy(const TMathExpressionCopy&) = delete;
  TMathExpressionCopy& operator=(const TMathExpressionCopy&) = delete;
  ~TMathExpressionCopy();
  struct TPiece {
    std::string Text;
    std::unique_ptr<TCopyVariableData> Variable;
  };
  std::vector<TPiece> Pieces;
};

class TMathExpression {
public:
  VORK_POOLED
  struct TPiece {
    std::string Text;
    std::unique_ptr<TVariableData> Variable; // for variable pieces; owned for the command
  };

  explicit TMathExpression(TScript* owner);
  TMathExpression(const TMathExpression&) = delete;
  TMathExpression& operator=(const TMathExpression&) = delete;
  ~TMathExpression();

  void AddPiece(std::string text);
  // A variable piece with a new reference for the owner.
  void AddVariable(const TMathTokenOpVar& token);
  // Takes other's pieces in place of its own.
  void TakePieces(TMathExpression& other);

  // The pieces joined, each variable piece refreshed from its reference first.
  std::string GetText();
  // The same with each variable replaced by its current value (the run trace).
  std::string GetTextWithValues() const;

  // Record: Int32 count; per piece String text, Byte is-variable [Byte is-array, reference].
  // A block-mode writer also lists every reference written.
  void Write(TWriteFile& writer) const;
  // Replaces the pieces from reader (references wait for their variables' records).
  void Read(TReadFile& reader);

  // After loading: every variable piece must name a variable (and an element); EReadError
  // with message otherwise.
  void CheckAfterLoad(const std::string& message) const;

  // Reference copies belong to copyscript.
  std::unique_ptr<TMathExpressionCopy> MakeCopy(TCopyScript* copyscript) const;
  void SetUpFromCopy(const TMathExpressionCopy& copy);

  TScript* Owner() const { return Powner; }
  const std::vector<TPiece>& Pieces() const { return AStringList; }

private:
  std::vector<TPiece> AStringList;
  TScript* Powner;
};

} // namespace vork
