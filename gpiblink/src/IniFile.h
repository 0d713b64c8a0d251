#pragma once
// MBX488.INI: a Windows-style profile file read the way the board library always read it.
// Section and key names match without regard to case; the first of duplicate sections or keys
// wins; lines starting with ';' are comments; blanks around names and values are dropped.
// Numbers are read from the first 49 bytes of a value (the old 50-byte buffer).

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vork::gpib {

class TIniFile {
public:
  static TIniFile FromText(const std::string& text);
  static TIniFile FromFile(const std::string& path); // a missing file reads as empty

  // The value as written (trimmed, cut), or nothing when the key is missing.
  std::optional<std::string> Text(const std::string& section, const std::string& key) const;
  // A number under the profile rules; `fallback` when the value is missing or empty.
  std::uint32_t Number(const std::string& section, const std::string& key,
                       std::uint32_t fallback) const;

private:
  std::map<std::string, std::map<std::string, std::string>> ASections; // upper-cased names
};

// Upper-cases, then "0X..." reads hex digits up to the first other character and anything else
// reads decimal digits up to the first non-digit (so "-1" and "" read as 0). Wraps modulo 2^32.
std::uint32_t ParseProfileNumber(const std::string& value);

} // namespace vork::gpib
