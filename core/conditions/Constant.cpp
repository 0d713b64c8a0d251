/*
 * Checks, stores and reads back a condition's constant as typed text tagged with a TExpAttType,
 * turning it into a number only when asked. When the compared variable's type changes, TypeChanged
 * decides whether the text still fits, offers a converted value or says the command must go.
 */
#include "conditions/Constant.h"

#include "base/Assert.h"
#include "base/UserInterface.h"
#include "values/NumberText.h"

namespace vork {

// Empty text is never valid. A string accepts any other text, integer and float need the text to
// parse, and every other type is refused.
bool TConstant::IsValid(const std::string& text, TExpAttType type) {
  if (text.empty()) return false;
  switch (type) {
  case eatSTRING: return true;
  case eatINTEGER: return TextToInt32(text).has_value();
  case eatFLOAT: return TextToSingle(text).has_value();
  case eatNOTDEFINED:
  case eatTEXT:
  case eatTABLE:
  case eatGRAPH:
  case eatBIGNUM: break;
  }
  return false;
}

void TConstant::Set(const std::string& text, TExpAttType type) {
  VORK_ASSERT(IsValid(text, type));
  AConstant = text;
  AExpAttType = type;
}

const std::string& TConstant::AsString() const {
  VORK_ASSERT(AExpAttType == eatSTRING);
  return AConstant;
}

// The stored text is parsed again on each call. Set has already checked that it parses, so the
// second assert only fires if AConstant was changed directly.
std::int32_t TConstant::AsInteger() const {
  VORK_ASSERT(AExpAttType == eatINTEGER);
  const auto value = TextToInt32(AConstant);
  VORK_ASSERT(value.has_value());
  return *value;
}

float TConstant::AsFloat() const {
  VORK_ASSERT(AExpAttType == eatFLOAT);
  const auto value = TextToSingle(AConstant);
  VORK_ASSERT(value.has_value());
  return *value;
}

bool TConstant::CanAcceptType(TExpAttType type) const {
  // For a string constant of another type, any text that parses as a double is enough. For
  // example, a string constant "3.5" may take the integer type.
  if (type == AExpAttType || AExpAttType == eatINTEGER || AExpAttType == eatFLOAT) return true;
  return TextToDouble(AConstant).has_value();
}

// For example, "2.75" fails TextToInt32 but parses as a double. The user is then offered the
// TruncToInt32 value as text, and refusing sets mustGo.
bool TConstant::TypeChanged(TExpAttType type, TUserInterface& ui) {
  bool mustGo = false;
  switch (type) {
  case eatSTRING: break;
  case eatFLOAT: mustGo = !TextToSingle(AConstant).has_value(); break;
  case eatINTEGER:
    if (TextToInt32(AConstant)) break;
    if (const auto value = TextToDouble(AConstant)) {
      const std::string truncated = Int32ToText(TruncToInt32(*value));
      // When the converted text equals the stored text, nothing is asked and the text is kept.
      if (truncated != AConstant) {
        if (ui.YesNo(kTitleWarning, "You have changed the type to integer.  The old value was the float value " +
                                        AConstant + " the new value will have to be " + truncated +
                                        ".  Do you wish to use the new value.\r"
                                        "Selecting No will delete the command."))
          AConstant = truncated;
        else
          mustGo = true;
      }
    } else {
      mustGo = true;
    }
    break;
  case eatNOTDEFINED:
  case eatTEXT:
  case eatTABLE:
  case eatGRAPH:
  case eatBIGNUM: mustGo = true; break;
  }
  // The type changes only when the command stays. On true, AExpAttType keeps its old value.
  if (!mustGo) AExpAttType = type;
  return mustGo;
}

} // namespace vork
