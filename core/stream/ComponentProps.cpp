#include "stream/ComponentProps.h"

#include "base/Cp1252.h"
#include "base/Errors.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vork {

void TComponentProps::SetString(const std::string& key, const std::string& value) {
  TValue v;
  v.Kind = TValue::TKind::String;
  v.Text = value;
  FValues[key] = v;
}

void TComponentProps::SetNumber(const std::string& key, double value) {
  TValue v;
  v.Kind = TValue::TKind::Number;
  v.Number = std::isfinite(value) ? value : 0;
  FValues[key] = v;
}

void TComponentProps::SetBool(const std::string& key, bool value) {
  TValue v;
  v.Kind = TValue::TKind::Bool;
  v.Flag = value;
  FValues[key] = v;
}

std::string TComponentProps::GetString(const std::string& key, const std::string& fallback) const {
  auto it = FValues.find(key);
  return it != FValues.end() && it->second.Kind == TValue::TKind::String ? it->second.Text : fallback;
}

double TComponentProps::GetNumber(const std::string& key, double fallback) const {
  auto it = FValues.find(key);
  return it != FValues.end() && it->second.Kind == TValue::TKind::Number ? it->second.Number : fallback;
}

int TComponentProps::GetInt(const std::string& key, int fallback) const {
  const double d = GetNumber(key, fallback);
  if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())) return fallback;
  return static_cast<int>(d);
}

bool TComponentProps::GetBool(const std::string& key, bool fallback) const {
  auto it = FValues.find(key);
  return it != FValues.end() && it->second.Kind == TValue::TKind::Bool ? it->second.Flag : fallback;
}

namespace {

void AppendJsonString(std::string& out, const std::string& utf8) {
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
        out += static_cast<char>(c);
      }
    }
  }
  out += '"';
}

class TJsonReader {
public:
  explicit TJsonReader(std::string_view text) : FText(text) {}

  [[noreturn]] void Fail() { throw EReadError("Error reading component"); }

  void SkipBlanks() {
    while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\n' || FText[FPos] == '\r' ||
                                   FText[FPos] == '\t'))
      ++FPos;
  }
  bool Eat(char c) {
    SkipBlanks();
    if (FPos < FText.size() && FText[FPos] == c) {
      ++FPos;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Eat(c)) Fail();
  }
  bool AtEnd() {
    SkipBlanks();
    return FPos >= FText.size();
  }
  char Peek() {
    SkipBlanks();
    return FPos < FText.size() ? FText[FPos] : '\0';
  }

  unsigned Hex4() {
    if (FPos + 4 > FText.size()) Fail();
    unsigned v = 0;
    auto r = std::from_chars(FText.data() + FPos, FText.data() + FPos + 4, v, 16);
    if (r.ptr != FText.data() + FPos + 4) Fail();
    FPos += 4;
    return v;
  }

  std::string String() { // returns UTF-8
    Expect('"');
    std::string out;
    while (true) {
      if (FPos >= FText.size()) Fail();
      const char c = FText[FPos++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (FPos >= FText.size()) Fail();
      const char e = FText[FPos++];
      switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        unsigned cp = Hex4();
        if (cp >= 0xD800 && cp < 0xDC00) { // surrogate pair: outside Windows-1252 anyway
          if (FPos + 6 <= FText.size() && FText[FPos] == '\\' && FText[FPos + 1] == 'u') {
            FPos += 2;
            Hex4();
          }
          cp = '?';
        }
        AppendUtf8(out, cp);
        break;
      }
      default: Fail();
      }
    }
  }

  double Number() {
    SkipBlanks();
    const char* begin = FText.data() + FPos;
    double v = 0;
    auto r = std::from_chars(begin, FText.data() + FText.size(), v);
    if (r.ec != std::errc() || r.ptr == begin) Fail();
    FPos += static_cast<std::size_t>(r.ptr - begin);
    return v;
  }

  void Word(std::string_view w) {
    SkipBlanks();
    if (FText.substr(FPos, w.size()) != w) Fail();
    FPos += w.size();
  }

  // Skips any value; depth bounds nesting so that hostile input cannot exhaust the stack.
  void SkipValue(int depth) {
    if (depth > 64) Fail();
    switch (Peek()) {
    case '"': String(); return;
    case '{':
      Expect('{');
      if (Eat('}')) return;
      do {
        String();
        Expect(':');
        SkipValue(depth + 1);
      } while (Eat(','));
      Expect('}');
      return;
    case '[':
      Expect('[');
      if (Eat(']')) return;
      do SkipValue(depth + 1);
      while (Eat(','));
      Expect(']');
      return;
    case 't': Word("true"); return;
    case 'f': Word("false"); return;
    case 'n': Word("null"); return;
    default: Number(); return;
    }
  }

private:
  std::string_view FText;
  std::size_t FPos = 0;
};

} // namespace

std::string TComponentProps::ToJson() const {
  std::string out = "{";
  bool first = true;
  for (const auto& [key, value] : FValues) {
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, Cp1252ToUtf8(key));
    out += ':';
    switch (value.Kind) {
    case TValue::TKind::String: AppendJsonString(out, Cp1252ToUtf8(value.Text)); break;
    case TValue::TKind::Bool: out += value.Flag ? "true" : "false"; break;
    case TValue::TKind::Number: {
      char buf[32];
      auto r = std::to_chars(buf, buf + sizeof buf, value.Number);
      out.append(buf, r.ptr);
      break;
    }
    }
  }
  out += '}';
  return out;
}

TComponentProps TComponentProps::FromJson(std::string_view json) {
  TComponentProps props;
  TJsonReader r(json);
  r.Expect('{');
  if (!r.Eat('}')) {
    do {
      const std::string key = Utf8ToCp1252(r.String());
      r.Expect(':');
      switch (r.Peek()) {
      case '"': props.SetString(key, Utf8ToCp1252(r.String())); break;
      case 't': r.Word("true"); props.SetBool(key, true); break;
      case 'f': r.Word("false"); props.SetBool(key, false); break;
      case '{':
      case '[':
      case 'n': r.SkipValue(1); break;
      default: props.SetNumber(key, r.Number()); break;
      }
    } while (r.Eat(','));
    r.Expect('}');
  }
  if (!r.AtEnd()) r.Fail();
  return props;
}

} // namespace vork
