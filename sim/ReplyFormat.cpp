/*
 * Applies Python-style format specs to value text by rewriting them as printf formats, expands
 * brace fields in reply templates, and extracts the one field value from a message that fits a
 * setter template. ExpandTemplate splits each field into a name and a spec, passes the name to the
 * caller's lookup and hands the answer to FormatValue. MatchTemplate stands apart from the other
 * two: it compares only the text before and after the first brace pair.
 */
#include "ReplyFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vork::sim {

namespace {

// Integer types are printed through an ll length modifier; '%' counts as a float type because it
// is printed with %f after scaling.
bool IsInteger(char type) { return type == 'd' || type == 'x' || type == 'X' || type == 'o'; }
bool IsFloat(char type) {
  return type == 'f' || type == 'F' || type == 'e' || type == 'E' || type == 'g' || type == 'G' ||
         type == '%';
}

} // namespace

std::string FormatValue(const std::string& value, const std::string& format) {
  if (format.empty())
    return value;
  // [[fill]align][sign][0][width][.precision][type]; fill and align are dropped.
  std::size_t i = 0;
  // A fill character counts only when an align mark follows it, so "0>5" skips two characters and
  // ">5" skips one; a leading '0' with no align mark is left for the flags.
  if (format.size() >= 2 && (format[1] == '<' || format[1] == '>' || format[1] == '^'))
    i = 2;
  else if (format[0] == '<' || format[0] == '>' || format[0] == '^')
    i = 1;
  std::string flags;
  // Trace "+08.2e": flags "+0", width "8", precision "2", type 'e', giving "%+08.2e".
  while (i < format.size() && (format[i] == '+' || format[i] == '-' || format[i] == ' ' || format[i] == '0'))
    flags += format[i++];
  std::string width;
  while (i < format.size() && format[i] >= '0' && format[i] <= '9')
    width += format[i++];
  std::string precision;
  if (i < format.size() && format[i] == '.') {
    ++i;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9')
      precision += format[i++];
  }
  // With no type letter the value prints as a string; an unrecognised letter also falls to the
  // string branch.
  char type = i < format.size() ? format[i] : 's';
  std::string fmt = "%" + flags + width + (precision.empty() ? "" : "." + precision);
  // snprintf cuts any result longer than 511 characters.
  char buffer[512];
  if (IsInteger(type)) {
    // Text is parsed as a double and rounded, so "2.6" with "d" prints 3; text that does not parse
    // gives 0.
    const long long v = std::llround(std::strtod(value.c_str(), nullptr));
    fmt += std::string("ll") + (type == 'd' ? 'd' : type);
    std::snprintf(buffer, sizeof buffer, fmt.c_str(), v);
  } else if (IsFloat(type)) {
    const double v = std::strtod(value.c_str(), nullptr);
    fmt += type == '%' ? 'f' : type;
    // With "{:.1%}" and value "0.256" this prints "25.6", and the '%' sign is appended below.
    std::snprintf(buffer, sizeof buffer, fmt.c_str(), type == '%' ? v * 100.0 : v);
    if (type == '%')
      return std::string(buffer) + "%";
  } else {
    fmt += 's';
    std::snprintf(buffer, sizeof buffer, fmt.c_str(), value.c_str());
  }
  return buffer;
}

std::string ExpandTemplate(const std::string& templ,
                           const std::function<std::string(const std::string& field)>& lookup) {
  std::string out;
  for (std::size_t i = 0; i < templ.size(); ++i) {
    const char c = templ[i];
    // A doubled brace emits one brace; a lone '}' is not special and is copied by the next test.
    if ((c == '{' || c == '}') && i + 1 < templ.size() && templ[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c != '{') {
      out += c;
      continue;
    }
    const std::size_t close = templ.find('}', i);
    // An unclosed '{' copies the rest of the template verbatim and ends the expansion.
    if (close == std::string::npos) {
      out += templ.substr(i);
      break;
    }
    std::string field = templ.substr(i + 1, close - i - 1);
    std::string format;
    // The format follows the last ':' ("counter:n:.2f"); a plain ":.2f" has an empty name.
    const std::size_t colon = field.rfind(':');
    // For "counter:n:.2f" the head is "counter:n", which is not in the list, so the name is
    // "counter:n" and the format is ".2f". For "counter:n" the head "counter" is in the list, so
    // the whole text stays the name and no format applies.
    if (colon != std::string::npos) {
      const std::string head = field.substr(0, colon);
      const bool named = head == "counter" || head == "noise" || head == "link";
      if (!named) {
        format = field.substr(colon + 1);
        field = head;
      }
    }
    out += FormatValue(lookup(field), format);
    // Setting i to the closing brace lets the loop increment step past it.
    i = close;
  }
  return out;
}

std::optional<std::string> MatchTemplate(const std::string& templ, const std::string& message) {
  // Only the first brace pair is a field; any later braces are compared as literal suffix text.
  const std::size_t open = templ.find('{');
  if (open == std::string::npos)
    return templ == message ? std::optional<std::string>("") : std::nullopt;
  const std::size_t close = templ.find('}', open);
  if (close == std::string::npos)
    return std::nullopt;
  const std::string prefix = templ.substr(0, open);
  const std::string suffix = templ.substr(close + 1);
  // Keeps the prefix and suffix from overlapping. For example, "!FREQ {:.2f}" against "!FREQ
  // 12.50" gives prefix "!FREQ ", an empty suffix and the value "12.50".
  if (message.size() < prefix.size() + suffix.size())
    return std::nullopt;
  if (message.compare(0, prefix.size(), prefix) != 0)
    return std::nullopt;
  if (message.compare(message.size() - suffix.size(), suffix.size(), suffix) != 0)
    return std::nullopt;
  std::string value = message.substr(prefix.size(), message.size() - prefix.size() - suffix.size());
  // An empty field is rejected, so "!FREQ " alone does not match.
  if (value.empty())
    return std::nullopt;
  return value;
}

} // namespace vork::sim
