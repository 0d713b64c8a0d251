/*
 * Converts between Windows-1252 bytes and UTF-8. CodePoint maps each byte, using the table for
 * 0x80..0x9F, and AppendUtf8 encodes the result. In the other direction, the decoder gathers a
 * UTF-8 sequence into a code point, and ToCp1252 maps it back, with '?' for anything it cannot
 * hold. The five undefined bytes map to and from the C1 control of the same value, so a round trip
 * keeps every byte.
 */
#include "base/Cp1252.h"

#include <array>
#include <cstdint>

namespace vork {

namespace {

// Code points of 0x80..0x9F; 0 marks the five bytes that Windows-1252 leaves undefined,
// which are kept as the C1 control of the same number so that nothing is lost.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t CodePoint(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) {
    const char32_t cp = kHigh[c - 0x80];
    // 0x80 gives U+20AC, while the undefined 0x81 stays U+0081.
    return cp ? cp : c;
  }
  return c;
}

char ToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == cp || (kHigh[i] == 0 && cp == 0x80 + i)) return static_cast<char>(0x80 + i);
  // Any other code point, such as U+0100 or U+0080, becomes '?'.
  return '?';
}

} // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  // At most three bytes are written, so cp must stay below U+10000; U+20AC gives E2 82 AC.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  // One byte is reserved per input byte, the ASCII case; longer output simply grows.
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, CodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      out += '?';
      ++i;
      continue;
    }
    // The continuation bytes reach index i+extra, which must lie inside the text; a lone 0xC3 at
    // the end gives '?' and stops.
    if (i + static_cast<std::size_t>(extra) >= text.size()) { // sequence cut short
      out += '?';
      break;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Only the lead byte is replaced and skipped, so the byte after it is decoded on its own.
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    out += ToCp1252(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

} // namespace vork
