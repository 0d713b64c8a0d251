#include "experiment/Listing.h"

namespace vork {

std::string TListing::PlainText() const {
  std::string out;
  for (const auto& line : FLines) {
    out += line.Text;
    out += '\n';
  }
  return out;
}

} // namespace vork
