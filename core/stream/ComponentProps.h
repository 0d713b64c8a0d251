#pragma once
// The display properties of a component (a window's font, colours, sizes, its series and
// columns...) as they are kept in files: a JSON object in UTF-8. Readers take the keys they
// know and ignore the rest; a missing key, or a value of another kind, means its default.
// Strings and keys are held here in Windows-1252 like all core text and converted only at the
// JSON boundary.
//
// Values are strings, numbers, booleans, nested objects (another TComponentProps) and arrays
// of numbers, strings or objects. Keys are written in byte order of their Windows-1252 form
// and numbers in their shortest round-trip form, so a record written once is written again
// byte for byte.

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vork {

class TComponentProps {
public:
  TComponentProps();
  TComponentProps(const TComponentProps& other);
  TComponentProps(TComponentProps&& other) noexcept;
  TComponentProps& operator=(const TComponentProps& other);
  TComponentProps& operator=(TComponentProps&& other) noexcept;
  ~TComponentProps();

  void SetString(const std::string& key, const std::string& value);
  void SetNumber(const std::string& key, double value); // not finite: stored as 0
  void SetBool(const std::string& key, bool value);
  void SetObject(const std::string& key, const TComponentProps& value);
  void SetNumbers(const std::string& key, const std::vector<double>& values);
  void SetStrings(const std::string& key, const std::vector<std::string>& values);
  void SetObjects(const std::string& key, const std::vector<TComponentProps>& values);

  std::string GetString(const std::string& key, const std::string& fallback = {}) const;
  double GetNumber(const std::string& key, double fallback = 0) const;
  int GetInt(const std::string& key, int fallback = 0) const;
  bool GetBool(const std::string& key, bool fallback = false) const;
  // A missing key or another kind of value gives an empty object or list. Inside a list an
  // element of another kind reads as 0, "" or an empty object, so positions are kept.
  TComponentProps GetObject(const std::string& key) const;
  std::vector<double> GetNumbers(const std::string& key) const;
  std::vector<std::string> GetStrings(const std::string& key) const;
  std::vector<TComponentProps> GetObjects(const std::string& key) const;

  bool Has(const std::string& key) const;
  bool Empty() const;

  std::string ToJson() const;
  // Parses a JSON object. Throws EReadError on text that is not one, or that nests deeper
  // than 64 levels.
  static TComponentProps FromJson(std::string_view json);

private:
  // Always an object; strings and keys in Windows-1252, numbers as doubles.
  std::unique_ptr<nlohmann::json> FRoot;
};

} // namespace vork
