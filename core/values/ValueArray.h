#pragma once
// Typed value arrays: the contents of an array variable. Elements are numbered from 0; the
// storage is made on the first write (zeros or empty texts) and reads before that give zero
// or empty text. A float array keeps ONE notation and ONE decimal count for all elements,
// taken from the last text entered into any element.

#include "values/ExpAttType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TValue;

class TValueArray {
public:
  virtual ~TValueArray() = default;
  TValueArray(const TValueArray&) = delete;
  TValueArray& operator=(const TValueArray&) = delete;

  // Bad text raises EExperimentError and keeps the element and the array's format.
  virtual void SetAsString(const std::string& text, std::int32_t index) = 0;
  // Every element takes value when it has the array's element class, otherwise (or for
  // null) the zero value.
  virtual void SetAllValues(const TValue* value) = 0;
  virtual void SetAsBinary(std::uint32_t word, std::int32_t index) = 0;
  virtual std::string GetFormattedString(TNotationType notationtype, std::int32_t decimals,
                                         std::int32_t index) const = 0;
  virtual std::string GetAsString(std::int32_t index) const = 0;
  // Every element's GetAsString joined by ","; empty while the storage was never made.
  std::string GetListString() const;
  virtual TExpAttType GetDataType() const = 0;
  virtual std::uint32_t GetAsBinary(std::int32_t index) const = 0;
  // A size below 1 raises EExperimentError. A new size discards every element; the same
  // size keeps them.
  void SetSize(std::int32_t size);
  std::int32_t GetSize() const { return Parray_size; }
  // Whether the elements were ever set (a write, or every element at once). The storage
  // itself is made on the first element write, filled with the value SetAllValues gave,
  // so that giving a large array its initial value costs nothing until it is used.
  virtual bool HasStorage() const = 0;

  // A new array of a variable type with 10 elements.
  static std::unique_ptr<TValueArray> Create(TExpAttType type);

protected:
  TValueArray() = default;
  // Raises the out-of-bounds error unless 0 <= index < Parray_size.
  void CheckIndex(std::int32_t index) const {
    if (index < 0 || index >= Parray_size) ThrowOutOfBounds(index);
  }
  [[noreturn]] static void ThrowOutOfBounds(std::int32_t index);
  virtual void DiscardStorage() = 0;
  std::size_t Slot(std::int32_t index) const { return static_cast<std::size_t>(index); }

  std::int32_t Parray_size = 10;
};

class TValueNumberArray : public TValueArray {
public:
  virtual std::int32_t GetAsInteger(std::int32_t index) const = 0;
  virtual double GetAsFloat(std::int32_t index) const = 0;
};

class TValueIntegerArray : public TValueNumberArray {
public:
  TValueIntegerArray() = default;

  void SetAsString(const std::string& text, std::int32_t index) override;
  void SetAllValues(const TValue* value) override;
  void SetAsBinary(std::uint32_t word, std::int32_t index) override;
  std::string GetFormattedString(TNotationType notationtype, std::int32_t decimals,
                                 std::int32_t index) const override;
  std::string GetAsString(std::int32_t index) const override;
  TExpAttType GetDataType() const override { return eatINTEGER; }
  std::uint32_t GetAsBinary(std::int32_t index) const override;
  bool HasStorage() const override { return FFilled || !PIntegerArray.empty(); }
  std::int32_t GetAsInteger(std::int32_t index) const override {
    CheckIndex(index);
    return PIntegerArray.empty() ? FFill : PIntegerArray[Slot(index)];
  }
  double GetAsFloat(std::int32_t index) const override { return GetAsInteger(index); }

  void SetValue(std::int32_t value, std::int32_t index);

private:
  void DiscardStorage() override {
    PIntegerArray = {};
    FFill = 0;
    FFilled = false;
  }
  std::int32_t& Element(std::int32_t index);

  std::vector<std::int32_t> PIntegerArray;
  std::int32_t FFill = 0; // every element while there is no storage
  bool FFilled = false;
};

class TValueFloatArray : public TValueNumberArray {
public:
  TValueFloatArray() = default;

  // Also sets the array-wide notation and decimals from the text.
  void SetAsString(const std::string& text, std::int32_t index) override;
  void SetAllValues(const TValue* value) override;
  // The word's bits as an IEEE single; the array's notation becomes ntSTANDARD, 0 decimals.
  void SetAsBinary(std::uint32_t word, std::int32_t index) override;
  std::string GetFormattedString(TNotationType notationtype, std::int32_t decimals,
                                 std::int32_t index) const override;
  std::string GetAsString(std::int32_t index) const override;
  TExpAttType GetDataType() const override { return eatFLOAT; }
  std::uint32_t GetAsBinary(std::int32_t index) const override;
  bool HasStorage() const override { return FFilled || !PFloatArray.empty(); }
  std::int32_t GetAsInteger(std::int32_t index) const override;
  double GetAsFloat(std::int32_t index) const override { return Read(index); }

  void SetValue(float value, std::int32_t index);
  TNotationType GetNotation() const { return Porinotationtype; }
  std::int32_t GetDecimals() const { return Poridecplaces; }

private:
  void DiscardStorage() override {
    PFloatArray = {};
    FFill = 0.0f;
    FFilled = false;
  }
  float& Element(std::int32_t index);
  float Read(std::int32_t index) const {
    CheckIndex(index);
    return PFloatArray.empty() ? FFill : PFloatArray[Slot(index)];
  }

  std::vector<float> PFloatArray;
  float FFill = 0.0f; // every element while there is no storage
  bool FFilled = false;
  TNotationType Porinotationtype = ntSTANDARD;
  std::int32_t Poridecplaces = 1;
};

class TValueStringArray : public TValueArray {
public:
  TValueStringArray() = default;

  void SetAsString(const std::string& text, std::int32_t index) override;
  void SetAllValues(const TValue* value) override;
  // The word as unsigned decimal text.
  void SetAsBinary(std::uint32_t word, std::int32_t index) override;
  std::string GetFormattedString(TNotationType notationtype, std::int32_t decimals,
                                 std::int32_t index) const override;
  std::string GetAsString(std::int32_t index) const override;
  TExpAttType GetDataType() const override { return eatSTRING; }
  // Text elements have no binary form: calling this is a programming error.
  std::uint32_t GetAsBinary(std::int32_t index) const override;
  bool HasStorage() const override { return FFilled || !PStringArray.empty(); }

private:
  void DiscardStorage() override {
    PStringArray = {};
    FFill.clear();
    FFilled = false;
  }
  std::string& Element(std::int32_t index);

  std::vector<std::string> PStringArray;
  std::string FFill; // every element while there is no storage
  bool FFilled = false;
};

} // namespace vork
