#pragma once
// The five comparison operators of conditions. The type code is what files store and what
// the condition dialog's operator list is indexed by.
//
// Numbers compare as follows: integers are 32-bit, floats single precision; an integer
// meets a float exactly (no rounding of the integer), a float operand is its single value.
// Texts compare only for EQUAL (exact, case-sensitive); every other operator is false.

#include <cstdint>
#include <memory>
#include <string>

namespace vork {

enum TComparisonType : std::int32_t {
  EQUAL = 0,
  GREATERTHAN = 1,
  GREATEREQUAL = 2,
  LESSTHAN = 3,
  LESSEQUAL = 4,
};

inline constexpr int kComparisonTypeCount = 5;

class TComparison {
public:
  TComparison() = default;
  TComparison(const TComparison&) = delete;
  TComparison& operator=(const TComparison&) = delete;
  virtual ~TComparison() = default;

  virtual TComparisonType Type() const = 0;
  // "Equal", "Greater Than", ... as the dialog lists them.
  virtual std::string Text() const = 0;
  // "==", ">", ">=", "<", "<=" as command texts show them.
  virtual std::string Symbol() const = 0;

  bool Compare(const std::string& value1, const std::string& value2) const;
  bool Compare(std::int32_t value1, std::int32_t value2) const;
  bool Compare(std::int32_t value1, float value2) const;
  bool Compare(float value1, float value2) const;
  bool Compare(float value1, std::int32_t value2) const;

  // A comparison of a type code 0..4 (any other code is a programming error).
  static std::unique_ptr<TComparison> Create(std::int32_t type);
  // The dialog text of a type code.
  static std::string TextOf(TComparisonType type);

protected:
  // The operator on two exactly represented operands.
  virtual bool Holds(double value1, double value2) const = 0;
};

class TEqual : public TComparison {
public:
  TComparisonType Type() const override { return EQUAL; }
  std::string Text() const override { return "Equal"; }
  std::string Symbol() const override { return "=="; }

protected:
  bool Holds(double a, double b) const override { return a == b; }
};

class TGreaterThan : public TComparison {
public:
  TComparisonType Type() const override { return GREATERTHAN; }
  std::string Text() const override { return "Greater Than"; }
  std::string Symbol() const override { return ">"; }

protected:
  bool Holds(double a, double b) const override { return a > b; }
};

class TGreaterEqual : public TComparison {
public:
  TComparisonType Type() const override { return GREATEREQUAL; }
  std::string Text() const override { return "Greater Than or Equal"; }
  std::string Symbol() const override { return ">="; }

protected:
  bool Holds(double a, double b) const override { return a >= b; }
};

class TLessThan : public TComparison {
public:
  TComparisonType Type() const override { return LESSTHAN; }
  std::string Text() const override { return "Less Than"; }
  std::string Symbol() const override { return "<"; }

protected:
  bool Holds(double a, double b) const override { return a < b; }
};

class TLessEqual : public TComparison {
public:
  TComparisonType Type() const override { return LESSEQUAL; }
  std::string Text() const override { return "Less Than or Equal"; }
  std::string Symbol() const override { return "<="; }

protected:
  bool Holds(double a, double b) const override { return a <= b; }
};

} // namespace vork
