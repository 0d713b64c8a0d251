#pragma once
// The Plot dialog (TPlotScriptForm, caption "Plot") without its widgets: the output, the
// channel, the Y variable and the X choice ("None", "Counter" or a variable), with the array
// index of each array variable.

#include "dialogs/ComboBox.h"
#include "experiment/ExperimentHost.h"
#include "variables/VariableArrayComboSelection.h"

#include <string>
#include <vector>

namespace vork {

class TBlock;
class TData;
class TExperiment;
class TOutput;
class TPlotPresenter;
class TPlotScript;

class TPlotView {
public:
  virtual ~TPlotView() = default;
  // Shows the dialog modally; returns once presenter.ModalResult() is not mrNone.
  virtual void ShowModal(TPlotPresenter& presenter) = 0;
  virtual void FocusOutput() {}
  virtual void FocusChannel() {}
  virtual void FocusX() {}
  virtual void FocusY() {}
};

enum class TPlotX { None, Counter, Variable };

class TPlotPresenter {
public:
  explicit TPlotPresenter(TExperimentHost& host) : FHost(&host) {}

  TComboBoxModel OutputBox;  // the outputs that can take a plot, in tree order
  TComboBoxModel ChannelBox; // "0" alone (disabled), or the integer single variables
  std::string MaxChannelLabel; // "(" + channels + ")" while the channel can be chosen
  TComboBoxModel YBox, YIndexBox, XBox, XIndexBox;
  TPlotX XChoice = TPlotX::None;
  bool NoneVisible = true;

  std::string Caption() const { return "Plot"; }
  int HelpContext() const { return 6; }
  bool OkEnabled() const { return !FHost->ExperimentRunning; }
  bool XPanelVisible() const { return XChoice == TPlotX::Variable; }
  bool YIndexVisible() const { return IsArray(YBox); }
  bool XIndexVisible() const { return XPanelVisible() && IsArray(XBox); }

  // A new Plot in the current block, with the variable or output chosen in the attribute
  // tree (either may be null). mrNone when the dialog does not open.
  int ExecuteAdd(TExperiment& experiment, TPlotView* view, TData* variable = nullptr, TOutput* output = nullptr);
  int ExecuteEdit(TPlotScript& script, TPlotView* view);

  // The user's picks; each refreshes what depends on it.
  void SelectOutput(int index);
  void SelectX(TPlotX choice);
  void SelectY(int index);
  void SelectXVariable(int index);

  void OkClicked();
  void CancelClicked() { FModalResult = mrCancel; }
  int ModalResult() const { return FModalResult; }
  TPlotScript* Script() const { return Pplotscript; }

private:
  static bool IsArray(const TComboBoxModel& box);
  bool Gather(TExperiment& experiment);
  void FillVariables(TComboBoxModel& box, bool numericOnly);
  void FillIndex(TComboBoxModel& variableBox, TComboBoxModel& indexBox, bool allowEntire);
  int Show(TPlotView* view);

  TExperimentHost* FHost;
  TBlock* FBlock = nullptr;
  TPlotScript* Pplotscript = nullptr;
  TPlotView* FView = nullptr;
  int FModalResult = mrNone;
  std::vector<TData*> FAll, FNumeric, FChannelVariables;
  TVariableArrayComboSelection FYIndex{YIndexBox};
  TVariableArrayComboSelection FXIndex{XIndexBox};
};

inline constexpr const char* kMsgNoVariablesToPlot = "There are no variables to plot, cannot create a plot command";
inline constexpr const char* kMsgNoOutputToPlot =
    "There are no output to plot to or the outputs cannot plot any of the data, cannot create a plot command";
inline constexpr const char* kMsgOutputsFull =
    "All available outputs that can plot the variables have the maximum number plotscripts";
inline constexpr const char* kMsgNoOutputForVariable = "There are no outputs that can plot this variable";
inline constexpr const char* kMsgInvalidPlotChannel = "Invalid plot channel";
inline constexpr const char* kMsgSelectX = "You must select an x variable if Variable is checked";
inline constexpr const char* kMsgSelectY = "You must select an y variable.";
inline constexpr const char* kMsgSelectAnOutputToPlot = "You must select an output";
inline constexpr const char* kMsgSameXY = "The x variable and y variable are the same.\r Do you really want to plot this?";

} // namespace vork
