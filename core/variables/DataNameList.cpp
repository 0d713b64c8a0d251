#include "variables/DataNameList.h"

#include <algorithm>

namespace vork {

std::string TDataNameList::UpperName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

void TDataNameList::SetDataName(const std::string& name, TData* variable) {
  for (auto& entry : FNames)
    if (entry.second == variable) {
      entry.first = UpperName(name);
      return;
    }
  FNames.emplace_back(UpperName(name), variable);
}

void TDataNameList::RemoveData(const TData* variable) {
  FNames.erase(std::remove_if(FNames.begin(), FNames.end(), [variable](const auto& e) { return e.second == variable; }),
               FNames.end());
}

bool TDataNameList::HasDataName(std::string_view name) const { return Find(name) != nullptr; }

TData* TDataNameList::Find(std::string_view name) const {
  const std::string upper = UpperName(name);
  for (const auto& entry : FNames)
    if (entry.first == upper) return entry.second;
  return nullptr;
}

const char* TDataNameList::NameRuleMessage(std::string_view name) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const auto nameChar = [&letter](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_'; };
  if (name.find(' ') != std::string_view::npos) return "There can be no blanks in the name.";
  if (!std::all_of(name.begin(), name.end(), nameChar)) return "Invalid characters in variable name.";
  if (!name.empty() && !letter(name.front())) return "There must be at least one letter in the variable name.";
  return nullptr;
}

} // namespace vork
