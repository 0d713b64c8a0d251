#pragma once
// The Concatenate String dialog as a Qt view over TConcatenatePresenter: the template, the
// variables and characters that can be inserted into it, the number format, and the text
// variable that receives the result.

#include "dialogs/ConcatenatePresenter.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vork::gui {

class TConcatenateScriptForm : public QDialog, public TConcatenateView {
  Q_OBJECT
public:
  explicit TConcatenateScriptForm(QWidget* parent = nullptr);
  void ShowModal(TConcatenatePresenter& presenter) override;
  void FocusTemplate() override;
  void FocusIndex() override;
  void Refresh() override;
  bool AskNumberFormat(TNotationType& notation, std::int32_t& decimals) override;
  // Loads presenter's state without running the dialog (pictures of the dialog).
  void Preview(TConcatenatePresenter& presenter);

private:
  void Do(const std::function<void(TConcatenatePresenter&)>& edit);
  TConcatenatePresenter* FPresenter = nullptr;
  bool FLoading = false;
  QLineEdit* FTemplate;
  QListWidget* FVariables;
  QComboBox* FAscii;
  QLabel* FAsciiChar;
  QLabel* FFormat;
  QCheckBox* FTrim;
  QCheckBox* FNoCheck;
  QComboBox* FResult;
  QComboBox* FIndex;
  QRadioButton* FSingle;
  QRadioButton* FArray;
  QPushButton* FVariableButton;
  QPushButton* FOk;
};

} // namespace vork::gui
