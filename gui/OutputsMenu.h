#pragma once
// The main window's outputs: the "&Outputs" menu (Bring Outputs To Front, "&Opened Outputs"
// with one item per offline window), File > Open... > Output and dropped .opt files, the
// Add Output dialog (one or many, and an output's edit), and the services every output
// window asks of the main window.

#include "OutputWindowHost.h"
#include "outputs/DeadOutputList.h"

#include <QObject>
#include <memory>

class QAction;
class QMenu;

namespace vork {
class TData;
class TOutput;
class TOutputForm;
} // namespace vork

namespace vork::gui {

class TAddOutputForm;
class TVORKForm;

class TOutputsMenu : public QObject, public TOutputWindowHost {
  Q_OBJECT
public:
  // Fills menu (the menu bar's "&Outputs") and installs the desktop output windows.
  TOutputsMenu(TVORKForm& form, QMenu* menu);
  ~TOutputsMenu() override;

  TDeadOutputList& DeadOutputs() { return *FDead; }
  QMenu* OpenedOutputsMenu() const { return FOpened; }
  TAddOutputForm* AddOutputForm() const { return FAddForm; }

  // Add Output (tool bar) and the double click on "Outputs" (many).
  void AddOutput(bool many);
  int EditOutput(TOutput& output);
  // File > Open... > Output.
  void OpenOutputClick();
  void OpenOutputFile(const std::string& path);
  // Every showing output window, then every offline one, above the others.
  void BringOutputsToFront();
  // The attribute pop-ups' "Show" for an output: checked while its window shows; choosing it
  // hides a showing window and shows a hidden one.
  static QAction* AddShowItem(QMenu& menu, TOutput& output);

  // TOutputWindowHost
  TUserInterface& OutputUI() override;
  bool OutputsRunning() const override;
  bool AskOutputSaveName(const std::string& filter, const std::string& proposedName, std::string& path) override;
  bool AskOutputOpenName(const std::string& filter, std::string& path) override;
  void TakeOffline(TOutputForm& form) override;
  void TitleChanged(TOutputForm& form) override;

private:
  void RebuildOpened();

  TVORKForm* FForm;
  QMenu* FOpened = nullptr;
  TAddOutputForm* FAddForm = nullptr;
  std::unique_ptr<TDeadOutputList> FDead;
};

} // namespace vork::gui
