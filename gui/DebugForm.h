#pragma once
// The "Debug Experiment" window: a thin view over TDebugSession. It shows copies of the
// experiment, attribute and device views, the coloured debug output and the variable trace,
// and drives the session from its buttons, menus, pop-ups and a one-shot timer.

#include "debugger/DebugSession.h"

#include <QDialog>
#include <QIcon>

#include <functional>

class QAction;
class QListWidget;
class QMenu;
class QPrinter;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace vork {
class TDevice;
class TDeviceList;
class TExperiment;
class TExpAttribute;
} // namespace vork

namespace vork::gui {

class TVORKForm;

class TDebugForm : public QDialog, private TDebugSessionView {
  Q_OBJECT
public:
  TDebugForm(TVORKForm& owner, TExperiment& experiment);
  ~TDebugForm() override;

  // Opens the session and shows the window modally; nothing shows when the experiment cannot
  // run (the reason has been shown).
  void Execute();

  TDebugSession& Session() { return FSession; }
  QTreeWidget* DebugTreeView() const { return FTree; }
  QTreeWidget* AttributeDebugView() const { return FAttributes; }
  QTreeWidget* DeviceDebugView() const { return FDevices; }
  QListWidget* DebugListBox() const { return FOutput; }
  QListWidget* TraceListBox() const { return FTrace; }
  // Asked for the printer before printing the output (default: the print dialog); false
  // cancels.
  std::function<bool(QPrinter& printer)> AskPrinter;

protected:
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // TDebugSessionView
  void StartTimer(int intervalMs) override;
  void StopTimer() override;
  void OutputChanged(int first) override;
  void TraceChanged() override;
  void ControlsChanged() override;
  void TreeRebuilt() override;
  void NodeSelected(TTreeNode* node) override;

  void BuildMenus();
  void FillAttributes();
  void FillDevices();
  void RedrawTree();
  void TreePopup(const QPoint& at);
  void AttributePopup(const QPoint& at);
  void DevicePopup(const QPoint& at);
  void TracePopup(const QPoint& at);
  TTreeNode* CurrentNode() const;
  TExpAttribute* CurrentAttribute() const;
  TDevice* CurrentDevice() const;
  void SaveOutput();
  void PrintOutput();
  // Exceptions must not cross Qt's event loop.
  void Guarded(const std::function<void()>& action);

  TVORKForm* FOwner;
  TExperiment* Pexperiment;
  TDebugSession FSession;
  QTimer* FTimer;
  QTreeWidget* FTree;
  QTreeWidget* FAttributes;
  QTreeWidget* FDevices;
  QListWidget* FOutput;
  QListWidget* FTrace;
  QAction* FStart;
  QAction* FStop;
  QAction* FPause;
  QAction* FStep;
  QAction* FScroll;
  QList<QAction*> FOutputActions;
  QIcon FStopIcon;
};

} // namespace vork::gui
