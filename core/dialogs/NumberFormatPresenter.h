#pragma once
// The Number Format dialog ("Number Format") without its widgets: the notation and the
// number of decimal places of an output window, and OK's checks.

#include "values/ExpAttType.h"

#include <cstdint>
#include <string>

namespace vork {

class TUserInterface;

class TNumberFormatPresenter {
public:
  TNotationType Notation = ntSTANDARD;
  std::string DecimalsText;

  std::string Caption() const { return "Number Format"; }
  // Fills the dialog from a window's format.
  void Load(TNotationType notation, std::int32_t decimals);
  // OK: false (after saying why) unless the places are an integer above zero.
  bool Ok(TUserInterface& ui, std::int32_t& decimals) const;
};

inline constexpr const char* kMsgEnterDecimals = "You must enter a number of decimal places";
inline constexpr const char* kMsgDecimalsPositive = "You must enter an integer number of decimal places greater than zero";

} // namespace vork
