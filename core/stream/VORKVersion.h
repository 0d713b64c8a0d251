#pragma once
// The table of file versions. Every file is written with the current version text; records
// that changed over time test the version number of the file being read.

#include <string>
#include <string_view>

namespace vork {

class TVORKVersion {
public:
  // The number of the version whose text equals `text` exactly, or 0.
  int LookUp(std::string_view text) const;
  // True when the text from its fifth character on, trimmed, is a floating-point number.
  bool IsVersionText(std::string_view text) const;
  std::string CurrentVersionText() const { return "VORK " + std::string("1.5"); }
  int CurrentVersion() const { return 6; }
};

extern const TVORKVersion VORKVersion;

// Versions that records test.
inline constexpr int kVersionCommentedOut = 5; // "VORK 1.4": commands carry a commented-out byte

std::string Trim(std::string_view text);

} // namespace vork
