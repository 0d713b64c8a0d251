#pragma once
// Read: takes an instrument's answer from the device's channel and stores it in a variable,
// one value in a single variable or the first N elements of an array, converted from text or
// from binary words. Optionally the number of bytes received goes into an integer variable,
// and an array's number of values may come from an integer variable at run time.
//
// The recipe (read type, bytes per value, byte order, delimiter, count) lives in the owned
// read data; TReadResponse is the same recipe in the plain form that dialogs and stored
// device commands edit.

#include "clipboard/CopyScript.h"
#include "devices/ReadResponse.h"
#include "scripts/DeviceAttributeScript.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TCopyVariableData;
class TData;
class TReadData;
class TReadResponse;
class TVariableData;
class TVariableDataSingle;

inline constexpr const char* kMsgReadDeviceNotDefined = "Device not defined for read command...aborting read";

class TReadScript : public TDeviceAttributeScript {
public:
  TReadScript(TTreeNode* node, TBlock* block);
  ~TReadScript() override;

  std::unique_ptr<TVariableData> Pvariable;          // receives the data (an array from element 0)
  std::unique_ptr<TVariableDataSingle> Preadcountvar; // receives the number of bytes read, or none
  std::unique_ptr<TReadData> Preaddata;              // single or array, as the variable
  bool DoCleanString = true; // a D or d exponent letter counts as E or e for floats
  bool WSDelimiter = true;   // a blank also separates the values of a text array

  TScript* Execute() override;
  // "Reading from " + device name, then the channel's trace of every transfer.
  TScript* ExecuteLogged(std::vector<std::string>& lines) override;
  bool SetUpForRun() override;
  bool CanMakeCopyScript() override { return true; }
  void SetUp(TCopyScript& copy) override;
  std::unique_ptr<TCopyScript> MakeCopyScript() override;
  // The command's line, then the read data's description one level deeper.
  void AddListing(TListing& listing) override;
  // Own fields first (array byte, variable, byte-count variable, read data, the two options),
  // then the common command record.
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  bool CanDropAt(TBlock* block, TTreeNode* node) override;
  void VerifyRead() override;
  std::string GetText() override;
  TScriptType GetScriptType() const override { return READ; }
  TData* GetResultData() override;
  TData* GetSecondResultData() override;

  // The data variable may be of any type; the byte count and the point count only integers.
  bool CanAcceptType(TVariable* ref, TExpAttType type) override;
  bool TypeChanged(TVariable* ref) override;
  bool WritesVariable(TVariable* ref) override;

  // Sets the command up from a response: the data variable (the read data follows its kind),
  // the byte-count variable when the response stores it, the recipe, the options and the
  // device.
  void SetRead(TDevice* device, TData* variable, const TReadResponse& response, bool doCleanString,
               bool wsDelimiter);
  // The read data of the variable's kind, made on first need (the variable must be bound).
  TReadData& GetReadData();
  // Fills a response from the command, for a dialog: defaults for the variable, the
  // byte-count link, then the recipe.
  void GetResponse(TReadResponse& response);

private:
  TScript* DoExecute(std::vector<std::string>* log);
  // Reads the reply of count bytes (after a block header when the recipe expects one).
  // Returns true when the channel timed out; bytesRead counts every byte received.
  bool ReadReply(std::int32_t count, int terminator, std::string& data, int& bytesRead,
                 std::vector<std::string>* log);
  // Whether the recipe and the references can be used by a run; the read error otherwise.
  void CheckUsable() const;
};

// The clipboard copy of a Read: the device, the data variable, the byte-count and point-count
// variables (optional), the response description and the two options. It pastes only into
// the copied command's block.
class TCopyRead : public TBlockCopyScript {
public:
  explicit TCopyRead(TBlock* block);
  ~TCopyRead() override;

  TCopyDeviceLink ADevice;
  std::unique_ptr<TCopyVariableData> ACopyVariable;
  std::unique_ptr<TCopyVariableData> PReadBytesVar;
  std::unique_ptr<TCopyVariableData> PReadPointsVar;
  bool DoCleanString = true;
  bool WSDelimiter = true;

  // The response for the pasted Read: made on first use (with a byte-count part when the
  // copy has a byte-count variable), later with a missing byte-count or point-count variable
  // filled from the copy's.
  const TReadResponse& Response();
  // The copied command's response; its variable links are the copy's own variables.
  void TakeResponse(const TReadResponse& response);

  void Disable() override;
  void Enable() override;
  TScriptType ScriptType() const override { return READ; }

private:
  std::unique_ptr<TReadResponse> AResponse;
  TReadResponse FCopied;
};

} // namespace vork
