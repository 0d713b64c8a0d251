#pragma once
// The constant side of a condition: the text as typed and the data type it stands for.

#include "values/ExpAttType.h"

#include <cstdint>
#include <string>

namespace vork {

class TUserInterface;

class TConstant {
public:
  std::string AConstant;
  // eatNOTDEFINED until set.
  TExpAttType AExpAttType = eatNOTDEFINED;

  // text must be non-empty and valid for type (a programming error otherwise).
  void Set(const std::string& text, TExpAttType type);
  // Whether text would be a valid constant of type.
  static bool IsValid(const std::string& text, TExpAttType type);

  // Each requires the matching type.
  const std::string& AsString() const;
  std::int32_t AsInteger() const;
  float AsFloat() const;

  // May the first variable take type? A numeric constant, or one of that type, always; a
  // text constant only when its text is a number.
  bool CanAcceptType(TExpAttType type) const;
  // The first variable has taken type: true when the command must go. A float constant
  // becoming an integer asks whether to use the truncated value (No: the command goes).
  // When the answer is false, the constant takes the new type.
  bool TypeChanged(TExpAttType type, TUserInterface& ui);
};

} // namespace vork
