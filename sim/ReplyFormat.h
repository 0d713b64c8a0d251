#pragma once
// Reply templates: the "{:.2f}" fields of the definition format, plus our own named fields.

#include <functional>
#include <optional>
#include <string>

namespace vork::sim {

// Formats one value with a Python-style format (the part after ':'), e.g. ".3f", "d",
// "+08.2e", "s". An empty format prints the text unchanged.
std::string FormatValue(const std::string& value, const std::string& format);

// Expands every {field} or {field:format} in the template: the field name (empty for the plain
// "{}") goes to lookup, which answers the value text; "{{" and "}}" stand for braces.
std::string ExpandTemplate(const std::string& templ,
                           const std::function<std::string(const std::string& field)>& lookup);

// Matches a message against a setter template with one field ("!FREQ {:.2f}") and answers the
// text in the field's place, or nothing when the message does not fit.
std::optional<std::string> MatchTemplate(const std::string& templ, const std::string& message);

} // namespace vork::sim
