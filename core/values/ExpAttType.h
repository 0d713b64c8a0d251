#pragma once
// The type codes shared by values, variables and outputs, and the notations in which
// numbers are turned into text. Both are stored in files as one byte.

#include <cstdint>

namespace vork {

// The data type of a value or a variable; the codes from eatTEXT on name the kinds of
// output windows, which share this byte in the files.
enum TExpAttType : std::int8_t {
  eatNOTDEFINED = -1,
  eatSTRING = 0,
  eatINTEGER = 1,
  eatFLOAT = 2,
  eatTEXT = 3,
  eatTABLE = 4,
  eatGRAPH = 5,
  eatBIGNUM = 6,
};

// A code names a variable type exactly when it lies in eatSTRING..eatFLOAT.
constexpr bool IsVariableType(TExpAttType type) {
  return type >= eatSTRING && type <= eatFLOAT;
}

// The number format of every number-to-text conversion ("Standard", "Fixed",
// "Scientific" in the number format dialogs).
enum TNotationType : std::uint8_t {
  ntSTANDARD = 0,
  ntFIXED = 1,
  ntSCIENTIFIC = 2,
};

} // namespace vork
