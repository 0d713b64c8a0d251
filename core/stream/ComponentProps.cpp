/*
 * Holds a component's properties as a JSON object tree and converts it at the file boundary.
 * Setters write into the root. Getters read it back and return the fallback or an empty value when
 * a key is missing or holds another kind. ToJson walks the tree with its own writer and turns
 * Windows-1252 text back into UTF-8. FromJson parses UTF-8 text, keeps negative zero and limits
 * depth, then converts it with FromUtf8, so every held number is a double and every string is
 * Windows-1252.
 */
#include "stream/ComponentProps.h"

#include "base/Cp1252.h"
#include "base/Errors.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vork {

using nlohmann::json;

namespace {

constexpr int kMaxDepth = 64;

// Every failure of reading ends in this EReadError, including a depth overflow inside the parse
// callback.
[[noreturn]] void Fail() { throw EReadError("Error reading component"); }

// NaN and infinities become 0, since JSON has no spelling for them.
double Finite(double value) { return std::isfinite(value) ? value : 0; }

// The parser reads the integer "-0" as 0, while records have always kept a negative zero
// ("-0", as std::to_chars writes it). Outside strings it is handed over as "-0.0", which the
// parser reads with its sign.
std::string KeepNegativeZero(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    out += c;
    if (inString) {
      // A backslash copies the following character too, so an escaped quote does not end the
      // string.
      if (c == '\\' && i + 1 < text.size())
        out += text[++i];
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '0' &&
               (i + 2 >= text.size() || std::string_view("0123456789.eE").find(text[i + 2]) == std::string_view::npos)) {
      out += "0.0";
      ++i;
    }
  }
  return out;
}

// Parsed UTF-8 tree -> the held form: Windows-1252 strings and keys, every number a double.
json FromUtf8(const json& value) {
  switch (value.type()) {
  case json::value_t::object: {
    json out = json::object();
    for (const auto& [key, item] : value.items()) out[Utf8ToCp1252(key)] = FromUtf8(item);
    return out;
  }
  case json::value_t::array: {
    json out = json::array();
    for (const json& item : value) out.push_back(FromUtf8(item));
    return out;
  }
  case json::value_t::string: return Utf8ToCp1252(value.get_ref<const std::string&>());
  case json::value_t::number_integer:
  case json::value_t::number_unsigned:
  // Integers are held as doubles too, so a value read back is written again in to_chars form.
  case json::value_t::number_float: return Finite(value.get<double>());
  case json::value_t::boolean:
  case json::value_t::null: return value;
  case json::value_t::binary:
  // Neither kind is accepted as held data; both fail the read.
  case json::value_t::discarded: break;
  }
  Fail();
}

// The written form is the one records have always had: no blanks, control characters other
// than newline, return and tab as \u00XX, numbers in the shortest form that reads back the same
// double (std::to_chars: "10", "0.5", "1e+06"). The library's serializer spells some of these
// differently ("10.0", "\b"), which would change records already in files.
void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (unsigned char c : utf8) {
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
      if (c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
      } else {
        // Bytes from 0x20 up, including the UTF-8 sequences made by the conversion, are copied
        // unchanged.
        out += static_cast<char>(c);
      }
    }
  }
  out += '"';
}

void AppendJson(std::string& out, const json& value) {
  switch (value.type()) {
  case json::value_t::object: {
    out += '{';
    bool first = true;
    // Keys come out in the object's own order. For nlohmann::json's default map that is byte
    // order, so the output is repeatable.
    for (const auto& [key, item] : value.items()) {
      if (!first) out += ',';
      first = false;
      AppendJsonString(out, Cp1252ToUtf8(key));
      out += ':';
      AppendJson(out, item);
    }
    out += '}';
    return;
  }
  case json::value_t::array: {
    out += '[';
    bool first = true;
    for (const json& item : value) {
      if (!first) out += ',';
      first = false;
      AppendJson(out, item);
    }
    out += ']';
    return;
  }
  case json::value_t::string:
    AppendJsonString(out, Cp1252ToUtf8(value.get_ref<const std::string&>()));
    return;
  case json::value_t::number_integer:
  case json::value_t::number_unsigned:
  case json::value_t::number_float: {
    char buf[32];
    // to_chars without a format gives the shortest text that reads back as the same double; 32
    // bytes holds any of them.
    auto r = std::to_chars(buf, buf + sizeof buf, Finite(value.get<double>()));
    out.append(buf, r.ptr);
    return;
  }
  case json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
  case json::value_t::null:
  case json::value_t::binary:
  // The setters never store these kinds; they are written as null rather than failing.
  case json::value_t::discarded: out += "null"; return;
  }
}

const json* Find(const json& root, const std::string& key) {
  auto it = root.find(key);
  return it == root.end() ? nullptr : &*it;
}

template <class TItem, class TRead>
std::vector<TItem> ReadArray(const json* value, TRead read) {
  std::vector<TItem> out;
  // Each element goes through `read`, even one of the wrong kind, so the list has the array's
  // length.
  if (value == nullptr || !value->is_array()) return out;
  out.reserve(value->size());
  for (const json& item : *value) out.push_back(read(item));
  return out;
}

double NumberOf(const json& item) { return item.is_number() ? item.get<double>() : 0; }
std::string StringOf(const json& item) { return item.is_string() ? item.get<std::string>() : std::string(); }

} // namespace

TComponentProps::TComponentProps() : FRoot(std::make_unique<json>(json::object())) {}
TComponentProps::TComponentProps(const TComponentProps& other) : FRoot(std::make_unique<json>(*other.FRoot)) {}
TComponentProps::TComponentProps(TComponentProps&& other) noexcept : FRoot(std::move(other.FRoot)) {
  // The moved-from object gets a fresh empty object, which keeps the rule that FRoot is never
  // null.
  other.FRoot = std::make_unique<json>(json::object());
}
TComponentProps& TComponentProps::operator=(const TComponentProps& other) {
  if (this != &other) *FRoot = *other.FRoot;
  return *this;
}
TComponentProps& TComponentProps::operator=(TComponentProps&& other) noexcept {
  // Swapping hands this object's old tree to `other`, which stays a valid object.
  std::swap(FRoot, other.FRoot);
  return *this;
}
TComponentProps::~TComponentProps() = default;

void TComponentProps::SetString(const std::string& key, const std::string& value) { (*FRoot)[key] = value; }
void TComponentProps::SetNumber(const std::string& key, double value) { (*FRoot)[key] = Finite(value); }
void TComponentProps::SetBool(const std::string& key, bool value) { (*FRoot)[key] = value; }
void TComponentProps::SetObject(const std::string& key, const TComponentProps& value) {
  (*FRoot)[key] = *value.FRoot;
}

void TComponentProps::SetNumbers(const std::string& key, const std::vector<double>& values) {
  json array = json::array();
  for (double v : values) array.push_back(Finite(v));
  (*FRoot)[key] = std::move(array);
}

void TComponentProps::SetStrings(const std::string& key, const std::vector<std::string>& values) {
  (*FRoot)[key] = values;
}

void TComponentProps::SetObjects(const std::string& key, const std::vector<TComponentProps>& values) {
  json array = json::array();
  for (const TComponentProps& v : values) array.push_back(*v.FRoot);
  (*FRoot)[key] = std::move(array);
}

std::string TComponentProps::GetString(const std::string& key, const std::string& fallback) const {
  const json* v = Find(*FRoot, key);
  return v != nullptr && v->is_string() ? v->get<std::string>() : fallback;
}

double TComponentProps::GetNumber(const std::string& key, double fallback) const {
  const json* v = Find(*FRoot, key);
  return v != nullptr && v->is_number() ? v->get<double>() : fallback;
}

int TComponentProps::GetInt(const std::string& key, int fallback) const {
  const double d = GetNumber(key, fallback);
  // Out-of-range values give the fallback. In range, the cast truncates toward zero: 2.9 gives 2,
  // -2.9 gives -2, and 3e9 gives the fallback.
  if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())) return fallback;
  return static_cast<int>(d);
}

bool TComponentProps::GetBool(const std::string& key, bool fallback) const {
  const json* v = Find(*FRoot, key);
  return v != nullptr && v->is_boolean() ? v->get<bool>() : fallback;
}

TComponentProps TComponentProps::GetObject(const std::string& key) const {
  TComponentProps out;
  const json* v = Find(*FRoot, key);
  // The subtree is copied, so changing the result leaves this object as it was.
  if (v != nullptr && v->is_object()) *out.FRoot = *v;
  return out;
}

std::vector<double> TComponentProps::GetNumbers(const std::string& key) const {
  return ReadArray<double>(Find(*FRoot, key), NumberOf);
}

std::vector<std::string> TComponentProps::GetStrings(const std::string& key) const {
  return ReadArray<std::string>(Find(*FRoot, key), StringOf);
}

std::vector<TComponentProps> TComponentProps::GetObjects(const std::string& key) const {
  return ReadArray<TComponentProps>(Find(*FRoot, key), [](const json& item) {
    TComponentProps p;
    if (item.is_object()) *p.FRoot = item;
    return p;
  });
}

bool TComponentProps::Has(const std::string& key) const { return FRoot->contains(key); }
bool TComponentProps::Empty() const { return FRoot->empty(); }

std::string TComponentProps::ToJson() const {
  std::string out;
  AppendJson(out, *FRoot);
  return out;
}

TComponentProps TComponentProps::FromJson(std::string_view text) {
  // The depth check runs as the parser opens each level, before hostile nesting can make the
  // tree (or its destruction) deep.
  const json::parser_callback_t limitDepth = [](int depth, json::parse_event_t event, json&) {
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth > kMaxDepth)
      Fail();
    return true;
  };
  json parsed;
  try {
    // The rewrite copies the text, so it is done only when "-0" occurs at all.
    if (text.find("-0") != std::string_view::npos) {
      const std::string kept = KeepNegativeZero(text);
      parsed = json::parse(kept.begin(), kept.end(), limitDepth);
    } else {
      parsed = json::parse(text.begin(), text.end(), limitDepth);
    }
  } catch (const json::exception&) {
    // Parser errors become EReadError. The EReadError thrown by the depth callback is not a
    // json::exception, so it passes through unchanged.
    Fail();
  }
  // A top-level array, string or number fails too, which keeps the rule that the root is an
  // object.
  if (!parsed.is_object()) Fail();
  TComponentProps props;
  *props.FRoot = FromUtf8(parsed);
  return props;
}

} // namespace vork
