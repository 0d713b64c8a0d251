#pragma once
// The pieces of a Concatenate command's text: literal text, and variables whose current
// value (numbers in the command's format) is put in their place at run time. The command
// keeps and runs the pieces; the template typed in the dialog is parsed once into them.

#include "base/Object.h"

#include <memory>
#include <string>

namespace vork {

class TConcatenateScript;
class TCopyScript;
class TCopyVariableData;
class TReadFile;
class TVariableData;
class TWriteFile;

// The clipboard form of a piece: the text of a literal piece, or the copied reference of a
// variable piece.
struct TCopyPiece {
  bool IsVariable = false;
  std::string Text;
  std::unique_ptr<TCopyVariableData> Variable;
};

class TConcatenatePiece : public TObject {
public:
  explicit TConcatenatePiece(TConcatenateScript* owner) : PsOwner(owner) {}

  TConcatenateScript* PsOwner;

  // The text this piece contributes now.
  virtual std::string GetValue() = 0;
  // After loading: a variable piece must name a variable (read error otherwise).
  virtual void VerifyRead() = 0;
  virtual TCopyPiece MakeCopy(TCopyScript* copy) = 0;
  virtual void Read(TReadFile& reader) = 0;
  virtual void Write(TWriteFile& writer) = 0;
  virtual bool IsVariable() const = 0;
  // The template form: the text, or "{" + the variable's display name + "}".
  virtual std::string GetDisplayText() = 0;
};

class TStringPiece : public TConcatenatePiece {
public:
  TStringPiece(TConcatenateScript* owner, std::string text) : TConcatenatePiece(owner), Text(std::move(text)) {}

  std::string Text;

  std::string GetValue() override { return Text; }
  void VerifyRead() override {}
  TCopyPiece MakeCopy(TCopyScript* copy) override;
  // Record: String text.
  void Read(TReadFile& reader) override;
  void Write(TWriteFile& writer) override;
  bool IsVariable() const override { return false; }
  std::string GetDisplayText() override { return Text; }
};

class TVariablePiece : public TConcatenatePiece {
public:
  explicit TVariablePiece(TConcatenateScript* owner);
  TVariablePiece(TConcatenateScript* owner, std::unique_ptr<TVariableData> variable);
  ~TVariablePiece() override;

  std::unique_ptr<TVariableData> Pvariable; // a single reference, or an array element

  // The value formatted with the owner's notation and decimals; empty without a reference.
  std::string GetValue() override;
  void VerifyRead() override;
  TCopyPiece MakeCopy(TCopyScript* copy) override;
  // Record: Byte 1 for an array reference, then the reference record.
  void Read(TReadFile& reader) override;
  void Write(TWriteFile& writer) override;
  bool IsVariable() const override { return true; }
  std::string GetDisplayText() override;
};

inline constexpr const char* kMsgConcatenateNotDefined =
    "Concatenate script variable or variable data not defined...aborting read";

} // namespace vork
