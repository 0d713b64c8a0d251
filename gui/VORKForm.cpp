/*
 * The main window builds the actions, menus, tool bars, panes and status fields, and routes each
 * user command to the experiment files object, the run controller, the device panel or the outputs
 * menu. Two TTreeModel instances show the current experiment's experiment and attribute trees.
 * Attach swaps them, the block editor and the run controller together, and FileCall detaches
 * everything around a file operation that may replace the experiment. Handlers run inside Guarded,
 * so exceptions become messages, and Running() gates most edits. FFiles exists only after
 * Initialise.
 */
#include "VORKForm.h"

#include "AboutBox.h"
#include "ChangeVarForm.h"
#include "ClipboardMenu.h"
#include "DataFileForms.h"
#include "DataForm.h"
#include "CommandDialogs.h"
#include "CommandEntries.h"
#include "DrawBlockEditor.h"
#include "DebugForm.h"
#include "DevicePanel.h"
#include "DroppedFiles.h"
#include "EditBlockForm.h"
#include "FileRequests.h"
#include "HelpWindow.h"
#include "IniregVORK.h"
#include "NodeImages.h"
#include "NodeView.h"
#include "PreferencesForm.h"
#include "ReportForm.h"
#include "QtText.h"
#include "OutputsMenu.h"
#include "TextOutputForm.h"
#include "TreeModel.h"
#include "datafiles/ExperimentFile.h"
#include "diagram/DrawParts.h"
#include "experiment/Block.h"
#include "experiment/ExpAttribute.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"
#include "outputs/Output.h"
#include "scripts/BlankScript.h"
#include "scripts/Script.h"
#include "run/ExperimentThread.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vork::gui {

namespace {

// Indexes into FStatus, the four labels made by BuildStatusBar: run state, current block name,
// modified mark and long hint.
constexpr int kStatusRun = 0;
constexpr int kStatusBlock = 1;
constexpr int kStatusModified = 2;
constexpr int kStatusHint = 3;

// A tool bar icon made of a few letters on a coloured tile.
QIcon TextIcon(const QString& text, const QColor& colour) {
  // A 24 by 24 transparent pixmap. The tile is inset by 1.5 pixels so its 1-pixel darker border
  // stays inside the pixmap.
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour.darker(150), 1));
  p.setBrush(colour);
  p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
  QFont f = p.font();
  f.setBold(true);
  // Multi-letter codes such as "Dbg" or "[ ]" get a 10-pixel font so they fit the tile. A single
  // letter gets 13.
  f.setPixelSize(text.size() > 1 ? 10 : 13);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, text);
  return QIcon(pm);
}

// Splits a "short|long" hint: the short part is the tool tip, the long part goes to status
// field 3. A hint without a bar is both.
void ApplyHint(QAction* action, const QString& hint) {
  // An empty hint leaves the action's tips untouched; AddSingleFile and AddMultipleFile pass "".
  if (hint.isEmpty()) return;
  // Only the first bar splits. "Add Output|Add Output To Experiment" gives the tip "Add Output"
  // and the status text "Add Output To Experiment".
  const int bar = static_cast<int>(hint.indexOf(QLatin1Char('|')));
  action->setToolTip(bar < 0 ? hint : hint.left(bar));
  action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

} // namespace

// Moving commands and blocks inside the experiment view.
class TExperimentDragHandler : public TNodeDragHandler {
public:
  explicit TExperimentDragHandler(TVORKForm& form) : FForm(&form) {}

  // Nothing can be dragged during a run. A block may go onto empty space or onto any node outside
  // its own top-level tree. A script needs a target node with data; its block is the target
  // itself, or else the block of the script it lands on. The script's CanDropAt has the last word.
  bool CanDrop(TTreeNode* dragged, TTreeNode* target) override {
    if (FForm->Running() || !dragged) return false;
    if (TBlock::FromNode(dragged)) {
      if (!target) return true;
      // The root equals the dragged block when the target is that block or one of its scripts, so
      // the drop is refused.
      return Root(target) != dragged;
    }
    TScript* script = TScript::FromNode(dragged);
    if (!script || !target || !target->Data()) return false;
    TBlock* block = TBlock::FromNode(target);
    if (!block)
      if (TScript* s = TScript::FromNode(target)) block = s->Pblock;
    return script->CanDropAt(block, target);
  }

  // A block dropped on empty space is added at the end. Otherwise the move is relative to the
  // top-level node holding the target: naAddFirst when that is the first node, naInsert for any
  // other.
  void Drop(TTreeNode* dragged, TTreeNode* target) override {
    if (TBlock::FromNode(dragged)) {
      TTreeNodes& nodes = dragged->Owner();
      if (!target) dragged->MoveTo(nullptr, TNodeAttachMode::naAdd);
      else if (TTreeNode* root = Root(target); root == nodes.GetFirstNode()) dragged->MoveTo(root, TNodeAttachMode::naAddFirst);
      else dragged->MoveTo(root, TNodeAttachMode::naInsert);
    } else if (TScript* script = TScript::FromNode(dragged); script && target != dragged) {
      // The script places itself from the target node. Dropping it onto itself skips the move, but
      // ExperimentChanged below still runs.
      script->MoveToNode(target);
    }
    FForm->ExperimentChanged(true);
  }

private:
  // Walks up Parent links to the top-level node; a top-level node is its own root.
  static TTreeNode* Root(TTreeNode* node) {
    while (node->Parent()) node = node->Parent();
    return node;
  }
  TVORKForm* FForm;
};

TVORKForm::TVORKForm(TVORKFormOptions options)
    : QMainWindow(nullptr), TExperimentHost(options.UI ? *options.UI : FQtUI, FQtMain), FOptions(std::move(options)) {
  setObjectName(QStringLiteral("VORKForm"));
  setWindowIcon(QIcon(ProgramIcon(64)));
  setAcceptDrops(true);
  FQtUI.SetParent(this);
  FRun = std::make_unique<TRunController>(*this);
  FExperimentModel = new TTreeModel(this);
  FAttributeModel = new TTreeModel(this);
  FPreferences = new TPreferencesForm(this);
  FEditBlockForm = new TEditBlockForm(this);
  FEditBlockForm->ShowMessage = [this](const QString& text) { UI().Message(FromQ(text)); };
  FDataForm = new TDataForm(this);
  FChangeVarForm = new TChangeVarForm(this);
  // The one-shot reap timer. StartReapTimer stores a callback and arms it, and the callback runs
  // once 500 ms later.
  Timer.setInterval(500);
  Timer.setSingleShot(true);
  connect(&Timer, &QTimer::timeout, this, [this] {
    // The callback is moved out and FReap cleared before it runs. A reap that calls StartReapTimer
    // again then stores its new callback without touching the one running.
    auto reap = std::move(FReap);
    FReap = nullptr;
    Guarded([&] {
      if (reap) reap();
    });
  });
  // BuildActions comes first. The panes, menus, tool bars and the lines below find its actions by
  // object name through Action(), which gives null for a name not yet made.
  BuildActions();
  BuildPanes();
  BuildMenus();
  BuildToolBars();
  BuildStatusBar();
  // Made after the device view, the device tool bar and the Devices and File menu items exist,
  // since the panel wires those.
  FDevices = new TDevicePanel(*this);
  // The first callback is the readiness test for queued files: the window not closed, no file call
  // in progress, no modal dialog or popup open, and no drag under way in the experiment view. The
  // second hands each batch to RouteDroppedFiles inside Guarded.
  FRequests = new TFileRequests(
      [this] {
        return !FClosed && !FInFileCall && !QApplication::activeModalWidget() && !QApplication::activePopupWidget() &&
               !FExperimentView->Dragging();
      },
      [this](const QStringList& paths) { Guarded([&] { RouteDroppedFiles(paths); }); }, this);
  SetStatusText(kStatusRun, "Stopped");
  Action("Start")->setEnabled(true);
  Action("Stop")->setEnabled(false);
  // Starts at 80% of the primary screen's free area: 1920 by 1040 gives 1536 by 832.
  if (QScreen* screen = QApplication::primaryScreen()) {
    const QRect g = screen->availableGeometry();
    resize(g.width() * 8 / 10, g.height() * 8 / 10);
  }
}

TVORKForm::~TVORKForm() {
  // Teardown order: the run controller goes first, then the models and the block editor let go of
  // the experiment's trees. Only then is FFiles, whose experiment they showed, released.
  FRun.reset();
  FExperimentModel->SetNodes(nullptr);
  FAttributeModel->SetNodes(nullptr);
  if (Pdrawblockeditor) Pdrawblockeditor->SetExperiment(nullptr, false);
  Pexperiment = nullptr;
  FFiles.reset();
}

QAction* TVORKForm::MakeAction(const QString& name, const QString& caption, const QString& hint) {
  // Parented to the window so that Action() can find it by object name with findChild.
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  ApplyHint(a, hint);
  return a;
}

// findChild searches all descendants, so action names must be unique. An unknown name gives null.
QAction* TVORKForm::Action(const QString& name) const { return findChild<QAction*>(name); }

void TVORKForm::Guarded(const std::function<void()>& action) {
  // Exceptions must not cross Qt's event loop: a failed check becomes a message.
  try {
    // Only std::exception is caught; its what() text is shown through UI().Message.
    action();
  } catch (const std::exception& e) {
    UI().Message(e.what());
  }
}

void TVORKForm::BuildActions() {
  QStyle* st = style();
  // Every triggered handler goes through Guarded. The function is moved into the connection's
  // lambda, which keeps it for the action's lifetime.
  auto on = [this](QAction* a, std::function<void()> f) {
    connect(a, &QAction::triggered, this, [this, f = std::move(f)] { Guarded(f); });
  };
  QAction* a = MakeAction("Open", "Open", "Open an experiment");
  a->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
  on(a, [this] { OpenExperimentClick(); });
  a = MakeAction("Save", "Save", "Save the current experiment");
  a->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
  on(a, [this] { SaveClick(); });
  struct TAdd {
    const char* Name;
    const char* Caption;
    const char* Hint;
    int List;
    const char* Noun;
    const char* Code;
    QColor Colour;
  };
  // List is used by AddAttributeClick as an index into its five lists, in this same order. Code is
  // the icon text and Noun the word used in its "Cannot add" message.
  const TAdd adds[] = {{"AddOutput", "Add Output", "Add Output|Add Output To Experiment", OUTPUT, "output", "Out", QColor(150, 70, 160)},
                       {"AddVariable", "Add Variable", "Add Single Variable", DATASINGLE, "variable", "X", QColor(30, 120, 60)},
                       {"AddArray", "Add Array", "Add an Array", DATAARRAY, "array", "[ ]", QColor(30, 120, 60)},
                       {"AddSingleFile", "Add Single File", "", SINGLEEXPFILE, "single file", "F", QColor(160, 100, 20)},
                       {"AddMultipleFile", "Add Multiple File", "", MULTIEXPFILE, "multifile", "FF", QColor(160, 100, 20)}};
  for (const TAdd& add : adds) {
    a = MakeAction(add.Name, add.Caption, add.Hint);
    a->setIcon(TextIcon(add.Code, add.Colour));
    // Copied out of the array element so the lambda holds plain values, not a reference into the
    // local array that is gone when BuildActions returns.
    const int list = add.List;
    const char* noun = add.Noun;
    on(a, [this, list, noun] { AddAttributeClick(list, noun); });
  }
  a = MakeAction("Start", "&Start", "Start the experiment");
  a->setIcon(st->standardIcon(QStyle::SP_MediaPlay));
  a->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
  on(a, [this] { StartClick(); });
  a = MakeAction("Stop", "S&top", "Stop the Experiment");
  a->setIcon(st->standardIcon(QStyle::SP_MediaStop));
  a->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
  on(a, [this] { StopClick(); });
  a = MakeAction("Float", "Float", "Put start and stop buttons on floating panel");
  a->setIcon(st->standardIcon(QStyle::SP_TitleBarNormalButton));
  on(a, [this] { FloatClick(); });
  a = MakeAction("Shrink", "Shrink", "Hide VORK Main View");
  a->setIcon(st->standardIcon(QStyle::SP_TitleBarShadeButton));
  on(a, [this] { ShrinkClick(); });
  a = MakeAction("Debug", "&Debugger", "Debug the experiment");
  a->setIcon(TextIcon("Dbg", QColor(180, 40, 40)));
  on(a, [this] { DebugClick(); });
  a = MakeAction("Help", "Help", "Show the help for the VORK Main View");
  a->setIcon(st->standardIcon(QStyle::SP_DialogHelpButton));
  a->setShortcut(QKeySequence::HelpContents);
  on(a, [this] { THelpWindow::ShowTopic(this, 39); });
  // Each command entry gets an action named "Cmd" plus its key, which BuildToolBars looks up again
  // for the command band. Device commands get a blue tile, the others green.
  for (const TCommandEntry& e : CommandEntries()) {
    a = MakeAction(QStringLiteral("Cmd") + e.Key, QString::fromLatin1(e.Key), QString::fromLatin1(e.Hint));
    a->setIcon(TextIcon(QString::fromLatin1(e.Code), e.DeviceCommand ? QColor(40, 90, 170) : QColor(70, 110, 70)));
    const std::string key = e.Key;
    on(a, [this, key] { CommandEntry(key); });
  }
  // The device tool bar.
  const char* device[][2] = {{"DevAdd", "Add a device"},
                             {"DevClear", "Remove all devices"},
                             {"DevScan", "Scan For Devices"},
                             {"DevInteract", "Interact with a device"},
                             {"DevOpen", "Open a Device"},
                             {"DevOpenConfig", "Open A Device Configuration"},
                             {"DevSaveConfig", "Save Device Configuration"}};
  // codes[i] is the icon text for the row device[i]; the seven rows of both arrays pair by index.
  const char* codes[] = {"+D", "-D", "Scn", "Int", "OD", "OC", "SC"};
  for (int i = 0; i < 7; ++i) {
    a = MakeAction(device[i][0], device[i][1], device[i][1]);
    a->setIcon(TextIcon(codes[i], QColor(90, 90, 90))); // the device panel wires every one of them
  }
}

void TVORKForm::BuildMenus() {
  auto on = [this](QAction* a, std::function<void()> f) {
    connect(a, &QAction::triggered, this, [this, f = std::move(f)] { Guarded(f); });
  };
  FFileMenu = menuBar()->addMenu("&File");
  FFileMenu->setObjectName("FileMenu");
  QMenu* newMenu = FFileMenu->addMenu("&New");
  newMenu->addAction("Device"); // this and the other device items: wired by the device panel
  on(newMenu->addAction("Block"), [this] {
    // Ignored during a run.
    if (!Running()) Pdrawblockeditor->AddBlockClick();
  });
  QAction* a = FFileMenu->addAction("New &Experiment");
  a->setObjectName("NewExperiment");
  on(a, [this] { NewExperimentClick(); });
  a = FFileMenu->addAction("&Open Experiment");
  a->setObjectName("OpenExperiment");
  on(a, [this] { OpenExperimentClick(); });
  QMenu* openMenu = FFileMenu->addMenu("O&pen...");
  on(openMenu->addAction("&Output"), [this] { FOutputs->OpenOutputClick(); });
  openMenu->addAction("&Device");
  openMenu->addAction("Device &Configuration");
  on(openMenu->addAction("&Block"), [this] { OpenBlockAt(0, 0); });
  FReopenMenu = FFileMenu->addMenu("&Reopen Experiment");
  FReopenMenu->setObjectName("ReopenMenu");
  on(FReopenMenu->addAction("&Clear"), [this] {
    while (FFiles->ReopenList().Count() > 0) FFiles->ReopenList().Remove(0);
    RebuildReopenMenu();
  });
  FReopenMenu->addSeparator();
  // Stays disabled until RebuildReopenMenu finds at least one entry.
  FReopenMenu->menuAction()->setEnabled(false);
  a = FFileMenu->addAction("&Save Experiment");
  a->setObjectName("SaveExperiment");
  on(a, [this] { SaveClick(); });
  QMenu* saveMenu = FFileMenu->addMenu("S&ave...");
  saveMenu->addAction("&Device Configuration");
  on(saveMenu->addAction("&Block"), [this] { SaveBlock(Pexperiment ? Pexperiment->SelectedBlock() : nullptr, false); });
  a = FFileMenu->addAction("Save &As");
  a->setObjectName("SaveAs");
  on(a, [this] { SaveAsClick(); });
  FFileMenu->addSeparator();
  a = FFileMenu->addAction("E&xit");
  a->setObjectName("Exit");
  // Exit goes through close(), so closeEvent still writes the settings and asks about unsaved
  // changes.
  connect(a, &QAction::triggered, this, &QWidget::close);
  // Item states are set each time the menu opens, not whenever the run state changes.
  connect(FFileMenu, &QMenu::aboutToShow, this, [this] { FileMenuAboutToShow(); });

  FClipboard = new TClipboardMenu(*this, menuBar()->addMenu("&Edit"));

  FExperimentMenu = menuBar()->addMenu("&Experiment");
  FExperimentMenu->setObjectName("ExperimentMenu");
  FExperimentMenu->addAction(Action("Start"));
  FExperimentMenu->addAction(Action("Stop"));
  FExperimentMenu->addAction(Action("Debug"));
  a = FExperimentMenu->addAction("Experiment &Report");
  a->setObjectName("Report");
  on(a, [this] { ReportClick(); });
  a = FExperimentMenu->addAction("Show &Current Value List Box");
  a->setObjectName("CurrentValueItem");
  // Toggles the box; ExperimentMenuAboutToShow keeps the caption's Show/Hide in step.
  on(a, [this] { ShowCurrentValueBox(!FCurrentValueBox->isVisible()); });
  a = FExperimentMenu->addAction("&Preferences");
  a->setObjectName("PreferencesItem");
  on(a, [this] { PreferencesClick(); });
  connect(FExperimentMenu, &QMenu::aboutToShow, this, [this] { ExperimentMenuAboutToShow(); });

  FDevicesMenu = menuBar()->addMenu("&Devices");
  on(FDevicesMenu->addAction("&Interact With a device"), [this] { FDevices->Interact(FDevices->Selected()); });
  on(FDevicesMenu->addAction("&Scan for Devices"), [this] { FDevices->ScanForDevices(); });
  connect(FDevicesMenu, &QMenu::aboutToShow, this, [this] { DevicesMenuAboutToShow(); });

  FOutputs = new TOutputsMenu(*this, menuBar()->addMenu("&Outputs"));

  QMenu* help = menuBar()->addMenu("&Help");
  on(help->addAction("&Contents"), [this] { THelpWindow::ShowPage(this, QString::fromLatin1(kHelpContentsPage)); });
  on(help->addAction("&Index"), [this] { THelpWindow::ShowPage(this, QString::fromLatin1(kHelpIndexPage)); });
  on(help->addAction("&About"), [this] {
    TAboutBox box(this);
    box.exec();
  });
}

void TVORKForm::BuildToolBars() {
  FControls = addToolBar("Controls");
  FControls->setObjectName("Controls");
  // Empty names stand for separators.
  for (const char* name : {"Open", "Save", "", "AddOutput", "AddVariable", "AddArray", "AddSingleFile",
                           "AddMultipleFile", "", "Start", "Stop", "Float", "", "Shrink", "", "Debug", "", "Help"}) {
    const QString n = QString::fromLatin1(name);
    if (n.isEmpty()) {
      FControls->addSeparator();
    } else if (n == QStringLiteral("Start") || n == QStringLiteral("Stop")) {
      // A button of its own over the command, so that Float can hide the button alone.
      auto* button = new QToolButton(FControls);
      button->setObjectName(n + QStringLiteral("Button"));
      button->setDefaultAction(Action(n));
      button->setAutoRaise(true);
      (n == QStringLiteral("Start") ? FStartButton : FStopButton) = FControls->addWidget(button);
    } else {
      FControls->addAction(Action(n));
    }
  }
  // Buttons added as widgets do not follow the tool bar's icon size on their own, so each new size
  // is passed to both.
  connect(FControls, &QToolBar::iconSizeChanged, this, [this](const QSize& size) {
    for (QAction* a : {FStartButton, FStopButton})
      if (auto* b = qobject_cast<QToolButton*>(FControls->widgetForAction(a))) b->setIconSize(size);
  });
  addToolBarBreak(); // the command band below the controls, as wide as the window
  FCommands = addToolBar("Commands");
  FCommands->setObjectName("Commands");
  for (const TCommandEntry& e : CommandEntries()) FCommands->addAction(Action(QStringLiteral("Cmd") + e.Key));

  // The floating Start/Stop tool window.
  FFloating = new QWidget(this, Qt::Tool);
  FFloating->setObjectName("FloatingStartStop");
  FFloating->setWindowTitle("VORK");
  auto* bar = new QToolBar(FFloating);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  QAction* start = bar->addAction(style()->standardIcon(QStyle::SP_MediaPlay), "Start Experiment");
  start->setObjectName("FloatStart");
  QAction* stop = bar->addAction(style()->standardIcon(QStyle::SP_MediaStop), "Stop Experiment");
  stop->setObjectName("FloatStop");
  connect(start, &QAction::triggered, this, [this] { Guarded([this] { StartClick(); }); });
  connect(stop, &QAction::triggered, this, [this] { Guarded([this] { StopClick(); }); });
  auto* fl = new QVBoxLayout(FFloating);
  fl->setContentsMargins(2, 2, 2, 2);
  fl->addWidget(bar);
  // Filtered so that closing the tool window puts the buttons back on the tool bar; see
  // eventFilter.
  FFloating->installEventFilter(this);
  FFloating->hide();
}

void TVORKForm::BuildPanes() {
  FExperimentView = new TNodeView(FExperimentModel, this);
  FExperimentView->setObjectName("ExperimentView");
  // The form owns the handler and only lends the view a pointer.
  FDragHandler = std::make_unique<TExperimentDragHandler>(*this);
  FExperimentView->SetDragHandler(FDragHandler.get());
  connect(FExperimentView, &TNodeView::NodePressed, this,
          [this](TTreeNode* node, Qt::MouseButton b) { Guarded([&] { ExperimentViewPressed(node, b); }); });
  connect(FExperimentView, &TNodeView::NodeDoubleClicked, this, [this](TTreeNode* node) {
    Guarded([&] {
      // Double-click edits any node whose data is a TExperimentObject; other nodes ignore it.
      if (auto* object = dynamic_cast<TExperimentObject*>(node->Data())) object->Edit();
    });
  });
  connect(FExperimentView, &TNodeView::NodeKey, this,
          [this](QKeyEvent* e, QPoint p) { Guarded([&] { ExperimentViewKey(e, p); }); });

  FAttributeView = new TNodeView(FAttributeModel, this);
  FAttributeView->setObjectName("AttributeView");
  FAttributeView->SetImages(&AttributeImage);
  BindHelpToView(FAttributeView, 16);
  connect(FAttributeView, &TNodeView::NodePressed, this,
          [this](TTreeNode* node, Qt::MouseButton b) { Guarded([&] { AttributeViewPressed(node, b); }); });
  connect(FAttributeView, &TNodeView::NodeDoubleClicked, this, [this](TTreeNode* node) {
    Guarded([&] {
      // The order matters. An output is tested before the general attribute so that it is shown,
      // not edited, and a list node gets Add Many.
      if (auto* output = dynamic_cast<TOutput*>(node->Data())) output->Show();
      else if (auto* att = dynamic_cast<TExpAttribute*>(node->Data())) att->Edit();
      else if (auto* list = dynamic_cast<TExpAttList*>(node->Data())) AddToList(list, true);
    });
  });
  connect(FAttributeView, &TNodeView::NodeKey, this,
          [this](QKeyEvent* e, QPoint p) { Guarded([&] { AttributeViewKey(e, p); }); });

  // Made without a parent; the scroll area takes it over through setWidget below.
  Pdrawblockeditor = new TDrawBlockEditor;
  // The editor asks the form whether a run is going on, rather than keeping a flag of its own.
  Pdrawblockeditor->SetRunningQuery([this] { return Running(); });
  connect(Pdrawblockeditor, &TDrawBlockEditor::Changed, this, [this] { ExperimentChanged(true); });
  connect(Pdrawblockeditor, &TDrawBlockEditor::Message, this, [this](const QString& t) { UI().Message(FromQ(t)); });
  connect(Pdrawblockeditor, &TDrawBlockEditor::PopupRequested, this,
          [this](QPoint p) { Guarded([&] { ShowEditorPopup(p); }); });
  FEditorScroll = new QScrollArea(this);
  FEditorScroll->setWidget(Pdrawblockeditor);
  FEditorScroll->setWidgetResizable(true);
  FEditorScroll->setObjectName("EditorScroll");

  FCurrentValueBox = new QListWidget(this);
  FCurrentValueBox->setObjectName("CurrentValueBox");
  FCurrentValueBox->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FCurrentValueBox, &QWidget::customContextMenuRequested, this, [this](QPoint p) {
    QMenu menu(this);
    menu.addAction("Clear", FCurrentValueBox, &QListWidget::clear);
    menu.addAction("Save", this, [this] {
      std::string path;
      // A cancelled dialog writes nothing.
      if (!AskSaveFileName("Text (*.txt) | *.txt", "txt", std::string(), std::string(), path)) return;
      // Written beside the file and put in its place only when complete; the lines are text,
      // so Windows-1252 like every text file of the program. A failure is said, not hidden.
      QSaveFile out(PathToQ(path));
      bool ok = out.open(QIODevice::WriteOnly);
      // Stops at the first failed write. Each line is converted with FromQ and ended with a
      // newline.
      for (int i = 0; ok && i < FCurrentValueBox->count(); ++i)
        ok = out.write(QByteArray::fromStdString(FromQ(FCurrentValueBox->item(i)->text()) + "\n")) >= 0;
      // If any step failed, commit is skipped and the QSaveFile discards its temporary file,
      // leaving any old file as it was.
      if (!ok || !out.commit()) UI().Message("Error writing to file:" + FromQ(out.errorString()));
    });
    menu.addAction("Hide", this, [this] { ShowCurrentValueBox(false); });
    menu.exec(FCurrentValueBox->mapToGlobal(p));
  });
  FCurrentValueBox->hide();

  FDeviceView = new QTreeWidget(this);
  FDeviceView->setObjectName("DeviceView");
  FDeviceView->setHeaderLabels({"Device", "Communication"});
  FDeviceView->setRootIsDecorated(false);
  FDeviceView->setContextMenuPolicy(Qt::CustomContextMenu); // the device panel shows the pop-up
  FDeviceControls = new QToolBar("Device Controls", this);
  FDeviceControls->setObjectName("DeviceControls");
  FDeviceControls->setIconSize(QSize(20, 20));
  for (const char* name : {"DevAdd", "DevClear", "DevScan", "DevInteract", "DevOpen", "DevOpenConfig", "DevSaveConfig"})
    FDeviceControls->addAction(Action(name));

  // Wraps content in a captioned group box. An extra widget, if given, sits above it, and the
  // content takes all the stretch.
  auto panel = [this](const QString& caption, QWidget* content, QWidget* extra = nullptr) {
    auto* box = new QGroupBox(caption, this);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(4, 4, 4, 4);
    if (extra) l->addWidget(extra);
    l->addWidget(content, 1);
    return box;
  };
  auto* right = new QSplitter(Qt::Vertical, this);
  auto* attributes = new QSplitter(Qt::Vertical, this);
  attributes->addWidget(FAttributeView);
  attributes->addWidget(FCurrentValueBox);
  right->addWidget(panel("Experiment Attributes", attributes));
  right->addWidget(panel("Experiment Devices", FDeviceView, FDeviceControls));
  // The attributes get 3 parts of spare height to the devices' 2. The main splitter shares width
  // 2:4:2, starting at 260, 520 and 260 pixels.
  right->setStretchFactor(0, 3);
  right->setStretchFactor(1, 2);
  auto* main = new QSplitter(Qt::Horizontal, this);
  main->setObjectName("MainSplitter");
  main->addWidget(panel("Experiment View", FExperimentView));
  main->addWidget(panel("Experiment Block Editor", FEditorScroll));
  main->addWidget(right);
  main->setStretchFactor(0, 2);
  main->setStretchFactor(1, 4);
  main->setStretchFactor(2, 2);
  main->setSizes({260, 520, 260});
  FCentral = main;
  setCentralWidget(main);
}

void TVORKForm::BuildStatusBar() {
  // Minimum widths of the four fields. Only the last, the hint field, has stretch 1 and takes the
  // spare width.
  const int widths[4] = {100, 200, 60, 50};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("Status%1").arg(i));
    label->setMinimumWidth(widths[i]);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    statusBar()->addPermanentWidget(label, i == 3 ? 1 : 0);
    FStatus[static_cast<std::size_t>(i)] = label;
  }
}

void TVORKForm::Initialise(const QString& experimentFile) {
  // FFiles is made here, not in the constructor, so handlers that use it need Initialise to have
  // run.
  FFiles = std::make_unique<TExperimentFiles>(*this);
  // Runs when the files object swaps its experiment. Inside a FileCall it only clears the box,
  // since FileCall reattaches once the call ends.
  FFiles->ExperimentReplaced = [this](TExperiment& experiment) {
    // The values shown were the old experiment's.
    FCurrentValueBox->clear();
    if (!FInFileCall) Attach(&experiment);
  };
  Attach(&FFiles->Experiment());
  ReadSettings();
  // A path that is not an existing file is ignored; an existing one is read by its absolute path.
  if (!experimentFile.isEmpty() && QFileInfo(experimentFile).isFile())
    ReadExperimentFile(QFileInfo(experimentFile).absoluteFilePath());
  RefreshButtons();
}

void TVORKForm::Attach(TExperiment* experiment) {
  // Returns early only when the experiment and the model's tree both already match. Two
  // Attach(nullptr) calls in a row also return at once.
  if (Pexperiment == experiment && FExperimentModel->Nodes() == (experiment ? &experiment->ExperimentView() : nullptr))
    return;
  // Every view drops the old experiment before any takes the new one. With null the form stays
  // detached.
  FExperimentModel->SetNodes(nullptr);
  FAttributeModel->SetNodes(nullptr);
  Pdrawblockeditor->SetExperiment(nullptr, false);
  FRun->SetExperiment(nullptr);
  Pexperiment = experiment;
  if (!Pexperiment) return;
  // The models and the run controller get the experiment before the block editor, then the
  // experiment view follows the tree's selection.
  FExperimentModel->SetNodes(&Pexperiment->ExperimentView());
  FAttributeModel->SetNodes(&Pexperiment->AttributeView());
  FRun->SetExperiment(Pexperiment);
  Pdrawblockeditor->SetExperiment(Pexperiment, false);
  FExperimentView->FollowSelection();
  SetCaption(Pexperiment->Caption());
  // A new or failed experiment has no current block: the old name must not stay.
  TBlock* block = Pexperiment->SelectedBlock();
  SetStatusText(kStatusBlock, block ? block->BlockName : std::string());
  RefreshButtons();
}

void TVORKForm::FileCall(const std::function<void()>& call) {
  // The procedure may destroy the experiment the views show; they hold nothing meanwhile.
  Attach(nullptr);
  // While set, ExperimentReplaced only clears the value box and leaves the reattaching to the end
  // of this call.
  FInFileCall = true;
  // On an exception the views are reattached to whatever experiment FFiles now holds and the
  // reopen menu is rebuilt. The exception then goes on to the caller, usually Guarded.
  try {
    call();
  } catch (...) {
    FInFileCall = false;
    Attach(&FFiles->Experiment());
    RebuildReopenMenu();
    throw;
  }
  FInFileCall = false;
  Attach(&FFiles->Experiment());
  // Commands read from a file show their own texts, not the placeholder of their node.
  for (TBlock* block : Pexperiment->Blocks()) block->RefreshTexts(false);
  RebuildReopenMenu();
}

void TVORKForm::ReadSettings() {
  // A new settings object is made for each read, from the program path and settings file given in
  // the options.
  TIniregVORK settings(FOptions.ProgramPath, FOptions.SettingsFile);
  settings.ReadSettings();
  FMBXCards = settings.NumberOfMBXCards;
  FNationalCards = settings.NumberOfNationalCards;
  FAutoDetect = settings.AutoDetect;
  FDevices->SetGpibSettings({FAutoDetect, FMBXCards, FNationalCards});
  std::vector<std::string> captions;
  for (int i = 0; i < settings.FileCount(); ++i) captions.push_back(PathFromQ(settings.GetFile(i)));
  FFiles->ReopenList().Load(captions); // entries of missing files are dropped
  RebuildReopenMenu();
  FPreferences->SetFolder(TPreferencesForm::fOutput, settings.OutputDirectory);
  FPreferences->SetFolder(TPreferencesForm::fDevice, settings.DeviceDirectory);
  FPreferences->SetFolder(TPreferencesForm::fExperiment, settings.ExperimentDirectory);
  FPreferences->SetFolder(TPreferencesForm::fBlock, settings.BlockDirectory);
  // The icon list is rebuilt from scratch, then handed to the block dialog.
  FIconFiles.clear();
  for (int i = 0; i < settings.IconFileCount(); ++i) FIconFiles.append(settings.GetIconFile(i));
  FEditBlockForm->SetIconFiles(FIconFiles);
}

void TVORKForm::WriteSettings() {
  TIniregVORK settings(FOptions.ProgramPath, FOptions.SettingsFile);
  // The device dialog may have changed the GPIB settings.
  const TGPIBSettings gpib = FDevices->List().GpibSettings;
  FAutoDetect = gpib.AutoDetect;
  FMBXCards = gpib.NumberofMBXCards;
  FNationalCards = gpib.NumberofNationalCards;
  settings.NumberOfMBXCards = FMBXCards;
  settings.NumberOfNationalCards = FNationalCards;
  settings.AutoDetect = FAutoDetect;
  // The reopen entries are written in the list's own order.
  for (const QString& entry : ReopenEntries()) settings.AddFile(entry);
  settings.OutputDirectory = FPreferences->Folder(TPreferencesForm::fOutput);
  settings.DeviceDirectory = FPreferences->Folder(TPreferencesForm::fDevice);
  settings.ExperimentDirectory = FPreferences->Folder(TPreferencesForm::fExperiment);
  settings.BlockDirectory = FPreferences->Folder(TPreferencesForm::fBlock);
  // The icons come back from the block dialog, which may hold more than ReadSettings gave it.
  for (const QString& icon : FEditBlockForm->IconFiles()) settings.AddIconFile(icon);
  settings.WriteSettings();
}

QStringList TVORKForm::ReopenEntries() const {
  QStringList out;
  if (FFiles)
    for (const std::string& caption : FFiles->ReopenList().Captions()) out.append(PathToQ(caption));
  return out;
}

void TVORKForm::RebuildReopenMenu() {
  const auto items = FReopenMenu->actions();
  // The first two actions, Clear and the separator, stay. Every later one is an old entry; it is
  // deleted later rather than at once because the item being triggered may be one of them.
  for (int i = 2; i < items.size(); ++i) {
    FReopenMenu->removeAction(items[i]);
    items[i]->deleteLater();
  }
  const QStringList entries = ReopenEntries();
  for (int i = 0; i < entries.size(); ++i) {
    QAction* item = FReopenMenu->addAction(entries[i]);
    // The position is captured, not the text, so Reopen picks by index in the list as it stands
    // when the item is chosen.
    const std::size_t index = static_cast<std::size_t>(i);
    connect(item, &QAction::triggered, this, [this, index] {
      Guarded([&] {
        if (Running()) {
          UI().Message("Experiment Running, cannot open a new experiment.");
          return;
        }
        // Deferred: the menu item goes away when the list is rebuilt.
        FileCall([&] { FFiles->Reopen(index); });
      });
    });
  }
  // The submenu is disabled when the list is empty.
  FReopenMenu->menuAction()->setEnabled(!entries.isEmpty());
}

void TVORKForm::AddToReopenList(const QString& path) {
  FFiles->ReopenList().Add(PathFromQ(path));
  RebuildReopenMenu();
}

QString TVORKForm::StatusField(int field) const {
  // A field outside 0 to 3 gives an empty string.
  return field >= 0 && field < 4 ? FStatus[static_cast<std::size_t>(field)]->text() : QString();
}

// Either the flag or the run controller's Busy counts as running.
bool TVORKForm::Running() const { return ExperimentRunning.load() || (FRun && FRun->Busy()); }

// Field 2 holds "Modified" or "" from ExperimentChanged; any non-blank text counts as modified.
bool TVORKForm::IsModified() const { return !StatusField(kStatusModified).trimmed().isEmpty(); }

void TVORKForm::NewExperimentClick() {
  if (Running()) return; // the item is disabled during a run
  FileCall([this] { FFiles->NewExperiment(); });
}

void TVORKForm::OpenExperimentClick() {
  if (Running()) {
    UI().Message("Experiment Running, cannot open a new experiment.");
    return;
  }
  FileCall([this] { FFiles->Open(); });
}

bool TVORKForm::ReadExperimentFile(const QString& path) {
  // ok is set inside the call. If the call throws, the exception passes on and nothing is
  // returned.
  bool ok = false;
  FileCall([&] { ok = FFiles->ReadExperimentFile(PathFromQ(path)); });
  return ok;
}

void TVORKForm::SaveClick() {
  // The reopen list lives in FFiles, so the menu is rebuilt after each save.
  FFiles->Save();
  RebuildReopenMenu();
}

void TVORKForm::SaveAsClick() {
  FFiles->SaveAs();
  RebuildReopenMenu();
}

bool TVORKForm::SaveChangesFirst() {
  // "Yes" and then no file (Save As cancelled, or the write failed): the changes exist only
  // here, so whatever was about to replace them must not.
  const bool goOn = FFiles->ConfirmSaveChanges();
  RebuildReopenMenu();
  return goOn;
}

void TVORKForm::SaveBlock(TBlock* block, bool as) {
  std::string path;
  // Plain Save reuses the block's own file only while that file still exists. Otherwise the path
  // stays empty when it reaches SaveBlockFile.
  if (block && !as && !block->BlockFileName.empty() && QFileInfo(PathToQ(block->BlockFileName)).isFile())
    path = block->BlockFileName;
  FFiles->SaveBlockFile(block, path);
}

void TVORKForm::OpenBlockAt(int x, int y) {
  if (Running()) return;
  std::string path;
  if (!AskOpenFileName("Block (*.blk) | *.blk", "blk", BlocksFolder(), path)) return;
  // The block is placed at x, y; the diagram is redrawn only when the read succeeds.
  if (FFiles->ReadBlockFile(path, x, y)) Pdrawblockeditor->Draw();
}

namespace {

// "Experiment (*.vke) | *.vke" as Qt wants it.
QString QtFilter(const std::string& filter) {
  // Keeps the trimmed part before the first bar: "Experiment (*.vke) | *.vke" becomes "Experiment
  // (*.vke)".
  const QString f = ToQ(filter);
  const int bar = static_cast<int>(f.indexOf(QLatin1Char('|')));
  return (bar < 0 ? f : f.left(bar)).trimmed();
}

} // namespace

bool TVORKForm::AskSaveFileName(const std::string& filter, const std::string& defaultExt, const std::string& proposedName,
                                const std::string& initialFolder, std::string& path) {
  // The proposed name is text (an experiment or block name); the folders are file names.
  // Without a preferred folder the dialog starts beside the open experiment's file.
  QString folder = PathToQ(initialFolder);
  if (folder.isEmpty() && Pexperiment && !Pexperiment->ExperimentFileName.empty())
    folder = QFileInfo(PathToQ(Pexperiment->ExperimentFileName)).absolutePath();
  // With a folder the proposed name is joined to it: folder "C:/exp" and name "run1" give
  // "C:/exp/run1". Without one the name alone is passed.
  const QString start = folder.isEmpty() ? ToQ(proposedName) : QDir(folder).filePath(ToQ(proposedName));
  // FOptions.FileDialog, when set, replaces Qt's dialog; its first argument is true for saving.
  QString chosen = FOptions.FileDialog ? FOptions.FileDialog(true, QtFilter(filter), start)
                                       : QFileDialog::getSaveFileName(this, "Save As", start, QtFilter(filter));
  if (chosen.isEmpty()) return false;
  // Only a name with no suffix gets the default extension: "run1" with "vke" becomes "run1.vke",
  // while "run1.txt" is kept as it is.
  if (QFileInfo(chosen).suffix().isEmpty()) {
    chosen += "." + ToQ(defaultExt);
    // The dialog asked about the name without the extension; the file replaced is this one.
    if (QFileInfo::exists(chosen) &&
        !UI().YesNo(kTitleWarning, FromQ(QFileInfo(chosen).fileName()) + " already exists. Do you want to replace it?"))
      return false;
  }
  path = PathFromQ(chosen);
  return true;
}

bool TVORKForm::AskOpenFileName(const std::string& filter, const std::string&, const std::string& initialFolder,
                                std::string& path) {
  // The default extension is not used when opening; only the filter and start folder reach the
  // dialog.
  const QString start = PathToQ(initialFolder);
  const QString chosen = FOptions.FileDialog ? FOptions.FileDialog(false, QtFilter(filter), start)
                                             : QFileDialog::getOpenFileName(this, "Open", start, QtFilter(filter));
  if (chosen.isEmpty()) return false;
  path = PathFromQ(chosen);
  return true;
}

std::string TVORKForm::ExperimentsFolder() const { return PathFromQ(FPreferences->Folder(TPreferencesForm::fExperiment)); }

std::string TVORKForm::BlocksFolder() const { return PathFromQ(FPreferences->Folder(TPreferencesForm::fBlock)); }

void TVORKForm::RedrawDiagram() {
  if (Pdrawblockeditor) Pdrawblockeditor->Draw();
}

void TVORKForm::StartClick() {
  // Ignored with no experiment, or while the device panel reports an exchange in progress.
  if (!Pexperiment || FDevices->ExchangeBusy()) return;
  FRun->StartButtonClick();
}

void TVORKForm::StopClick() {
  // Stop acts only while a worker thread exists.
  if (FRun->ExperimentThread()) FRun->StopButtonClick();
}

void TVORKForm::CommandEntry(const std::string& key, bool fromInsert, TDevice* device) {
  const TCommandEntry* entry = FindCommandEntry(key);
  if (!entry || !Pexperiment) return;
  if (Running()) {
    UI().Message(std::string("Cannot add ") + entry->Noun + " while running an experiment.");
    return;
  }
  TTreeNode* following = nullptr;
  // From the Insert menu the blank line is first moved before the selected node. The node
  // MoveBlankBefore returns is kept, so the blank can be moved back below.
  if (fromInsert) following = Pexperiment->MoveBlankBefore(Pexperiment->ExperimentView().Selected());
  TDialogOutcome outcome = TDialogOutcome::NoDialog;
  // With no selected block the outcome counts as Cancelled, so an inserted blank still goes back.
  if (!Pexperiment->SelectedBlock()) {
    UI().Message("You must select a block before you can add a script.");
    outcome = TDialogOutcome::Cancelled;
  } else {
    outcome = OpenCommandDialog(this, *Pexperiment, entry->ScriptType, nullptr, device);
  }
  // On any outcome but Ok the blank returns before the kept node, if the experiment still has a
  // blank line.
  if (fromInsert && outcome != TDialogOutcome::Ok && Pexperiment->Pblankscript) Pexperiment->MoveBlankBefore(following);
  if (outcome == TDialogOutcome::Ok) ExperimentChanged(true);
}

void TVORKForm::AddAttributeClick(int list, const char* noun) {
  if (Running()) {
    UI().Message(std::string("Cannot add ") + noun + " while running an experiment.");
    return;
  }
  TExpAttList* lists[] = {Pexperiment->OutputList, Pexperiment->DataSingleList, Pexperiment->DataArrayList,
                          Pexperiment->Psingleexpfilelist, Pexperiment->Pmultiexpfilelist};
  // list is the List field of the adds table in BuildActions.
  AddToList(lists[list], false);
}

void TVORKForm::AddToList(TExpAttList* list, bool many) {
  if (!Pexperiment || !list) return;
  // Data lists add their own items. The output list goes through the outputs menu, and the two
  // file lists through the data file dialog with the kind chosen by the list. Any other list does
  // nothing.
  if (auto* data = dynamic_cast<TDataList*>(list)) {
    many ? data->AddMany() : data->AddOne();
  } else if (list == Pexperiment->OutputList) {
    FOutputs->AddOutput(many);
  } else if (list == Pexperiment->Psingleexpfilelist || list == Pexperiment->Pmultiexpfilelist) {
    AddDataFile(this, *Pexperiment, list == Pexperiment->Pmultiexpfilelist ? MULTIEXPFILE : SINGLEEXPFILE, many);
  }
}

void TVORKForm::FileCommandFor(TExpAttribute* attribute, bool newFile) {
  if (!Pexperiment) return;
  if (Running()) {
    UI().Message(newFile ? "Cannot add Create New File command while running an experiment."
                         : "Cannot add Output To File command while running an experiment.");
    return;
  }
  // For a new file the attribute is cast to TExperimentFile; the cast gives null for any other
  // kind.
  const TDialogOutcome outcome = newFile ? OpenCreateNewFileFor(this, *Pexperiment, dynamic_cast<TExperimentFile*>(attribute))
                                         : OpenOutputToFileFor(this, *Pexperiment, attribute);
  if (outcome == TDialogOutcome::Ok) ExperimentChanged(true);
}

TDataFormView* TVORKForm::DataFormView() { return FDataForm; }

TChangeVarView* TVORKForm::ChangeVarView() { return FChangeVarForm; }

void TVORKForm::PreferencesClick() {
  if (Running()) {
    UI().Message("Experiment running, you cannot change preferences.");
    return;
  }
  FPreferences->Execute();
}

void TVORKForm::ReportClick() {
  if (Running()) {
    UI().Message("An experiment is running you cannot produce a report");
    return;
  }
  if (!Pexperiment) return;
  TReportForm report(*Pexperiment, DeviceList(), UI(), this);
  report.exec();
}

void TVORKForm::DebugClick() {
  if (Running()) {
    // During a run, Debug only resets the run controls to the running state and opens nothing.
    FRun->SetRunControls(false);
    return;
  }
  // The debugger dialog runs inside Guarded, so the diagram below is redrawn even after a failure.
  Guarded([this] { TDebugForm(*this, *Pexperiment).Execute(); });
  Pdrawblockeditor->Draw();
}

void TVORKForm::FloatClick() {
  // The main bar's Start button being visible means the controls are not floating yet.
  const bool toFloat = FStartButton->isVisible();
  FStartButton->setVisible(!toFloat);
  FStopButton->setVisible(!toFloat);
  FFloating->setVisible(toFloat);
  // Placed at the middle of the window's width, 60 pixels below its top.
  if (toFloat) FFloating->move(mapToGlobal(QPoint(width() / 2, 60)));
  // SetRunControls takes "stopped", so the tool window's buttons get the current run state at
  // once.
  FRun->SetRunControls(!Running());
}

void TVORKForm::ShrinkClick() {
  QAction* shrink = Action("Shrink");
  if (!FShrunk) {
    // The full height is saved so that restoring returns to it.
    FShrinkHeight = height();
    FShrunk = true;
    shrink->setIcon(style()->standardIcon(QStyle::SP_TitleBarUnshadeButton));
    ApplyHint(shrink, "Restore VORK Main View");
    FCentral->hide();
    statusBar()->hide();
    // The window's minimum still counts the hidden panes until the layout has run again;
    // without this the window keeps a tall empty body.
    layout()->activate();
    // With the panes and status bar hidden, the minimum height leaves only the menu and tool bars.
    resize(width(), minimumSizeHint().height());
  } else {
    FShrunk = false;
    shrink->setIcon(style()->standardIcon(QStyle::SP_TitleBarShadeButton));
    ApplyHint(shrink, "Hide VORK Main View");
    FCentral->show();
    statusBar()->show();
    // Returns to the saved height; the width is kept as it is now.
    resize(width(), FShrinkHeight);
  }
}

void TVORKForm::ShowCurrentValueBox(bool show) { FCurrentValueBox->setVisible(show); }

void TVORKForm::ShowCurrentValue(TData* variable) {
  if (!variable) return;
  auto show = [this, variable] {
    // For an array the text is split at commas: a text "a 1,2,3" gives the lines "a 1", "2" and
    // "3".
    const QString text = ToQ(variable->DisplayText() + " " + variable->GetValueString());
    if (variable->IsArray()) {
      // One line per element, before the lines already there.
      const QStringList lines = text.split(QLatin1Char(','));
      // Inserted at row 0 from last to first, so the pieces keep their order and the newest value
      // stays on top.
      for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i) FCurrentValueBox->insertItem(0, lines[i]);
    } else {
      FCurrentValueBox->insertItem(0, text);
    }
    ShowCurrentValueBox(true);
  };
  // During a run the worker waits while the value is read.
  if (TExperimentThread* thread = FRun->ExperimentThread()) thread->SyncShowValue(show);
  else show();
}

void TVORKForm::FileMenuAboutToShow() {
  const bool running = Running();
  // Everything is disabled during a run, then Exit is enabled again and the reopen and save rules
  // are applied on top.
  for (QAction* a : FFileMenu->actions()) a->setEnabled(!running);
  Action("Exit")->setEnabled(true);
  // More than two actions means at least one entry beyond Clear and the separator.
  FReopenMenu->menuAction()->setEnabled(!running && FReopenMenu->actions().size() > 2);
  // Save Experiment and Save As need at least one top-level node.
  const bool nodes = Pexperiment && Pexperiment->ExperimentView().TopCount() > 0;
  Action("SaveExperiment")->setEnabled(nodes);
  Action("SaveAs")->setEnabled(nodes);
}

void TVORKForm::ExperimentMenuAboutToShow() {
  QAction* item = Action("CurrentValueItem");
  item->setText((FCurrentValueBox->isVisible() ? QStringLiteral("Hide ") : QStringLiteral("Show ")) +
                QStringLiteral("&Current Value List Box"));
  const bool nodes = Pexperiment && Pexperiment->ExperimentView().TopCount() > 0;
  Action("Report")->setEnabled(!Running() && nodes);
}

void TVORKForm::DevicesMenuAboutToShow() {
  for (QAction* a : FDevicesMenu->actions()) a->setEnabled(!Running());
}

void TVORKForm::RefreshButtons() {
  const bool nodes = Pexperiment && Pexperiment->ExperimentView().TopCount() > 0;
  // Start and Debug need nodes and no run; AddOutput, AddVariable and Save need only nodes.
  Action("Start")->setEnabled(nodes && !Running());
  Action("Debug")->setEnabled(nodes && !Running());
  Action("AddOutput")->setEnabled(nodes);
  Action("AddVariable")->setEnabled(nodes);
  Action("Save")->setEnabled(nodes);
  // The tool window's Start is looked up each time; the branch is skipped if it is not found.
  if (QAction* fs = findChild<QAction*>("FloatStart")) fs->setEnabled(nodes && !Running());
}

void TVORKForm::ExperimentChanged(bool modified) {
  if (modified) {
    SetStatusText(kStatusModified, "Modified");
    // A change made with no block selected selects the first top-level node, when the experiment
    // has blocks.
    if (Pexperiment && !Pexperiment->SelectedBlock() && Pexperiment->HasBlocks())
      Pexperiment->SelectBlock(Pexperiment->ExperimentView().GetFirstNode());
  } else {
    SetStatusText(kStatusModified, "");
  }
  // An experiment with no blocks never shows the modified mark.
  if (Pexperiment && !Pexperiment->HasBlocks()) SetStatusText(kStatusModified, "");
  RefreshButtons();
  if (Pdrawblockeditor) Pdrawblockeditor->Draw();
}

void TVORKForm::SetCaption(const std::string& caption) { setWindowTitle(ToQ(caption)); }

void TVORKForm::SetStatusText(int field, const std::string& text) {
  if (field >= 0 && field < 4) FStatus[static_cast<std::size_t>(field)]->setText(ToQ(text));
}

void TVORKForm::SetRunControls(bool stopped) {
  // Start and Debug are first set from stopped, then narrowed below to what can be started.
  Action("Start")->setEnabled(stopped);
  Action("Stop")->setEnabled(!stopped);
  Action("Debug")->setEnabled(stopped);
  for (QAction* a : FDeviceControls->actions()) a->setEnabled(stopped);
  // An empty experiment has nothing to start or debug.
  const bool startable = stopped && Pexperiment && Pexperiment->HasBlocks();
  Action("Start")->setEnabled(startable);
  Action("Debug")->setEnabled(startable);
  // (A hidden action reports itself disabled, so the tool window gets the state directly.)
  if (QAction* fs = findChild<QAction*>("FloatStart")) fs->setEnabled(startable);
  if (QAction* fs = findChild<QAction*>("FloatStop")) fs->setEnabled(!stopped);
}

void TVORKForm::StartReapTimer(std::function<void()> reap) {
  // A second call before the timer fires replaces the waiting callback and restarts the 500 ms.
  FReap = std::move(reap);
  Timer.start();
}

int TVORKForm::EditObject(TExperimentObject& object) {
  // Anything but a block or a script returns mrCancel.
  if (auto* block = dynamic_cast<TBlock*>(&object)) return EditBlock(*block);
  if (auto* script = dynamic_cast<TScript*>(&object)) return EditScript(*script);
  return mrCancel;
}

TDeadOutputList* TVORKForm::DeadOutputs() { return &FOutputs->DeadOutputs(); }

void TVORKForm::BringOutputsToFront() { FOutputs->BringOutputsToFront(); }

int TVORKForm::EditAttribute(TExpAttribute& attribute) {
  if (auto* output = dynamic_cast<TOutput*>(&attribute)) return FOutputs->EditOutput(*output);
  if (auto* file = dynamic_cast<TExperimentFile*>(&attribute)) return EditDataFile(this, *file);
  // Variables open their own dialog (the variable dialog of the host).
  return mrCancel;
}

int TVORKForm::EditBlock(TBlock& block) {
  TDrawBlock* box = block.DrawBlock();
  // The dialog is filled with the block's name, its box's icon file if the block has a drawn box,
  // its start flag and the run state.
  FEditBlockForm->Load(ToQ(block.BlockName), box ? PathToQ(box->IconFileName) : QString(), block.IsStartBlock, Running());
  if (FEditBlockForm->exec() != QDialog::Accepted) return mrCancel;
  const std::string title = FromQ(FEditBlockForm->Title());
  // With a box the title and icon go through the box; without one the title goes straight to the
  // block name.
  if (box) {
    box->SetIconFile(PathFromQ(FEditBlockForm->IconFile()));
    box->SetTitle(title);
  } else {
    block.SetBlockName(title);
  }
  if (FEditBlockForm->SetAsStart()) block.MakeStartBlock();
  // The status field changes only when this block is the current one.
  if (Pexperiment && Pexperiment->SelectedBlock() == &block) SetStatusText(kStatusBlock, block.BlockName);
  ExperimentChanged(true);
  return mrOk;
}

int TVORKForm::EditScript(TScript& script) {
  if (!Pexperiment) return mrCancel;
  switch (OpenCommandDialog(this, *Pexperiment, script.GetScriptType(), &script)) {
  case TDialogOutcome::Ok: ExperimentChanged(true); return mrOk;
  case TDialogOutcome::Cancelled: return mrCancel;
  case TDialogOutcome::NoDialog: return mrCancel; // the blank line, and parts edited through their head
  }
  return mrCancel;
}

void TVORKForm::ExperimentViewPressed(TTreeNode* node, Qt::MouseButton button) {
  if (!Pexperiment) return;
  if (node) {
    // The block first: making it current may create a blank line and select that.
    Pexperiment->SelectBlock(node);
    Pexperiment->ExperimentView().Select(node);
  }
  // A right-click on empty space still calls the popup, which returns without a menu for a null
  // node.
  if (button == Qt::RightButton) ShowExperimentPopup(node);
}

void TVORKForm::DeleteSelectedNode() {
  if (!Pexperiment || Running()) return;
  TTreeNode* node = Pexperiment->ExperimentView().Selected();
  if (!node) return;
  if (TScript* script = TScript::FromNode(node)) {
    // The blank line is never deleted.
    if (script->GetScriptType() == BLANK) return;
    script->Pblock->DeleteScript(script);
  } else if (TBlock* block = TBlock::FromNode(node)) {
    // A block removes itself, with its scripts, through Destroy.
    block->Destroy();
  }
  Pdrawblockeditor->Draw();
  ExperimentChanged(true);
}

void TVORKForm::ExperimentViewKey(QKeyEvent* event, QPoint pointer) {
  if (!Pexperiment || Running()) return;
  TTreeNode* selected = Pexperiment->ExperimentView().Selected();
  // Keys act only while the pointer is over the selected node: Delete with the pointer elsewhere
  // does nothing.
  if (!selected || !FExperimentView->PointInNode(pointer, selected)) return;
  if (event->key() == Qt::Key_Delete) {
    event->accept();
    DeleteSelectedNode();
    return;
  }
  // Other keys go to the clipboard menu.
  FClipboard->Key(event);
}

void TVORKForm::AddCommandItems(QMenu* menu, const std::vector<TMenuEntry>& entries, bool fromInsert) {
  for (const TMenuEntry& e : entries) {
    // The key is copied so the lambda keeps it after the entries are gone.
    const std::string key = e.Key;
    QAction* a = menu->addAction(QString::fromLatin1(e.Caption));
    // fromInsert is passed along, so items of the Insert menu move the blank line first.
    connect(a, &QAction::triggered, this, [this, key, fromInsert] { Guarded([&] { CommandEntry(key, fromInsert); }); });
  }
}

void TVORKForm::ShowExperimentPopup(TTreeNode* node) {
  auto* object = node ? dynamic_cast<TExperimentObject*>(node->Data()) : nullptr;
  if (!object) return;
  // The items depend on the kind. Blank lines get the moves and the blank-line commands. Scripts
  // get Comment Out, Insert and Cut/Copy, and blocks get Set As Start, Save and Add Script. All
  // but blanks get Edit and Delete, and all but blocks get Paste.
  const TExperimentItem kind = object->ExperimentType();
  const bool running = Running();
  QMenu menu(this);
  menu.setObjectName("ExperimentPopup");
  TScript* script = kind == aiSCRIPT ? TScript::FromNode(node) : nullptr;
  TBlock* block = kind == aiBLOCK ? TBlock::FromNode(node) : nullptr;
  if (kind == aiBLANK) {
    menu.addAction("To Beginning", this, [this] {
      // To Beginning moves the blank before the first child of the selected block's node.
      if (TBlock* b = Pexperiment->SelectedBlock()) Pexperiment->MoveBlankBefore(b->AExpNode->GetFirstChild());
    });
    // A null node moves the blank to the end.
    menu.addAction("To End", this, [this] { Pexperiment->MoveBlankBefore(nullptr); });
  }
  if (kind != aiBLANK) {
    QAction* edit = menu.addAction("Edit", this, [this, object] { Guarded([&] { object->Edit(); }); });
    (void)edit;
  }
  if (script && script->CanCommentOut()) {
    QAction* a = menu.addAction(script->AbCommentedOut ? "Restore" : "Comment Out", this, [this, script] {
      script->SetCommentedOut(!script->AbCommentedOut);
      ExperimentChanged(true);
    });
    a->setEnabled(!running);
  }
  if (script) {
    QMenu* insert = menu.addMenu("Insert...");
    FClipboard->AddInsertPaste(insert);
    insert->addSeparator();
    AddCommandItems(insert, InsertMenuEntries(), true);
    insert->setEnabled(!running);
    FClipboard->AddCutCopy(&menu);
  }
  if (kind != aiBLOCK) FClipboard->AddPaste(&menu);
  if (kind != aiBLANK) {
    QAction* del = menu.addAction("Delete", this, [this] { Guarded([this] { DeleteSelectedNode(); }); });
    del->setEnabled(!running);
  }
  if (block) {
    QAction* start = menu.addAction("Set As Start", this, [this, block] {
      block->MakeStartBlock();
      ExperimentChanged(true);
    });
    start->setEnabled(!running);
    menu.addAction("Save", this, [this, block] { SaveBlock(block, false); })->setEnabled(!running);
    menu.addAction("Save As", this, [this, block] { SaveBlock(block, true); })->setEnabled(!running);
    QMenu* add = menu.addMenu("Add Script...");
    AddCommandItems(add, AddScriptMenuEntries(), false);
    add->setEnabled(!running);
  }
  if (kind == aiBLANK) {
    menu.addSeparator();
    AddCommandItems(&menu, BlankLineMenuEntries(), false);
  }
  // Shown at the cursor; exec returns after the chosen item's handler has run.
  menu.exec(QCursor::pos());
}

void TVORKForm::AttributeViewPressed(TTreeNode* node, Qt::MouseButton button) {
  if (!Pexperiment) return;
  if (node) Pexperiment->AttributeView().Select(node);
  if (button == Qt::RightButton) ShowAttributePopup(node);
}

void TVORKForm::AttributeViewKey(QKeyEvent* event, QPoint pointer) {
  // Only Delete is handled in the attribute view, and only outside a run.
  if (!Pexperiment || Running() || event->key() != Qt::Key_Delete) return;
  TTreeNode* selected = Pexperiment->AttributeView().Selected();
  if (!selected || !FAttributeView->PointInNode(pointer, selected)) return;
  if (auto* att = dynamic_cast<TExpAttribute*>(selected->Data())) {
    event->accept();
    // Destroyed only after the attribute's own confirmation.
    if (att->ConfirmDelete()) {
      att->Destroy();
      ExperimentChanged(true);
    }
  }
}

void TVORKForm::ShowAttributePopup(TTreeNode* node) {
  if (!node || !node->Data()) return;
  const bool running = Running();
  QMenu menu(this);
  menu.setObjectName("AttributePopup");
  // List nodes get Add, Add Many, Clear and Clear Unused. Attributes get Edit and Delete plus
  // items chosen by type.
  if (auto* list = dynamic_cast<TExpAttList*>(node->Data())) {
    menu.addAction("Add", this, [this, list] { Guarded([&] { AddToList(list, false); }); });
    menu.addAction("Add Many", this, [this, list] { Guarded([&] { AddToList(list, true); }); });
    menu.addAction("Clear", this, [this, list] {
      list->RemoveAll(true);
      ExperimentChanged(true);
    })->setEnabled(!running);
    menu.addAction("Clear Unused", this, [this, list] {
      list->RemoveUnused();
      ExperimentChanged(true);
    });
  } else if (auto* att = dynamic_cast<TExpAttribute*>(node->Data())) {
    const TAttributeType type = att->AttributeType();
    menu.addAction("Edit", this, [this, att] { Guarded([&] { att->Edit(); }); });
    menu.addAction("Delete", this, [this, att] {
      if (att->ConfirmDelete()) {
        att->Destroy();
        ExperimentChanged(true);
      }
    })->setEnabled(!running);
    if (auto* output = dynamic_cast<TOutput*>(att)) TOutputsMenu::AddShowItem(menu, *output);
    // Plot goes to outputs and variables and Show Current Value to variables only. Output To File
    // goes to all but outputs, and Create New File to multiple files only.
    if (type == OUTPUT || type == DATASINGLE || type == DATAARRAY)
      menu.addAction("Plot", this, [this, att] { PlotAttribute(att); })->setEnabled(!running);
    if (type == DATASINGLE || type == DATAARRAY)
      menu.addAction("Show Current Value", this, [this, att] { ShowCurrentValue(dynamic_cast<TData*>(att)); });
    if (type != OUTPUT) menu.addAction("Output To File", this, [this, att] { Guarded([&] { FileCommandFor(att, false); }); });
    if (type == MULTIEXPFILE)
      menu.addAction("Create New File", this, [this, att] { Guarded([&] { FileCommandFor(att, true); }); });
  }
  menu.exec(QCursor::pos());
}

void TVORKForm::PlotAttribute(TExpAttribute* attribute) {
  if (!Pexperiment) return;
  if (Running()) {
    UI().Message("Cannot add plot command while running an experiment.");
    return;
  }
  if (!Pexperiment->SelectedBlock()) {
    UI().Message("You must select a block before you can add a script.");
    return;
  }
  // Depending on the kind one of the two casts is null.
  if (OpenPlotDialogFor(this, *Pexperiment, dynamic_cast<TData*>(attribute), dynamic_cast<TOutput*>(attribute)) ==
      TDialogOutcome::Ok)
    ExperimentChanged(true);
}

void TVORKForm::ShowEditorPopup(QPoint globalPos) {
  if (!Pexperiment) return;
  const bool running = Running();
  TDrawBlockEditor* ed = Pdrawblockeditor;
  // multi is true while the editor holds a multiple selection.
  const bool multi = !ed->MultiSelection().empty();
  TDrawPart* selected = ed->GetSelectedDrawPart();
  // box is set only when the selected part is a block.
  auto* box = selected && selected->PartType() == depBLOCK ? static_cast<TDrawBlock*>(selected) : nullptr;
  QMenu menu(this);
  menu.setObjectName("EditorPopup");
  if (!multi && !selected) {
    // Both go where the user right-clicked, not where the menu item is chosen.
    QPoint at = ed->mapFromGlobal(globalPos);
    // A point outside the editor falls back to 0, 0.
    if (!ed->rect().contains(at)) at = QPoint(0, 0);
    menu.addAction("Add Block", this, [this, at] { Guarded([&] { Pdrawblockeditor->AddBlockAt(at); }); })->setEnabled(!running);
    menu.addAction("Open Block", this, [this, at] { OpenBlockAt(at.x(), at.y()); })->setEnabled(!running);
  }
  if (box && !multi) {
    // Opening the menu on a box selects its block in the experiment.
    if (box->ABlock) Pexperiment->SelectBlock(box->ABlock->AExpNode);
    QAction* connectItem = menu.addAction("Connect", this, [this] { Pdrawblockeditor->ConnectBlockClick(); });
    // Connect needs more than one part in the diagram and fewer than two lines leaving this box.
    connectItem->setEnabled(!running && Pexperiment->Diagram().Count() > 1 && ed->OutgoingLines(box) < 2);
    menu.addAction("Edit", this, [this] { Guarded([this] { Pdrawblockeditor->EditBlockClick(); }); })->setEnabled(!running);
    QAction* start = menu.addAction("Set As Start", this, [this, box] {
      if (box->ABlock) box->ABlock->MakeStartBlock();
      ExperimentChanged(true);
    });
    start->setCheckable(true);
    start->setChecked(box->ABlock && box->ABlock->IsStartBlock);
    start->setEnabled(!running);
    TBlock* boxBlock = box->ABlock;
    menu.addAction("Save", this, [this, boxBlock] { SaveBlock(boxBlock, false); })->setEnabled(!running);
    menu.addAction("Save As", this, [this, boxBlock] { SaveBlock(boxBlock, true); })->setEnabled(!running);
    QMenu* add = menu.addMenu("Add Scripts...");
    AddCommandItems(add, EditorAddScriptsEntries(), false);
    add->setEnabled(!running);
  }
  if (box && multi)
    menu.addAction("Align Blocks", this, [this] { Guarded([this] { Pdrawblockeditor->AlignBlocksClick(); }); });
  if (selected && !multi)
    menu.addAction("Delete", this, [this] { Guarded([this] { Pdrawblockeditor->DeleteClick(); }); })->setEnabled(!running);
  // With no item there is no menu: for instance a multiple selection with nothing selected.
  if (!menu.isEmpty()) menu.exec(globalPos);
}

TDeviceList* TVORKForm::DeviceList() { return FDevices ? &FDevices->List() : nullptr; }
bool TVORKForm::HasDevices() const { return FDevices && !FDevices->List().IsEmpty(); }
void TVORKForm::ClearDevices() {
  if (FDevices) FDevices->List().ClearAll(false);
}

void TVORKForm::RouteDroppedFiles(const QStringList& paths) {
  for (const QString& path : paths) {
    // Files are taken in order.
    switch (DroppedFileKind(PathFromQ(path))) {
    case TDroppedFileKind::Experiment:
      if (Running()) {
        UI().Message("Experiment Running, cannot open a new experiment.");
        return;
      }
      // An experiment ends the batch. It is read only after SaveChangesFirst agrees, and added to
      // the reopen list only when the read succeeds.
      if (SaveChangesFirst() && ReadExperimentFile(path)) AddToReopenList(path);
      return; // the remaining files are ignored
    case TDroppedFileKind::Block:
      // A block is placed at 0, 0 and ignored during a run.
      if (!Running() && FFiles->ReadBlockFile(PathFromQ(path), 0, 0)) Pdrawblockeditor->Draw();
      break;
    case TDroppedFileKind::Output: FOutputs->OpenOutputFile(PathFromQ(path)); break;
    case TDroppedFileKind::Device: FDevices->OpenDeviceFile(path); break;
    case TDroppedFileKind::DeviceConfiguration: FDevices->OpenConfigurationFile(path); break;
    case TDroppedFileKind::Other: break;
    }
  }
}

void TVORKForm::QueueFiles(const QStringList& paths) { FRequests->Add(paths); }

std::size_t TVORKForm::QueuedFiles() const { return FRequests->Pending(); }

void TVORKForm::StartedAgain(const QString& path) {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  // The window is restored and raised, then a path is queued like a dropped file.
  if (!path.isEmpty()) QueueFiles({path});
}

void TVORKForm::dragEnterEvent(QDragEnterEvent* event) {
  // Only drags carrying URLs are accepted; non-local ones are dropped in dropEvent.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TVORKForm::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  event->acceptProposedAction();
  // Reading files may open message boxes; not inside the platform's drop handling.
  QueueFiles(paths);
}

bool TVORKForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FFloating && event->type() == QEvent::Close) {
    // Closing the tool window puts Start and Stop back on the main tool bar.
    if (!FStartButton->isVisible()) FloatClick();
    // Returns false so the tool window still closes.
    return false;
  }
  return QMainWindow::eventFilter(watched, event);
}

bool TVORKForm::event(QEvent* event) {
  // The long hint of the button or menu item under the pointer (sent up to the window by
  // the control or the menu) goes to status field 3 instead of the status bar's message.
  if (event->type() == QEvent::StatusTip) {
    SetStatusText(kStatusHint, FromQ(static_cast<QStatusTipEvent*>(event)->tip()));
    return true;
  }
  return QMainWindow::event(event);
}

void TVORKForm::closeEvent(QCloseEvent* event) {
  // Once a close has been accepted, later close events pass straight through.
  if (FClosed) {
    event->accept();
    return;
  }
  bool keepOpen = false;
  Guarded([&] {
    // During a run the run controller handles the close first. The settings are written before the
    // save prompt, so they are kept even when the window stays open.
    if (FRun->Busy()) FRun->CloseDuringRun();
    WriteSettings();
    keepOpen = !SaveChangesFirst();
  });
  // A cancelled or failed save keeps the window open.
  if (keepOpen) {
    event->ignore();
    return;
  }
  // From here the readiness test refuses queued files, and later closes pass through.
  FClosed = true;
  FFloating->hide();
  event->accept();
}

} // namespace vork::gui
