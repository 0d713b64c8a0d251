/*
 * Keeps the known version texts and maps a text to its 1-based number. It also checks whether a
 * text has a number from its fifth character on.
 */
#include "stream/VORKVersion.h"

#include <array>
#include <charconv>

namespace vork {

const TVORKVersion VORKVersion;

namespace {
constexpr std::array<std::string_view, 6> kVersionTexts = {"VORK 1.0", "VORK 1.1", "VORK 1.2",
                                                          "VORK 1.3", "VORK 1.4", "VORK 1.5"};
}

std::string Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return std::string(text.substr(b, e - b));
}

int TVORKVersion::LookUp(std::string_view text) const {
  for (std::size_t i = 0; i < kVersionTexts.size(); ++i)
    if (kVersionTexts[i] == text) return static_cast<int>(i) + 1;
  return 0;
}

bool TVORKVersion::IsVersionText(std::string_view text) const {
  if (text.size() <= 4) return false;
  std::string number = Trim(text.substr(4));
  // std::from_chars accepts no leading plus sign, so one is dropped first; "VORK +1.5" passes.
  if (!number.empty() && number.front() == '+') number.erase(0, 1);
  if (number.empty()) return false;
  double value = 0;
  const char* end = number.data() + number.size();
  auto r = std::from_chars(number.data(), end, value);
  return r.ec == std::errc() && r.ptr == end;
}

} // namespace vork
