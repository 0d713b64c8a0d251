/*
 * Maps the seven colour roles to palette indices and resolves them to RGB colours. TColorString
 * stores each line with its roles and looks the colours up through the shared TAllowedColors only
 * in Get, so a later CopyIn recolours lines already added.
 */
#include "outputs/ColorString.h"

namespace vork {

namespace {
constexpr std::array<TRgb, TAllowedColors::COLORCOUNT> kPalette = {
    0x000000, 0x808000, 0x800000, 0x000080, 0x808080, 0x008000, 0x800080, 0x0000FF,
    0xC0C0C0, 0x008080, 0xFF0000, 0x00FFFF, 0xFFFFFF, 0x00FF00, 0xFF00FF, 0xFFFF00};
constexpr const char* kRoleNames[TAllowedColors::ROLECOUNT] = {"Background 1", "Background 2", "Action Text", "Send Text",
                                                               "Read Text",    "GPIB Text",    "Error Text"};
constexpr bool ValidRole(int role) { return role >= 0 && role < TAllowedColors::ROLECOUNT; }
} // namespace

TRgb TAllowedColors::PaletteColor(int index) {
  // An index outside the palette gives black.
  return index >= 0 && index < COLORCOUNT ? kPalette[static_cast<std::size_t>(index)] : 0;
}

const char* TAllowedColors::RoleName(int role) { return ValidRole(role) ? kRoleNames[role] : ""; }

// An unknown role falls back to index 0, black.
int TAllowedColors::RoleIndex(int role) const { return ValidRole(role) ? FRoles[static_cast<std::size_t>(role)] : 0; }

TRgb TAllowedColors::RoleColor(int role) const { return PaletteColor(RoleIndex(role)); }

void TAllowedColors::CopyIn(const std::array<int, ROLECOUNT>& roles) {
  // All or nothing: one bad index leaves all seven roles as they were.
  for (int index : roles)
    if (index < 0 || index >= COLORCOUNT) return;
  FRoles = roles;
}

int TColorString::Add(const std::string& text, int textRole, int backRole) {
  // Only roles 2 to 6 are text roles. For example, Add("x", acBACK2) stores the line as acACTION.
  if (textRole <= acBACK2 || textRole > acERROR) textRole = acACTION;
  if (backRole != acBACK1 && backRole != acBACK2) backRole = acBACK1;
  FLines.push_back({text, textRole, backRole});
  return Count() - 1;
}

// Returns a copy of the text, so the caller's string outlives any later Clear.
std::string TColorString::Get(int index, TRgb& text, TRgb& back) const {
  if (index < 0 || index >= Count()) {
    text = 0x000000;
    back = 0xFFFFFF;
    return "none";
  }
  const TLine& line = FLines[static_cast<std::size_t>(index)];
  text = FColors->RoleColor(line.TextRole);
  back = FColors->RoleColor(line.BackRole);
  return line.Text;
}

} // namespace vork
