#pragma once
// Typed single values: the contents of a single variable. A number is stored in 32 bits
// (int32, or an IEEE single), text as Windows-1252 bytes. Values pass between commands as
// text, so SetAsString and GetAsString are the main doors; the binary doors take and give
// the raw 32-bit words of binary instrument transfers.

#include "values/ExpAttType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace vork {

class TUserInterface;

class TValue {
public:
  virtual ~TValue() = default;

  // Parses text into the value; bad text raises EExperimentError and keeps the old contents.
  virtual void SetAsString(const std::string& text) = 0;
  // Copies other when it has the same class; otherwise (or for null) sets the zero value.
  virtual void Assign(const TValue* other) = 0;
  // Takes a raw 32-bit word from a binary instrument response.
  virtual void SetAsBinary(std::uint32_t word) = 0;
  // Whether text is good typed-in text for the type (SetAsString accepts all of it; an
  // integer accepts only integer text here); changes nothing and never raises. On refusal
  // the type's message goes to ui when one is given.
  virtual bool IsValidString(const std::string& text, TUserInterface* ui) const = 0;
  virtual std::string GetFormattedString(TNotationType notationtype, std::int32_t decimals) const = 0;
  // The text in the value's own default format.
  virtual std::string GetAsString() const = 0;
  virtual TExpAttType GetDataType() const = 0;
  // The raw 32-bit word, for binary sends.
  virtual std::uint32_t GetAsBinary() const = 0;

  // Validates typed-in text for a variable type: integer and float text as their
  // IsValidString does (the message goes to ui when ui is not null), any text for strings.
  static bool CheckType(TExpAttType type, const std::string& text, TUserInterface* ui);
  // A new zero value of a variable type: TValueString (empty), TValueInt (0) or
  // TValueFloat (0.0, ntSTANDARD, 1 decimal place).
  static std::unique_ptr<TValue> Create(TExpAttType type);

protected:
  TValue() = default;
  TValue(const TValue&) = default;
  TValue& operator=(const TValue&) = default;
};

class TValueNum : public TValue {
public:
  // Adds another numeric value in place.
  virtual void Add(const TValueNum* valuenum) = 0;
  virtual std::int32_t GetAsInteger() const = 0;
  // Every int32 and every single is exact in a double, so nothing is lost by widening.
  virtual double GetAsFloat() const = 0;
};

class TValueInt : public TValueNum {
public:
  TValueInt() = default;
  explicit TValueInt(std::int32_t value) : PValue(value) {}

  // Integer text, or else number text truncated toward zero: 3.7 stores 3, 1e3 stores 1000.
  void SetAsString(const std::string& text) override;
  void Assign(const TValue* other) override;
  void SetAsBinary(std::uint32_t word) override;
  bool IsValidString(const std::string& text, TUserInterface* ui) const override;
  std::string GetFormattedString(TNotationType notationtype, std::int32_t decimals) const override;
  std::string GetAsString() const override;
  TExpAttType GetDataType() const override { return eatINTEGER; }
  std::uint32_t GetAsBinary() const override;
  // Wraps around at the ends of the 32-bit range.
  void Add(const TValueNum* valuenum) override;
  std::int32_t GetAsInteger() const override { return PValue; }
  double GetAsFloat() const override { return PValue; }

  std::int32_t GetValue() const { return PValue; }
  void SetValue(std::int32_t value) { PValue = value; }

private:
  std::int32_t PValue = 0;
};

class TValueFloat : public TValueNum {
public:
  TValueFloat() = default;
  TValueFloat(float value, TNotationType notation, std::int32_t decimals);

  // Number text; the value then prints the way the text was written (SetFormatFromText).
  void SetAsString(const std::string& text) override;
  // Copies value, notation and decimals from a TValueFloat; from anything else the value
  // becomes 0.0 and notation and decimals stay.
  void Assign(const TValue* other) override;
  // The word's bits as an IEEE single; notation ntSTANDARD, 0 decimals.
  void SetAsBinary(std::uint32_t word) override;
  bool IsValidString(const std::string& text, TUserInterface* ui) const override;
  std::string GetFormattedString(TNotationType notationtype, std::int32_t decimals) const override;
  // Formatted with the notation and decimals it was entered with.
  std::string GetAsString() const override;
  TExpAttType GetDataType() const override { return eatFLOAT; }
  std::uint32_t GetAsBinary() const override;
  void Add(const TValueNum* valuenum) override;
  // Truncated toward zero, saturating at the ends of the range; NaN gives 0.
  std::int32_t GetAsInteger() const override;
  double GetAsFloat() const override { return PValue; }

  float GetValue() const { return PValue; }
  void SetValue(float value) { PValue = value; }
  TNotationType GetNotation() const { return Porinotationtype; }
  std::int32_t GetDecimals() const { return Poridecplaces; }
  void SetFormat(TNotationType notation, std::int32_t decimals);

  // The look of number text: scientific when it holds an E (either case), else fixed; the
  // decimals are the characters after the first '.', exponent included (1.5e3 gives 3),
  // 0 without a point. Blanks around the text do not count.
  static void FormatFromText(const std::string& text, TNotationType& notation,
                             std::int32_t& decimals);

private:
  float PValue = 0.0f;
  TNotationType Porinotationtype = ntSTANDARD;
  std::int32_t Poridecplaces = 1;
};

class TValueString : public TValue {
public:
  TValueString() = default;
  explicit TValueString(std::string value) : PValue(std::move(value)) {}

  void SetAsString(const std::string& text) override { PValue = text; }
  void Assign(const TValue* other) override;
  // The word as unsigned decimal text.
  void SetAsBinary(std::uint32_t word) override;
  // Any text but the empty one; no message.
  bool IsValidString(const std::string& text, TUserInterface* ui) const override;
  std::string GetFormattedString(TNotationType notationtype, std::int32_t decimals) const override;
  std::string GetAsString() const override { return PValue; }
  TExpAttType GetDataType() const override { return eatSTRING; }
  std::uint32_t GetAsBinary() const override { return 0; }

  const std::string& GetValue() const { return PValue; }

private:
  std::string PValue;
};

// The messages of bad text, shared with the arrays and the dialogs.
std::string IntegerCheckMessage(const std::string& text);  // IsValidString of integers
std::string FloatCheckMessage(const std::string& text);    // IsValidString of floats

} // namespace vork
