#pragma once
// The references through which commands read and write variables. A command owns its
// references; each one registers as a user of the variable it points at (and an array
// reference's index registers with its index variable), so that renames, type changes and
// deletions of variables reach the commands.

#include "values/ExpAttType.h"
#include "variables/Data.h"
#include "variables/Variable.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vork {

class TData;
class TDataSingle;
class TDataArray;
class TCopyScript;
class TCopyVariableData;
class TVariableDataArray;

// The common interface of single and array references.
class TVariableData : public TVariable {
public:
  using TVariable::TVariable;

  // A new reference of the same class for the same command, bound to the same variable (an
  // array reference copies its index too).
  virtual std::unique_ptr<TVariableData> Clone() const = 0;
  // Value access, forwarded to the variable's value or, for an array, to the element the
  // index selects. Bad text raises the value's parse error; a bad index the array's
  // out-of-bounds error. Access through an unbound reference is a programming error.
  virtual void SetAsString(const std::string& text) = 0;
  virtual void SetAsBinary(std::uint32_t word) = 0;
  virtual std::string GetAsString() = 0;
  virtual std::string GetFormattedString(TNotationType notationtype, std::int32_t decimals) = 0;
  // The number (element); 0 for a text variable.
  virtual std::int32_t GetAsInteger() = 0;
  // The number (element) widened: a float variable gives its single value exactly, an
  // integer one its integer exactly; 0 for a text variable.
  virtual double GetAsFloat() = 0;
  // The clipboard form of this reference, owned by copyscript's copy.
  virtual std::unique_ptr<TCopyVariableData> MakeCopyData(TCopyScript* copyscript) = 0;
  // The variable's name, for an array followed by the index text ("[i]", "[3]", "[...]").
  virtual std::string GetName() const = 0;
  virtual TData* GetData() const = 0;
  // Rebinds: a single reference takes a TDataSingle, an array reference a TDataArray
  // (anything else is a programming error); null unbinds.
  virtual void SetData(TData* data) = 0;
  // 1, or the array's size.
  virtual std::int32_t GetSize() const = 0;
  // As GetName, but empty text while unbound.
  virtual std::string GetDisplayName() const = 0;
  virtual bool IsArray() const = 0;

  // The variable's data type, eatNOTDEFINED while unbound.
  TExpAttType GetDataType() const;
  bool IsBound() const { return GetData() != nullptr; }
};

class TVariableDataSingle : public TVariableData {
public:
  explicit TVariableDataSingle(TScript* scriptOwner, TDataSingle* data = nullptr);
  ~TVariableDataSingle() override;

  void DetachAttribute() override { FData = nullptr; }
  // Asks the owning command (TypeChanged); when it must go, lets go of the variable.
  bool AttributeTypeChanged() override;
  bool ResolveReference(TObject* attribute, std::int32_t id) override;
  // Asks the owning command.
  bool CanAcceptType(TExpAttType type) override;
  // Record: ObjectId of the variable.
  void Write(TWriteFile& writer) override;
  void Read(TReadFile& reader) override;

  std::unique_ptr<TVariableData> Clone() const override;
  void SetAsString(const std::string& text) override;
  void SetAsBinary(std::uint32_t word) override;
  std::string GetAsString() override;
  std::string GetFormattedString(TNotationType notationtype, std::int32_t decimals) override;
  std::int32_t GetAsInteger() override;
  double GetAsFloat() override;
  std::unique_ptr<TCopyVariableData> MakeCopyData(TCopyScript* copyscript) override;
  std::string GetName() const override;
  TData* GetData() const override;
  void SetData(TData* data) override;
  std::int32_t GetSize() const override { return 1; }
  std::string GetDisplayName() const override { return GetName(); }
  bool IsArray() const override { return false; }

  // Inline: expressions read their operands through these for every evaluation.
  TDataSingle* Single() const { return static_cast<TDataSingle*>(FData); }

private:
  TExpAttribute* FData = nullptr;
};

// The element selection of an array reference: a variable index (the current value of an
// integer single variable at each access), a constant index, or the entire array (only
// plot commands use that state; element access in it is a programming error).
class TVariableArrayIndex : public TVariable {
public:
  explicit TVariableArrayIndex(TVariableDataArray& owner);
  ~TVariableArrayIndex() override;

  void DetachAttribute() override { FIndexVariable = nullptr; }
  // The index variable stays only while it is an integer; otherwise it is dropped (true).
  bool AttributeTypeChanged() override;
  bool ResolveReference(TObject* attribute, std::int32_t id) override;
  bool CanAcceptType(TExpAttType type) override { return type == eatINTEGER; }
  // Record: Byte has-index-variable [ObjectId], Byte has-constant [Int32 Index].
  void Write(TWriteFile& writer) override;
  void Read(TReadFile& reader) override;
  TScript* GetScriptOwner() const override;

  // Each of these changes the state and refreshes the owning command's text.
  void SetIndexVariable(TDataSingle* variable);
  void SetIndex(std::int32_t index);
  void SetEntireArray();
  // Copies another index's state.
  void Assign(const TVariableArrayIndex& other);

  // The index variable's current value, else Index (-1 for the entire array).
  std::int32_t GetIndex() const;
  // "[" + index variable name + "]", "[" + Index + "]" or "[...]".
  std::string GetIndexText() const;
  bool PlotEntireArray() const { return !FIndexVariable && Index < 0 && PendingID < 0; }
  TDataSingle* IndexVariable() const { return static_cast<TDataSingle*>(FIndexVariable); }

  TVariableDataArray* Owner() const { return FOwner; }
  std::int32_t Index = -1;

private:
  TVariableDataArray* FOwner;
  TExpAttribute* FIndexVariable = nullptr;
};

class TVariableDataArray : public TVariableData {
public:
  explicit TVariableDataArray(TScript* scriptOwner, TDataArray* data = nullptr);
  ~TVariableDataArray() override;

  void DetachAttribute() override { FData = nullptr; }
  bool AttributeTypeChanged() override;
  bool ResolveReference(TObject* attribute, std::int32_t id) override;
  bool CanAcceptType(TExpAttType type) override;
  // Record: ObjectId of the array variable, then the index record.
  void Write(TWriteFile& writer) override;
  void Read(TReadFile& reader) override;

  std::unique_ptr<TVariableData> Clone() const override;
  void SetAsString(const std::string& text) override;
  void SetAsBinary(std::uint32_t word) override;
  std::string GetAsString() override;
  std::string GetFormattedString(TNotationType notationtype, std::int32_t decimals) override;
  std::int32_t GetAsInteger() override;
  double GetAsFloat() override;
  std::unique_ptr<TCopyVariableData> MakeCopyData(TCopyScript* copyscript) override;
  std::string GetName() const override;
  TData* GetData() const override;
  void SetData(TData* data) override;
  std::int32_t GetSize() const override;
  std::string GetDisplayName() const override;
  bool IsArray() const override { return true; }

  TDataArray* Array() const { return static_cast<TDataArray*>(FData); }
  // The index, made on first need (entire array until set).
  TVariableArrayIndex& ArrayIndex();
  const TVariableArrayIndex* ArrayIndexIfAny() const { return FArrayIndex.get(); }
  // The element number the index selects now (asserts that it is not the entire array).
  std::int32_t ElementIndex();

private:
  TExpAttribute* FData = nullptr;
  std::unique_ptr<TVariableArrayIndex> FArrayIndex;
};

// A new reference for a variable: a TVariableDataArray for an array, else a single one.
std::unique_ptr<TVariableData> MakeVariableReference(TScript* scriptOwner, TData* data);

} // namespace vork
