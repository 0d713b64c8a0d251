#pragma once
// The dialogs of the flow commands as thin Qt views over their presenters: Wait, Label and
// Comment (one text each), Repeat, Repeat Until, If Then and Decision (the last three with
// the condition part).

#include "dialogs/CommentPresenter.h"
#include "dialogs/DecisionPresenter.h"
#include "dialogs/IfThenPresenter.h"
#include "dialogs/LabelPresenter.h"
#include "dialogs/RepeatPresenter.h"
#include "dialogs/RepeatUntilPresenter.h"
#include "dialogs/WaitPresenter.h"

#include <QDialog>
#include <functional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vork::gui {

class TConditionPartWidget;

// What every flow dialog has: a body, OK / Cancel / Help, and the loop that forwards OK
// to the presenter until it has a result.
class TFlowForm : public QDialog {
  Q_OBJECT
public:
  explicit TFlowForm(QWidget* parent, const char* name);

protected:
  // Runs the dialog; ok stores the widgets and calls the presenter's OK.
  void Run(const std::string& caption, int helpTopic, bool okEnabled, const std::function<void()>& ok,
           const std::function<int()>& result, const std::function<void()>& cancel);
  QBoxLayout* Body() const { return FBody; }

private:
  QBoxLayout* FBody;
  QPushButton* FOk;
  int FHelpTopic = 0;
  std::function<void()> FOkAction;
  std::function<int()> FResult;
};

// Wait, Label and Comment: one labelled text.
class TTextForm : public TFlowForm, public TWaitView, public TLabelView, public TCommentView {
  Q_OBJECT
public:
  explicit TTextForm(QWidget* parent = nullptr);
  void ShowModal(TWaitPresenter& presenter) override;
  void ShowModal(TLabelPresenter& presenter) override;
  void ShowModal(TCommentPresenter& presenter) override;
  QLineEdit* Edit() const { return FEdit; }

private:
  template <class Presenter>
  void ShowText(Presenter& presenter, std::string Presenter::*field, const char* label, const char* name);
  QLabel* FLabel;
  QLineEdit* FEdit;
};

class TRepeatForm : public TFlowForm, public TRepeatView {
  Q_OBJECT
public:
  explicit TRepeatForm(QWidget* parent = nullptr);
  void ShowModal(TRepeatPresenter& presenter) override;
  void FocusCountEdit() override;
  void FocusLabelBox() override;

private:
  QComboBox* FLabel;
  QLineEdit* FCount;
};

// Repeat Until, If Then and Decision: the condition part plus one control of their own.
class TConditionForm : public TFlowForm, public TRepeatUntilView, public TIfThenView, public TDecisionView {
  Q_OBJECT
public:
  explicit TConditionForm(QWidget* parent = nullptr);
  void ShowModal(TRepeatUntilPresenter& presenter) override;
  void ShowModal(TIfThenPresenter& presenter) override;
  void ShowModal(TDecisionPresenter& presenter) override;
  void FocusField(TConditionField field) override;
  void Refresh() override;
  void FocusLabelCombo() override;
  void FocusBlockCombo() override;

private:
  TConditionPartWidget* FCondition;
  QLabel* FComboLabel;
  QComboBox* FCombo;
  QCheckBox* FElse;
};

} // namespace vork::gui
