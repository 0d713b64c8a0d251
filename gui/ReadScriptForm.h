#pragma once
// The Read dialog as a Qt view over TReadPresenter.

#include "dialogs/ReadPresenter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vork::gui {

class TReadScriptForm : public QDialog, public TReadView {
  Q_OBJECT
public:
  explicit TReadScriptForm(QWidget* parent = nullptr);
  void ShowModal(TReadPresenter& presenter) override;
  void Refresh() override { Load(); }
  void FocusVariables() override;
  void FocusPoints() override;
  void FocusBytes() override;
  void FocusDelimiter() override;
  // Loads presenter's state without running the dialog (pictures of the dialog).
  void Preview(TReadPresenter& presenter);
  // The text fields into the presenter (they are read when a choice changes the panel, and by
  // a dialog that holds this one as a page before its OK).
  void Store();

private:
  void Load();
  TReadPresenter* FPresenter = nullptr;
  bool FLoading = false;
  QComboBox* FDevice;
  QComboBox* FVariable;
  QRadioButton* FSingle;
  QRadioButton* FArray;
  QPushButton* FAdd;
  QGroupBox* FProperties;
  QRadioButton* FAscii;
  QRadioButton* FBinary;
  QCheckBox* FStoreCount;
  QComboBox* FCountBox;
  QPushButton* FNewCount;
  QLabel* FPointsLabel;
  QComboBox* FPoints;
  QPushButton* FNewPoints;
  QLineEdit* FBytes;
  QGroupBox* FOrder;
  QRadioButton* FLeft;
  QRadioButton* FRight;
  QCheckBox* FBlockHeader;
  QLabel* FDelimiterLabel;
  QLineEdit* FDelimiter;
  QCheckBox* FClean;
  QCheckBox* FWhitespace;
  QPushButton* FOk;
};

} // namespace vork::gui
