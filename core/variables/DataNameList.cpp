/*
 * Keeps a case-insensitive two-way index between variables and their names. FNameOf maps each
 * variable to its upper-cased name and listing order, and FByName maps each name to every variable
 * holding it; SetDataName and RemoveData keep the two in step. When a name is shared, Find returns
 * the earliest-listed holder, and a rename keeps the variable's original order. NameRuleMessage
 * checks a proposed name against the naming rule.
 */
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
  std::string upper = UpperName(name);
  std::uint64_t order = 0;
  if (auto it = FNameOf.find(variable); it != FNameOf.end()) {
    // Renaming to a name that differs only in case changes nothing, for example "x" to "X".
    if (it->second.Name == upper) return;
    Unlist(it->second.Name, variable);
    it->second.Name = upper;
    // Keeping the first order means a rename never changes which holder of a shared name Find
    // returns.
    order = it->second.Order;
  } else {
    order = FNextOrder++;
    FNameOf.emplace(variable, TListed{upper, order});
  }
  FByName[std::move(upper)].push_back({variable, order});
}

void TDataNameList::Unlist(const std::string& name, const TData* variable) {
  const auto it = FByName.find(name);
  if (it == FByName.end()) return;
  auto& entries = it->second;
  entries.erase(std::remove_if(entries.begin(), entries.end(), [variable](const TEntry& e) { return e.Variable == variable; }),
                entries.end());
  // Empty buckets are dropped so that Find and HasDataName return null and false for names no
  // longer held.
  if (entries.empty()) FByName.erase(it);
}

void TDataNameList::RemoveData(const TData* variable) {
  const auto it = FNameOf.find(variable);
  if (it == FNameOf.end()) return;
  Unlist(it->second.Name, variable);
  FNameOf.erase(it);
}

bool TDataNameList::HasDataName(std::string_view name) const { return Find(name) != nullptr; }

TData* TDataNameList::Find(std::string_view name) const {
  const auto it = FByName.find(UpperName(name));
  if (it == FByName.end()) return nullptr;
  const TEntry* first = nullptr;
  for (const TEntry& e : it->second)
    if (!first || e.Order < first->Order) first = &e;
  return first ? first->Variable : nullptr;
}

const char* TDataNameList::NameRuleMessage(std::string_view name) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const auto nameChar = [&letter](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_'; };
  // Blanks are tested first, so "a b" gets the blanks message rather than the invalid-character
  // one. An empty name passes every test and yields null.
  if (name.find(' ') != std::string_view::npos) return "There can be no blanks in the name.";
  if (!std::all_of(name.begin(), name.end(), nameChar)) return "Invalid characters in variable name.";
  if (!name.empty() && !letter(name.front())) return "There must be at least one letter in the variable name.";
  return nullptr;
}

} // namespace vork
