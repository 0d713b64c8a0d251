#pragma once
// The main window: owns the experiment, shows its two trees and its block diagram, and
// routes every menu, tool bar and pop-up command to the core. It is also the experiment's
// host (user, main thread, "Modified" indicator, caption, status fields, dialogs).

#include "QtMainThread.h"
#include "QtUserInterface.h"
#include "experiment/ExperimentHost.h"
#include "run/RunController.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <array>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QScrollArea;
class QSplitter;
class QToolBar;
class QTreeWidget;

namespace vork {
class TExperiment;
class TExperimentFiles;
class TBlock;
class TScript;
class TTreeNode;
class TData;
class TDeadOutputList;
class TExpAttribute;
class TExpAttList;
class TDevice;
} // namespace vork

namespace vork::gui {

class TTreeModel;
class TNodeView;
class TDrawBlockEditor;
class TEditBlockForm;
class TPreferencesForm;
class TDataForm;
class TChangeVarForm;
class TExperimentDragHandler;
class TFileRequests;
class TDevicePanel;
class TClipboardMenu;
class TOutputsMenu;
struct TCommandEntry;
struct TMenuEntry;

struct TVORKFormOptions {
  // Empty: the user's settings; otherwise an INI file (tests, screenshots).
  QString SettingsFile;
  // Replaces the message boxes (tests); not owned.
  TUserInterface* UI = nullptr;
  QString ProgramPath = QStringLiteral("vork");
  // Answers the file dialogs instead of the user (tests): gets the dialog's filter and the
  // folder or file it would start in, and returns the chosen path, empty for Cancel.
  std::function<QString(bool save, const QString& filter, const QString& start)> FileDialog;
};

class TVORKForm : public QMainWindow, public TExperimentHost {
  Q_OBJECT
public:
  explicit TVORKForm(TVORKFormOptions options = {});
  ~TVORKForm() override;

  // Start-up after the window exists: settings, then the experiment from the command line
  // (an existing file) or a new one.
  void Initialise(const QString& experimentFile = {});

  TExperiment* Experiment() const { return Pexperiment; }
  TExperimentFiles& Files() const { return *FFiles; }
  TRunController& RunController() { return *FRun; }
  TDrawBlockEditor* BlockEditor() const { return Pdrawblockeditor; }
  TNodeView* ExperimentView() const { return FExperimentView; }
  TNodeView* AttributeView() const { return FAttributeView; }
  QString StatusField(int field) const;
  bool Running() const;
  bool IsModified() const;
  QAction* Action(const QString& name) const;
  QMenu* ReopenMenu() const { return FReopenMenu; }
  QStringList ReopenEntries() const;
  TPreferencesForm* Preferences() const { return FPreferences; }
  QWidget* FloatingStartStop() const { return FFloating; }

  // The commands, callable from tests as the menus call them.
  void NewExperimentClick();
  void OpenExperimentClick();
  bool ReadExperimentFile(const QString& path);
  void SaveClick();
  void SaveAsClick();
  void StartClick();
  void StopClick();
  // device: the device chosen in the device panel for a device command, or null.
  void CommandEntry(const std::string& key, bool fromInsert = false, TDevice* device = nullptr);
  void AddAttributeClick(int list, const char* noun);
  void PreferencesClick();
  void FloatClick();
  void ShrinkClick();
  void DebugClick();
  void ReportClick();
  void DeleteSelectedNode();
  void RouteDroppedFiles(const QStringList& paths);
  // Files from outside (a later start, a drop) wait until no dialog, pop-up menu, drag or
  // file procedure is open, then go to RouteDroppedFiles.
  void QueueFiles(const QStringList& paths);
  std::size_t QueuedFiles() const;
  void AddToReopenList(const QString& path);
  // The save prompt of a step that replaces the experiment or ends the program: false
  // when the user asked to save and the experiment was not saved (the step must not go on).
  bool SaveChangesFirst();
  // Handles a later start of the program (the single-instance hand-over).
  void StartedAgain(const QString& path);
  // Writes the settings as the close sequence does.
  void WriteSettings();

  // TExperimentHost
  void ExperimentChanged(bool modified) override;
  void SetCaption(const std::string& caption) override;
  void SetStatusText(int field, const std::string& text) override;
  void SetRunControls(bool stopped) override;
  void StartReapTimer(std::function<void()> reap) override;
  int EditObject(TExperimentObject& object) override;
  int EditAttribute(TExpAttribute& attribute) override;
  bool ExperimentModified() const override { return IsModified(); }
  bool AskSaveFileName(const std::string& filter, const std::string& defaultExt, const std::string& proposedName,
                       const std::string& initialFolder, std::string& path) override;
  bool AskOpenFileName(const std::string& filter, const std::string& defaultExt, const std::string& initialFolder,
                       std::string& path) override;
  std::string ExperimentsFolder() const override;
  std::string BlocksFolder() const override;
  void RedrawDiagram() override;
  TDataFormView* DataFormView() override;
  TChangeVarView* ChangeVarView() override;
  TDataForm* DataForm() const { return FDataForm; }
  TChangeVarForm* ChangeVarForm() const { return FChangeVarForm; }
  TEditBlockForm* EditBlockForm() const { return FEditBlockForm; }
  // The device panel owns the device list; it takes over the panel's widgets and actions.
  TDevicePanel* Devices() const { return FDevices; }
  TDeviceList* DeviceList() override;
  bool HasDevices() const override;
  void ClearDevices() override;
  // The Outputs menu, the offline output windows and the Add Output dialog.
  TOutputsMenu* Outputs() const { return FOutputs; }
  TDeadOutputList* DeadOutputs() override;
  void BringOutputsToFront() override;

  void RefreshButtons();

protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildActions();
  void BuildMenus();
  void BuildToolBars();
  void BuildPanes();
  void BuildStatusBar();
  QAction* MakeAction(const QString& name, const QString& caption, const QString& hint = {});
  // The views follow the files' current experiment; they let go of it while a file
  // procedure may replace it.
  void Attach(TExperiment* experiment);
  void FileCall(const std::function<void()>& call);
  void RebuildReopenMenu();
  void SaveBlock(TBlock* block, bool as);
  void OpenBlockAt(int x, int y);
  void ReadSettings();
  void FileMenuAboutToShow();
  void ExperimentMenuAboutToShow();
  void DevicesMenuAboutToShow();
  void ExperimentViewPressed(TTreeNode* node, Qt::MouseButton button);
  void ExperimentViewKey(QKeyEvent* event, QPoint pointer);
  void AttributeViewPressed(TTreeNode* node, Qt::MouseButton button);
  void AttributeViewKey(QKeyEvent* event, QPoint pointer);
  void ShowExperimentPopup(TTreeNode* node);
  void ShowAttributePopup(TTreeNode* node);
  // The attribute pop-up's "Plot": the Plot dialog with the variable or output preselected.
  void PlotAttribute(TExpAttribute* attribute);
  // "Add" (or "Add Many") of an attribute list; the Output To File or Create New File
  // command for the attribute chosen in the attribute view.
  void AddToList(TExpAttList* list, bool many);
  void FileCommandFor(TExpAttribute* attribute, bool newFile);
  void ShowEditorPopup(QPoint globalPos);
  void AddCommandItems(QMenu* menu, const std::vector<TMenuEntry>& entries, bool fromInsert);
  int EditBlock(TBlock& block);
  int EditScript(TScript& script);
  void ShowCurrentValueBox(bool show);
public:
  // The current-value box: the variable's display name and current value at the top.
  void ShowCurrentValue(TData* variable);
  QListWidget* CurrentValueBox() const { return FCurrentValueBox; }
private:
  void Guarded(const std::function<void()>& action);

  TQtUserInterface FQtUI;
  TQtMainThread FQtMain;
  TVORKFormOptions FOptions;
  std::unique_ptr<TRunController> FRun;
  std::unique_ptr<TExperimentFiles> FFiles;
  TExperiment* Pexperiment = nullptr;
  bool FInFileCall = false;
  TTreeModel* FExperimentModel;
  TTreeModel* FAttributeModel;
  TNodeView* FExperimentView = nullptr;
  TNodeView* FAttributeView = nullptr;
  std::unique_ptr<TExperimentDragHandler> FDragHandler;
  TFileRequests* FRequests = nullptr;
  TDevicePanel* FDevices = nullptr;
  TOutputsMenu* FOutputs = nullptr;
  TClipboardMenu* FClipboard = nullptr;
  // The main tool bar's Start and Stop buttons; Float hides these, never the commands
  // themselves, which the Experiment menu and the shortcuts keep.
  QAction* FStartButton = nullptr;
  QAction* FStopButton = nullptr;
  TDrawBlockEditor* Pdrawblockeditor = nullptr;
  QScrollArea* FEditorScroll = nullptr;
  QListWidget* FCurrentValueBox = nullptr;
  QTreeWidget* FDeviceView = nullptr;
  QToolBar* FControls = nullptr;
  QToolBar* FCommands = nullptr;
  QToolBar* FDeviceControls = nullptr;
  QWidget* FFloating = nullptr;
  QWidget* FCentral = nullptr;
  std::array<QLabel*, 4> FStatus{};
  QMenu* FFileMenu = nullptr;
  QMenu* FExperimentMenu = nullptr;
  QMenu* FDevicesMenu = nullptr;
  QMenu* FReopenMenu = nullptr;
  QTimer Timer;
  std::function<void()> FReap;
  TPreferencesForm* FPreferences = nullptr;
  TEditBlockForm* FEditBlockForm = nullptr;
  TDataForm* FDataForm = nullptr;
  TChangeVarForm* FChangeVarForm = nullptr;
  QStringList FIconFiles;
  int FMBXCards = 1;
  int FNationalCards = 1;
  bool FAutoDetect = true;
  bool FShrunk = false;
  int FShrinkHeight = 0;
  bool FClosed = false;
};

} // namespace vork::gui
