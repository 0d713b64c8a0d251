#pragma once
// The Plot, Clear Output and Add Output dialogs as Qt views over their presenters.

#include "dialogs/AddOutputPresenter.h"
#include "dialogs/ClearPlotPresenter.h"
#include "dialogs/PlotPresenter.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace vork::gui {

class TPlotScriptForm : public QDialog, public TPlotView {
  Q_OBJECT
public:
  explicit TPlotScriptForm(QWidget* parent = nullptr);
  void ShowModal(TPlotPresenter& presenter) override;
  void FocusOutput() override;
  void FocusChannel() override;
  void FocusX() override;
  void FocusY() override;
  // Loads presenter's state without running the dialog (pictures of the dialog).
  void Preview(TPlotPresenter& presenter);

private:
  // Brings every widget up to the presenter (after any pick that refills lists).
  void Load();
  void StoreTyped();
  TPlotPresenter* FPresenter = nullptr;
  QComboBox* FOutput;
  QComboBox* FChannel;
  QLabel* FMaxChannel;
  QComboBox* FY;
  QComboBox* FYIndex;
  QRadioButton* FNone;
  QRadioButton* FCounter;
  QRadioButton* FVariable;
  QWidget* FXPanel;
  QComboBox* FX;
  QComboBox* FXIndex;
  QPushButton* FOk;
};

class TClearScriptForm : public QDialog, public TClearPlotView {
  Q_OBJECT
public:
  explicit TClearScriptForm(QWidget* parent = nullptr);
  void ShowModal(TClearPlotPresenter& presenter) override;
  void Preview(TClearPlotPresenter& presenter);

private:
  void Load();
  TClearPlotPresenter* FPresenter = nullptr;
  QLabel* FPrompt;
  QComboBox* FOutput;
  QPushButton* FOk;
};

class TAddOutputForm : public QDialog, public TAddOutputView {
  Q_OBJECT
public:
  explicit TAddOutputForm(QWidget* parent = nullptr);
  void ShowModal(TAddOutputPresenter& presenter) override;
  void FocusTitle() override;
  void FocusChannels() override;
  void Preview(TAddOutputPresenter& presenter);

private:
  void Load();
  TAddOutputPresenter* FPresenter = nullptr;
  QLineEdit* FTitle;
  QRadioButton* FKinds[4];
  QLineEdit* FChannels;
  QLabel* FChannelsLabel;
  QPushButton* FOk;
  QPushButton* FAdd;
};

} // namespace vork::gui
