#pragma once
// Output To File: writes one delimited line to an experiment data file each time it runs (an
// optional date and time stamp, then the values of its variables in one number format).
// Create New File moves a multiple data file on to its next numbered file.

#include "clipboard/CopyScript.h"
#include "scripts/AttributeScript.h"
#include "values/ExpAttType.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vork {

class TCopyVariableData;
class TExperimentFile;
class TMultiExpFile;
class TVarListObject;
class TVariableData;
class TVariableExpFile;

class TOutputToFileScript : public TAttributeScript {
public:
  TOutputToFileScript(TTreeNode* node, TBlock* block);
  ~TOutputToFileScript() override;

  bool TimeStamp = false;
  bool DateStamp = false;
  std::string Delimiter = ",";
  TNotationType NotationType = ntSTANDARD;
  std::int32_t DecimalPlaces = 1;
  std::unique_ptr<TVariableExpFile> Pvarexpfile;

  TExperimentFile* ExperimentFile() const;
  // The dialog's choices: the variable list is made again from entries (in order).
  void SetFromDialog(TExperimentFile* file, const std::vector<const TVarListObject*>& entries, bool timeStamp,
                     bool dateStamp, const std::string& delimiter, TNotationType notation,
                     std::int32_t decimals);
  // The variables, in output order (a copy made under the lock).
  std::vector<TVariableData*> Variables() const;
  // The line Execute would write now (stamps from the clock).
  std::string MakeLine();

  TScript* Execute() override;
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool CanMakeCopyScript() override { return true; }
  void SetUp(TCopyScript& copy) override;
  std::unique_ptr<TCopyScript> MakeCopyScript() override;
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  void VerifyRead() override;
  std::string GetText() override;
  TScriptType GetScriptType() const override { return OUTPUTTOFILE; }

  bool CanAcceptType(TVariable* /*ref*/, TExpAttType /*type*/) override { return true; }
  bool TypeChanged(TVariable* /*ref*/) override { return false; }
  bool WritesVariable(TVariable* /*ref*/) override { return false; }
  // The file goes: the command goes. A variable goes: only its entry, unless it was the last.
  bool AttributeDeleted(TVariable* ref) override;

private:
  // Guards Pvarlist: the worker builds lines from it while the main thread may edit it.
  mutable std::mutex FLock;
  std::vector<std::unique_ptr<TVariableData>> Pvarlist;
};

class TCreateNewFileScript : public TAttributeScript {
public:
  TCreateNewFileScript(TTreeNode* node, TBlock* block);
  ~TCreateNewFileScript() override;

  std::unique_ptr<TVariableExpFile> PvefExperimentFile;
  TMultiExpFile* ExperimentFile() const;
  // A null file changes nothing.
  void SetExperimentFile(TMultiExpFile* file);

  TScript* Execute() override;
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool CanMakeCopyScript() override { return true; }
  void SetUp(TCopyScript& copy) override;
  std::unique_ptr<TCopyScript> MakeCopyScript() override;
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  void VerifyRead() override;
  std::string GetText() override;
  TScriptType GetScriptType() const override { return CREATENEWFILE; }

  bool CanAcceptType(TVariable* /*ref*/, TExpAttType /*type*/) override { return true; }
  bool TypeChanged(TVariable* /*ref*/) override { return false; }
  bool WritesVariable(TVariable* /*ref*/) override { return false; }
};

// The clipboard copy of an Output To File: the data file, the stamps, the format and one
// reference copy per variable, in order. It pastes only into the copied command's block.
class TCopyOutputToFile : public TBlockCopyScript {
public:
  explicit TCopyOutputToFile(TBlock* block);
  ~TCopyOutputToFile() override;
  bool TimeStamp = false;
  bool DateStamp = false;
  std::string Delimiter;
  TNotationType NotationType = ntSTANDARD;
  std::int32_t DecimalPlaces = 1;
  std::vector<std::unique_ptr<TCopyVariableData>> Pvarlist;
  TCopyAttributeLink Pexpfile;
  // Releases everything and frees the reference copies.
  void Disable() override;
  void Enable() override;
  TScriptType ScriptType() const override { return OUTPUTTOFILE; }
};

// The clipboard copy of a Create New File: the multiple data file. It pastes anywhere.
class TCopyCreateNewFile : public TBlockCopyScript {
public:
  explicit TCopyCreateNewFile(TBlock* block) : TBlockCopyScript(block, false) {}
  ~TCopyCreateNewFile() override { Disable(); }
  TCopyAttributeLink Pexpfile;
  void Disable() override {
    Pexpfile.Release(*this);
    TBlockCopyScript::Disable();
  }
  void Enable() override {
    Pexpfile.Register(*this);
    Disabled = false;
  }
  TScriptType ScriptType() const override { return CREATENEWFILE; }
};

} // namespace vork
