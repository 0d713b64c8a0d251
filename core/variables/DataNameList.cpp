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

} // namespace vork
