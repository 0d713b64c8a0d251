/*
 * Copies each line's text into large blocks that never move and renders the lines in order:
 * PlainText as bare text, Rtf with escapes and each heading wrapped in its own formatting group.
 */
#include "experiment/Listing.h"

#include <algorithm>
#include <cstring>

namespace vork {

std::string_view TListing::Store(std::string_view text) {
  // Empty text takes no room, so an empty line never opens a block.
  if (text.empty()) return {};
  if (text.size() > FLeft) {
    constexpr std::size_t kBlock = 64 * 1024;
    // A text longer than 64 KiB gets a block of exactly its size; the unused rest of the previous
    // block is abandoned.
    const std::size_t size = std::max(kBlock, text.size());
    FBlocks.push_back(std::make_unique_for_overwrite<char[]>(size));
    FFree = FBlocks.back().get();
    FLeft = size;
  }
  std::memcpy(FFree, text.data(), text.size());
  const std::string_view stored(FFree, text.size());
  FFree += text.size();
  FLeft -= text.size();
  return stored;
}

std::string TListing::PlainText() const {
  std::string out;
  for (const auto& line : FLines) {
    out += line.Text;
    out += '\n';
  }
  return out;
}

std::string TListing::Rtf() const {
  static const char hex[] = "0123456789abcdef";
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20\n";
  for (const auto& line : FLines) {
    if (line.Bold || line.Underline) out += '{';
    if (line.Bold) out += "\\b";
    if (line.Underline) out += "\\ul";
    if (line.Bold || line.Underline) out += ' ';
    for (const char c : line.Text) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '\\' || c == '{' || c == '}') {
        out += '\\';
        out += c;
      } else if (c == '\t') {
        out += "\\tab ";
      } else if (byte >= 0x80 || byte < 0x20) {
        // Control bytes too: a stray one would end a control word or break the line.
        out += "\\'";
        out += hex[byte >> 4];
        out += hex[byte & 15];
      } else {
        out += c;
      }
    }
    if (line.Bold || line.Underline) out += '}';
    out += "\\par\n";
  }
  out += "}\n";
  return out;
}

} // namespace vork
