#pragma once
// The Align dialog of the block editor: a horizontal and a vertical choice, both reset to
// "No Change" whenever the dialog is shown.

#include <QDialog>

class QButtonGroup;

namespace vork::gui {

class TAlignForm : public QDialog {
  Q_OBJECT
public:
  explicit TAlignForm(QWidget* parent = nullptr);
  // 0 no change, 1 left sides, 2 right sides, 3 centres.
  int Horizontal() const;
  // 0 no change, 1 tops, 2 bottoms, 3 centres.
  int Vertical() const;

protected:
  void showEvent(QShowEvent* event) override;

private:
  QButtonGroup* FHorizontal;
  QButtonGroup* FVertical;
};

} // namespace vork::gui
