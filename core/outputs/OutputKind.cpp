/*
 * Turns type codes into display names and output kinds into tree image indexes, giving "" or -1
 * out of range.
 */
#include "outputs/OutputKind.h"

namespace vork {

std::string ExpAttTypeName(int type) {
  static const char* const names[] = {"String", "Integer", "Float", "Text", "Table", "Graph", "Bignum"};
  // The range 0..6 matches the seven names.
  if (type < 0 || type > 6) return {};
  return names[type];
}

// Subtracts two from the kind code, so consecutive output kinds get consecutive images.
int OutputImageIndex(TExpAttType kind) { return IsOutputKind(kind) ? kind - 2 : -1; }

} // namespace vork
