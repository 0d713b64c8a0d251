/*
 * Declares the GPIB settings dialog implementing TGPIBAdvancedView. The accessors expose its three
 * input widgets, and FPresenter is set only while ShowModal runs.
 */
#pragma once
// The GPIB settings dialog's widgets over TGPIBAdvancedPresenter.

#include "dialogs/GpibSettingsPresenter.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace vork::gui {

class TGPIBAdvancedForm : public QDialog, public vork::TGPIBAdvancedView {
  Q_OBJECT
public:
  explicit TGPIBAdvancedForm(QWidget* parent = nullptr);
  void ShowModal(vork::TGPIBAdvancedPresenter& presenter) override;
  void FocusNationalCount() override;
  void FocusMBXCount() override;

  QCheckBox* AutoDetectBox() const { return FAutoDetect; }
  QLineEdit* NationalEdit() const { return FNational; }
  QLineEdit* MBXEdit() const { return FMBX; }

private:
  void Fill();
  void Take();
  vork::TGPIBAdvancedPresenter* FPresenter = nullptr;
  QCheckBox* FAutoDetect;
  QLineEdit* FNational;
  QLineEdit* FMBX;
};

} // namespace vork::gui
