#pragma once
// The model of a combo box in a dialog presenter: items (text and the object they stand
// for), the picked item, and the text in the edit part (which the user may type into).

#include "base/Object.h"

#include <string>
#include <vector>

namespace vork {

struct TComboItem {
  std::string Text;
  TObject* Object = nullptr;
};

class TComboBoxModel {
public:
  std::vector<TComboItem> Items;
  int ItemIndex = -1;
  std::string Text;
  bool Visible = true;
  bool Enabled = true;

  int Count() const { return static_cast<int>(Items.size()); }
  int AddItem(const std::string& text, TObject* object = nullptr) {
    Items.push_back({text, object});
    return Count() - 1;
  }
  int IndexOfObject(const TObject* object) const {
    for (int i = 0; i < Count(); ++i)
      if (Items[static_cast<std::size_t>(i)].Object == object) return i;
    return -1;
  }
  int IndexOfText(const std::string& text) const {
    for (int i = 0; i < Count(); ++i)
      if (Items[static_cast<std::size_t>(i)].Text == text) return i;
    return -1;
  }
  // Picks an item (-1: none); the edit part shows its text.
  void Select(int index) {
    ItemIndex = index >= 0 && index < Count() ? index : -1;
    Text = ItemIndex >= 0 ? Items[static_cast<std::size_t>(ItemIndex)].Text : std::string();
  }
  // The user typed: the pick stays only while the text is still the picked item's.
  void Type(const std::string& text) {
    Text = text;
    if (ItemIndex >= 0 && Items[static_cast<std::size_t>(ItemIndex)].Text != text) ItemIndex = -1;
  }
  TObject* SelectedObject() const { return ItemIndex >= 0 ? Items[static_cast<std::size_t>(ItemIndex)].Object : nullptr; }
  void Clear() {
    Items.clear();
    ItemIndex = -1;
    Text.clear();
  }
};

} // namespace vork
