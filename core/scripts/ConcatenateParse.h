#pragma once
// Turning a Concatenate template into pieces: the template is split into literal runs and
// "{...}" placeholders, each placeholder is looked up among the experiment's variables
// ("{name}", "{array[3]}", "{array[i]}" with i an integer single variable), and the result
// becomes the command's pieces. This happens once, when the dialog is confirmed.

#include "base/Object.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vork {

class TConcatenatePiece;
class TConcatenateScript;
class TData;
class TDataSingle;
class TExperiment;

// A placeholder that names no usable variable; the text is the complete message.
class EConcatenateParseError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TParseString : public TObject {
public:
  // Starts a piece with the character that opens it.
  explicit TParseString(char first);

  std::string Text;              // the piece, from its opening character on
  char Closing;                  // '}' for a placeholder, '{' for literal text
  bool Nested = false;           // a '{' was met inside the placeholder
  bool Complete = false;         // a placeholder that reached its closing brace
  TData* PdData = nullptr;       // the variable the placeholder names
  TDataSingle* PdDataIndex = nullptr; // the integer single variable used as index
  std::int32_t PiDataIndex = -1; // the constant index, -1 when none

  bool IsVariable() const { return Closing == '}'; }
  // Looks the placeholder up in experiment; with showErrors a placeholder that names no
  // usable variable raises EConcatenateParseError. Literal text is left alone.
  void Resolve(TExperiment& experiment, bool showErrors);
  // A TStringPiece with the whole text when nothing was found (an unresolved placeholder
  // keeps its braces), otherwise a TVariablePiece for the variable or element.
  std::unique_ptr<TConcatenatePiece> MakePiece(TConcatenateScript* owner) const;
};

using TParseList = std::vector<std::unique_ptr<TParseString>>;

// Splits text into literal runs (a '}' there is an ordinary character) and placeholders
// from '{' to its closing '}', allowing one inner pair of braces: "{a{b}c}" is one.
TParseList SplitTemplate(const std::string& text);
// Resolves every placeholder (raising the first error when showErrors).
void ResolveAll(TParseList& list, TExperiment& experiment, bool showErrors);
// With checking off: an unresolved piece absorbs the unresolved pieces after it, so that
// neighbouring literal texts form one piece.
void MergeUnresolved(TParseList& list);

// The three steps of the dialog's OK: split, resolve (errors raised when checkVariables),
// and with checking off merge the unresolved neighbours.
TParseList ParseTemplate(const std::string& text, TExperiment& experiment, bool checkVariables);

} // namespace vork
