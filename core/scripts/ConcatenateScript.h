#pragma once
// Concatenate: builds a text from literal pieces and the current values of variables
// (numbers in one notation and number of decimals chosen for the command) and stores it in
// a text variable or one element of a text array. Typically composes an instrument command
// or a file name before a Send or an output command.

#include "clipboard/CopyScript.h"
#include "scripts/AttributeScript.h"
#include "scripts/ConcatenateParse.h"
#include "scripts/ConcatenatePiece.h"
#include "values/ExpAttType.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vork {

class TCopyConcatenate;
class TCopyVariableData;
class TData;
class TVariableData;

// The pieces of one command, in order. No piece list and an empty one both mean the empty
// text.
class TConcatenateString {
public:
  explicit TConcatenateString(TConcatenateScript* owner) : Powner(owner) {}

  TConcatenateScript* Powner;
  std::optional<std::vector<std::unique_ptr<TConcatenatePiece>>> Pieces;

  std::string GetValue();
  void VerifyRead();
  void SetFromParsed(const TParseList* list);
  void MakeCopies(TCopyConcatenate& copy);
  void SetFromCopy(const TCopyConcatenate& copy);
  // Int32 count, then per piece Int32 1 (variable) or 0 (literal) and the piece's record.
  void Write(TWriteFile& writer);
  void Read(TReadFile& reader);
  // The template form; two double quotes when there are no pieces.
  std::string GetDisplayText();
  bool HasPieces() const { return Pieces && !Pieces->empty(); }
};

class TConcatenateScript : public TAttributeScript {
public:
  TConcatenateScript(TTreeNode* node, TBlock* block);
  ~TConcatenateScript() override;

  std::unique_ptr<TConcatenateString> PcsString; // made on first use
  std::unique_ptr<TVariableData> Pvariable;      // the text variable (element) receiving the result
  bool TrimResult = true;
  bool DisableVariableChecking = false;
  TNotationType ANotation = ntSTANDARD;
  std::int32_t ADecimals = 0;

  TScript* Execute() override;
  // "Concatenating " + the template form, then the text stored.
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool CanMakeCopyScript() override { return true; }
  void SetUp(TCopyScript& copy) override;
  std::unique_ptr<TCopyScript> MakeCopyScript() override;
  // Common record first, then the pieces, the options and the result reference.
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  bool CanDropAt(TBlock* block, TTreeNode* node) override;
  void VerifyRead() override;
  std::string GetText() override;
  TScriptType GetScriptType() const override { return CONCATENATE; }
  TData* GetResultData() override;

  // Every variable of the command, pieces included, must stay text.
  bool CanAcceptType(TVariable* ref, TExpAttType type) override { (void)ref; return type == eatSTRING; }
  bool TypeChanged(TVariable* ref) override;
  bool WritesVariable(TVariable* ref) override;

  // Makes the pieces from the parsed template (null clears them), binds the result to
  // variable (a text variable; an array reference keeps its index), stores the options.
  void SetConcatenate(const TParseList* list, TData* variable, TNotationType notation, std::int32_t decimals,
                      bool disableChecking, bool trim);
  TConcatenateString& String();
  // The text the command would store now.
  std::string GetValue();
  std::string GetDisplayText();
};

// The clipboard copy of a Concatenate: the result reference, the pieces in order and the
// options. It pastes only into the copied command's block.
class TCopyConcatenate : public TBlockCopyScript {
public:
  explicit TCopyConcatenate(TBlock* block);
  ~TCopyConcatenate() override;

  TScriptType ScriptType() const override { return CONCATENATE; }
  void Disable() override;
  void Enable() override;

  bool TrimResult = true;
  bool DisableVariableChecking = false;
  TNotationType ANotation = ntSTANDARD;
  std::int32_t ADecimals = 0;
  std::unique_ptr<TCopyVariableData> Pcopyvariable;
  std::vector<TCopyPiece> Pieces;
};

} // namespace vork
