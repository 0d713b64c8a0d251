/*
 * Moves a window's number format into the dialog's fields and back: Load writes the notation and
 * the places as text, and Ok accepts only a whole positive count.
 */
#include "dialogs/NumberFormatPresenter.h"

#include "base/UserInterface.h"

#include <charconv>

namespace vork {

void TNumberFormatPresenter::Load(TNotationType notation, std::int32_t decimals) {
  Notation = notation;
  DecimalsText = std::to_string(decimals);
}

bool TNumberFormatPresenter::Ok(TUserInterface& ui, std::int32_t& decimals) const {
  const auto first = DecimalsText.find_first_not_of(" \t");
  if (first == std::string::npos) {
    ui.Message(kMsgEnterDecimals);
    return false;
  }
  const std::string text = DecimalsText.substr(first, DecimalsText.find_last_not_of(" \t") - first + 1);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars must consume the whole trimmed text: "2.5" stops at the dot and fails, and "0" or
  // an out-of-range number also fails.
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) {
    ui.Message(kMsgDecimalsPositive);
    return false;
  }
  decimals = value;
  return true;
}

} // namespace vork
