#pragma once
// The names of the variables of one list, upper-cased, each with its variable: the list's
// test for "name in use", which ignores case.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vork {

class TData;

class TDataNameList {
public:
  // Adds the name for variable, or renames variable's entry when it is already listed.
  void SetDataName(const std::string& name, TData* variable);
  void RemoveData(const TData* variable);
  // Compares without regard to case.
  bool HasDataName(std::string_view name) const;
  // The variable listed under name (any case), or null.
  TData* Find(std::string_view name) const;
  int Count() const { return static_cast<int>(FNames.size()); }

  // Names are compared in upper case; only ASCII letters have a case in variable names.
  static std::string UpperName(std::string_view name);

private:
  std::vector<std::pair<std::string, TData*>> FNames;
};

} // namespace vork
