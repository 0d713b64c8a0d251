#pragma once
// Read File: loads a text file of values into an array variable while a run goes on (set
// points prepared beforehand, for example). The whole file is read at each execution and
// split and cleaned exactly as an instrument's text answer is (response/ResponseText.h);
// the number of values stored may go into an integer variable.

#include "clipboard/CopyScript.h"
#include "scripts/AttributeScript.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TCopyVariableData;
class TDataArray;
class TDataSingle;
class TVariableDataArray;
class TVariableDataSingle;

class TReadFileScript : public TAttributeScript {
public:
  TReadFileScript(TTreeNode* node, TBlock* block);
  ~TReadFileScript() override;

  std::string AFileToRead;
  std::unique_ptr<TVariableDataArray> PReadVariable;
  std::unique_ptr<TVariableDataSingle> PCountVariable; // null: the count is not stored
  std::string Delimiter1;
  std::string Delimiter2;
  bool DoCleanString = true;
  bool WSDelimiter = true;

  // Stores the file and delimiters, binds the array and the count variable (null: none)
  // and the two options; refreshes the node text.
  void SetReadFile(const std::string& file, TDataArray* array, bool wsDelimiter, bool doCleanString,
                   const std::string& delimiter2, const std::string& delimiter1, TDataSingle* count);
  // Splits text into the array as Execute does; returns the number of values stored.
  std::int32_t StoreValues(std::string_view text);

  TScript* Execute() override;
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  // A numeric array always splits at blanks.
  bool SetUpForRun() override;
  bool CanMakeCopyScript() override { return true; }
  void SetUp(TCopyScript& copy) override;
  std::unique_ptr<TCopyScript> MakeCopyScript() override;
  // Array reference, count flag [count reference], file, two optional delimiters, the two
  // options (files of version 4 and older have neither: both 1), common command record.
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  void VerifyRead() override;
  bool CanDropAt(TBlock* block, TTreeNode* /*node*/) override { return block != nullptr && block == Pblock; }
  std::string GetText() override;
  TScriptType GetScriptType() const override { return READFILE; }
  TData* GetResultData() override;
  TData* GetSecondResultData() override;

  bool CanAcceptType(TVariable* ref, TExpAttType type) override;
  bool TypeChanged(TVariable* ref) override;
  bool WritesVariable(TVariable* /*ref*/) override { return true; }

private:
  // The file's bytes; raises the command's messages when it is missing or unreadable.
  std::string ReadWholeFile() const;
  bool ArrayIsNumeric() const;
};

// The clipboard copy of a Read File: the array, the count variable (optional), the file
// name, the two delimiters and the two options. It pastes only into the copied command's
// block.
class TCopyReadFile : public TBlockCopyScript {
public:
  explicit TCopyReadFile(TBlock* block);
  ~TCopyReadFile() override;

  std::unique_ptr<TCopyVariableData> AArrayCopy;
  std::unique_ptr<TCopyVariableData> ACountCopy;
  std::string AFileToRead;
  std::string Delimiter1;
  std::string Delimiter2;
  bool DoCleanString = true;
  bool WSDelimiter = true;

  void Disable() override;
  void Enable() override;
  TScriptType ScriptType() const override { return READFILE; }
};

} // namespace vork
