#pragma once
// Names and limits of the type codes that name output kinds.

#include "values/ExpAttType.h"

#include <cstdint>
#include <string>

namespace vork {

// "String", "Integer", "Float", "Text", "Table", "Graph", "Bignum"; "" for any other code.
std::string ExpAttTypeName(int type);
// The attribute-tree image of an output of the kind; -1 when the kind is not set.
int OutputImageIndex(TExpAttType kind);
constexpr bool IsOutputKind(std::int32_t kind) { return kind >= eatTEXT && kind <= eatBIGNUM; }
// Graphs and tables have 1..kMaxChannels channels, text and big numbers exactly one.
constexpr bool IsMultiChannel(TExpAttType kind) { return kind == eatGRAPH || kind == eatTABLE; }
inline constexpr std::int32_t kMaxChannels = 25;

} // namespace vork
