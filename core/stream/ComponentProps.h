#pragma once
// The display properties of a component (a window's font, colours, sizes...) as they are
// kept in files: a flat JSON object in UTF-8. Readers take the keys they know and ignore the
// rest; a missing key means its default. Strings are held here in Windows-1252 like all
// core text and converted when written.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vork {

class TComponentProps {
public:
  void SetString(const std::string& key, const std::string& value);
  void SetNumber(const std::string& key, double value);
  void SetBool(const std::string& key, bool value);

  std::string GetString(const std::string& key, const std::string& fallback = {}) const;
  double GetNumber(const std::string& key, double fallback = 0) const;
  int GetInt(const std::string& key, int fallback = 0) const;
  bool GetBool(const std::string& key, bool fallback = false) const;
  bool Has(const std::string& key) const { return FValues.count(key) != 0; }
  bool Empty() const { return FValues.empty(); }

  std::string ToJson() const;
  // Parses a JSON object; nested arrays and objects are skipped. Throws EReadError on text
  // that is not a JSON object.
  static TComponentProps FromJson(std::string_view json);

private:
  struct TValue {
    enum class TKind { String, Number, Bool } Kind = TKind::String;
    std::string Text;
    double Number = 0;
    bool Flag = false;
  };
  std::map<std::string, TValue> FValues;
};

} // namespace vork
