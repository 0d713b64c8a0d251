#pragma once
// Variables: named, typed experiment attributes that belong to one block. A single variable
// holds one value, an array variable a value array (the values and their text rules are in
// values/). Commands reach variables only through reference objects (VariableData.h), which
// register as the variable's users.

#include "experiment/ExpAttribute.h"
#include "values/ExpAttType.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vork {

class TBlock;
class TDataList;
class TExperimentHost;
class TValue;
class TValueArray;
class TWriteFile;
class TReadFile;

// The fields of the variable dialog from which a variable is made.
struct TVariableFields {
  std::string Name;
  TExpAttType Type = eatSTRING;
  std::string InitialValue; // empty: no initial value
  bool ReadOnly = false;
  std::int32_t Size = 1;    // arrays: the array size
};

class TData : public TExpAttribute {
public:
  // A variable of list for block; the caller names it (Rename) unless it is being loaded.
  TData(TTreeNode* node, TDataList& list, TBlock* block, TExpAttType type);
  ~TData() override;

  std::string Name;
  TExpAttType DataType;
  TDataList* Pdatalist;
  TBlock* BlockOwner;
  bool ReadOnly = false;
  std::unique_ptr<TValue> Pinitialvalue;

  // The variable dialog on this variable; returns the dialog's result.
  int Edit() override;

  // The current value (every element of an array) takes the initial value, or zero / empty
  // text without one.
  virtual void ResetToInitialValue() = 0;
  // The current contents are dropped and made again with the new type on next use.
  virtual void DataTypeChanged() = 0;
  // 1 for a single variable, the array size for an array.
  virtual std::int32_t GetSize() const = 0;
  virtual bool IsArray() const = 0;
  // The data part of the variable record (size, initial value, read-only flag).
  virtual void WriteData(TWriteFile& writer);
  virtual void ReadData(TReadFile& reader);
  // The current value as text, or "No current value".
  virtual std::string GetValueString() const = 0;

  // Stores the name, registers it with the list's name list and shows it.
  void Rename(const std::string& name);
  // Changes the type; when users cannot follow, asks first (false: refused, nothing
  // changed). The initial value goes; users that cannot follow are deleted.
  bool SetDataType(TExpAttType type);
  // Empty text clears the initial value; bad text is reported and clears it. The current
  // value follows at once.
  void SetInitialValue(const std::string& text);
  // The initial value's text, else "0", "0.0" or "" by type.
  std::string GetInitialValueText() const;
  // True when no command writes the variable.
  bool CanSetAsReadOnly() const;
  // Setting true is refused (false) when a command writes the variable.
  bool SetReadOnly(bool flag);
  // "block: name", or the name alone without a block.
  std::string DisplayText() const;
  // The block's name changed: the shown name follows.
  void RefreshDisplayName();

  // The variable record: name, data part, attribute reference record.
  void WriteRecord(TWriteFile& writer);
  // Reads the record of a variable in an experiment file; the name read must be free
  // (EReadError "Error reading data" otherwise).
  void ReadRecord(TReadFile& reader);
  // Reads the record without taking the name (block files resolve name conflicts first);
  // returns the name read.
  std::string ReadRecordUnnamed(TReadFile& reader);

  TExperimentHost& Host() const;

  // "String", "Integer", "Float" (the variable dialog's type names).
  static std::string TypeName(TExpAttType type);
};

class TDataSingle : public TData {
public:
  TDataSingle(TTreeNode* node, TDataList& list, TBlock* block, TExpAttType type);
  ~TDataSingle() override;

  TAttributeType AttributeType() const override { return DATASINGLE; }
  void ResetToInitialValue() override;
  void DataTypeChanged() override;
  std::int32_t GetSize() const override { return 1; }
  bool IsArray() const override { return false; }
  std::string GetValueString() const override;

  // The current value, made on first use (empty text, 0, or 0.0 with 1 decimal place).
  TValue& Value() { return Pvalue ? *Pvalue.get() : MakeValue(); }
  bool HasValue() const { return Pvalue != nullptr; }

private:
  TValue& MakeValue();
  std::unique_ptr<TValue> Pvalue;
};

class TDataArray : public TData {
public:
  TDataArray(TTreeNode* node, TDataList& list, TBlock* block, TExpAttType type);
  ~TDataArray() override;

  TAttributeType AttributeType() const override { return DATAARRAY; }
  void ResetToInitialValue() override;
  // The contents go; the array keeps its size.
  void DataTypeChanged() override;
  // 0 while the array was never made.
  std::int32_t GetSize() const override;
  bool IsArray() const override { return true; }
  void WriteData(TWriteFile& writer) override;
  // A size below 1 is a read error; the size is applied last.
  void ReadData(TReadFile& reader) override;
  std::string GetValueString() const override;

  // The current contents, made on first use with 10 elements.
  TValueArray& ValueArray() { return PValueArray ? *PValueArray.get() : MakeValueArray(); }
  bool HasValueArray() const { return PValueArray != nullptr; }
  // A size below 1 is a programming error; a new size discards the contents, which then
  // take the initial value again (zeros or empty text without one).
  void SetArraySize(std::int32_t size);

private:
  TValueArray& MakeValueArray();
  std::unique_ptr<TValueArray> PValueArray;
};

} // namespace vork
