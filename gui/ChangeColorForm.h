#pragma once
// The colour dialog ("Change Colors") of the coloured text lists: the seven colour roles,
// the 16 colours of the palette as swatches, and two previews on the background colours.

#include "outputs/ColorString.h"

#include <QDialog>
#include <memory>

class QListWidget;

namespace vork::gui {

class TInteractiveChangeColorForm : public QDialog {
  Q_OBJECT
public:
  explicit TInteractiveChangeColorForm(QWidget* parent = nullptr);
  ~TInteractiveChangeColorForm() override;

  // The palette object the dialog edits; made on first use.
  TAllowedColors& Colors();
  // Shows the dialog on the palette's roles; OK copies the roles back, Cancel drops them.
  int Execute();

  // The edited roles while the dialog is open.
  int SelectedRole() const;
  int RoleIndex(int role) const { return FRoles[static_cast<std::size_t>(role)]; }
  // A click on swatch index: the selected role takes that colour.
  void SwatchClicked(int index);
  QWidget* Swatches() const { return FSwatches; }
  QListWidget* Roles() const { return FRoleList; }

private:
  std::unique_ptr<TAllowedColors> FColors;
  std::array<int, TAllowedColors::ROLECOUNT> FRoles{};
  QListWidget* FRoleList;
  QWidget* FSwatches;
  QWidget* FPreview;
};

} // namespace vork::gui
