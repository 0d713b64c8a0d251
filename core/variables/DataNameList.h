#pragma once
// The names of the variables of one list, upper-cased, each with its variable: the list's
// test for "name in use", which ignores case.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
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
  int Count() const { return static_cast<int>(FNameOf.size()); }

  // Names are compared in upper case; only ASCII letters have a case in variable names.
  static std::string UpperName(std::string_view name);
  // The naming rule (letters, digits and "_", beginning with a letter), so that an
  // expression can never read a name as something else ("x-1", "SIN("): the message for the
  // first rule that a non-empty name breaks, or null when it keeps them all.
  static const char* NameRuleMessage(std::string_view name);

private:
  // Both directions are hashed, so that reading, naming and destroying an experiment's
  // variables cost the same per variable however many there are. A name held by more than
  // one variable finds the one listed first (Order: when it was first listed).
  struct TListed {
    std::string Name;
    std::uint64_t Order;
  };
  struct TEntry {
    TData* Variable;
    std::uint64_t Order;
  };
  void Unlist(const std::string& name, const TData* variable);

  std::unordered_map<const TData*, TListed> FNameOf;
  std::unordered_map<std::string, std::vector<TEntry>> FByName;
  std::uint64_t FNextOrder = 0;
};

} // namespace vork
