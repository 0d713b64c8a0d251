/*
 * Parses profile text into a map of sections, each holding a map of keys to values. Section and
 * key names are upper-cased, so lookups match in any case. FromFile reads the whole file and hands
 * it to FromText. Text finds a value by name, and Number passes the first kValueLimit bytes of
 * that value to ParseProfileNumber. Keys are stored only while a section is open, so lines before
 * the first section header are dropped.
 */
#include "IniFile.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace vork::gpib {

namespace {

constexpr std::size_t kValueLimit = 49;

std::string Upper(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return "";
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

} // namespace

TIniFile TIniFile::FromText(const std::string& text) {
  TIniFile ini;
  std::istringstream in(text);
  std::string line;
  // Null whenever keys must be skipped: before the first header, and after a repeated header until
  // the next new one.
  std::map<std::string, std::string>* section = nullptr;
  std::map<std::string, bool> seen;
  while (std::getline(in, line)) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';')
      continue;
    if (t[0] == '[') {
      const auto close = t.find(']');
      // A header without ']' takes everything after '[' as its name, so "[gpib0" names section
      // GPIB0.
      const std::string name = Upper(Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
      // A repeated section adds nothing: the first one is the one read.
      section = seen[name] ? nullptr : &ini.ASections[name];
      seen[name] = true;
      continue;
    }
    const auto eq = t.find('=');
    // Lines with no '=' are ignored, as are keys outside an open section.
    if (!section || eq == std::string::npos)
      continue;
    const std::string key = Upper(Trim(t.substr(0, eq)));
    std::string value = Trim(t.substr(eq + 1));
    // Quotes around a whole value are not part of it.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // emplace leaves an existing key untouched, so the first of repeated keys in a section keeps
    // its value.
    section->emplace(key, value);
  }
  return ini;
}

TIniFile TIniFile::FromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file yields an object with no sections, so every lookup falls back.
  if (!in)
    return {};
  std::ostringstream all;
  all << in.rdbuf();
  return FromText(all.str());
}

std::optional<std::string> TIniFile::Text(const std::string& section, const std::string& key) const {
  const auto s = ASections.find(Upper(section));
  if (s == ASections.end())
    return std::nullopt;
  const auto k = s->second.find(Upper(key));
  if (k == s->second.end())
    return std::nullopt;
  return k->second;
}

std::uint32_t TIniFile::Number(const std::string& section, const std::string& key,
                               std::uint32_t fallback) const {
  const auto text = Text(section, key);
  if (!text || text->empty())
    return fallback;
  // Numbers went through a 50-byte buffer: what did not fit was never seen.
  return ParseProfileNumber(text->substr(0, kValueLimit));
}

std::uint32_t ParseProfileNumber(const std::string& raw) {
  const std::string value = Upper(raw);
  std::uint32_t result = 0;
  // Example: "0x1f" upper-cases to "0X1F" and reads 1*16+15 = 31, while "0x" alone reads 0.
  if (value.size() >= 2 && value[0] == '0' && value[1] == 'X') {
    for (std::size_t i = 2; i < value.size(); ++i) {
      const char c = value[i];
      std::uint32_t digit;
      if (c >= '0' && c <= '9')
        digit = static_cast<std::uint32_t>(c - '0');
      else if (c >= 'A' && c <= 'F')
        digit = static_cast<std::uint32_t>(c - 'A' + 10);
      else
        break;
      result = result * 16u + digit;
    }
    return result;
  }
  // Example: "12ms" reads 12, stopping at 'M'. A leading '+' or '-' stops at once and gives 0.
  for (char c : value) {
    if (c < '0' || c > '9')
      break;
    result = result * 10u + static_cast<std::uint32_t>(c - '0');
  }
  return result;
}

} // namespace vork::gpib
