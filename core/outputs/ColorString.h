#pragma once
// TAllowedColors, the palette of 16 colours and the seven colour roles of coloured text
// lists, and TColorString, an ordered list of lines each drawn in a role's colours.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vork {

// 0xRRGGBB.
using TRgb = std::uint32_t;

enum TAllowedColorRole { acBACK1 = 0, acBACK2 = 1, acACTION = 2, acSEND = 3, acREAD = 4, acGPIB = 5, acERROR = 6 };

class TAllowedColors {
public:
  static constexpr int COLORCOUNT = 16;
  static constexpr int ROLECOUNT = 7;

  // Palette colour i; black (0) for an index outside 0..15.
  static TRgb PaletteColor(int index);
  // "Background 1", "Background 2", "Action Text", "Send Text", "Read Text", "GPIB Text",
  // "Error Text".
  static const char* RoleName(int role);
  // The colour of role (0..6).
  TRgb RoleColor(int role) const;
  int RoleIndex(int role) const;
  // The seven palette indices, out and back in (an index outside the palette is refused).
  std::array<int, ROLECOUNT> CopyOut() const { return FRoles; }
  void CopyIn(const std::array<int, ROLECOUNT>& roles);

private:
  std::array<int, ROLECOUNT> FRoles{12, 15, 0, 7, 5, 9, 10};
};

class TColorString {
public:
  explicit TColorString(const TAllowedColors& colors) : FColors(&colors) {}

  // A line in the text role (acBACK2 < role <= acERROR) on background acBACK1 or acBACK2;
  // other roles fall back to "Action Text" on "Background 1". Returns the line's index.
  int Add(const std::string& text, int textRole, int backRole = acBACK1);
  void Clear() { FLines.clear(); }
  int Count() const { return static_cast<int>(FLines.size()); }
  // Line i through the palette; outside the list: "none", black on white.
  std::string Get(int index, TRgb& text, TRgb& back) const;

private:
  struct TLine {
    std::string Text;
    int TextRole;
    int BackRole;
  };
  const TAllowedColors* FColors;
  std::vector<TLine> FLines;
};

} // namespace vork
