/*
 * A Debug Experiment dialog that shows and drives a debug session (FSession) built over the
 * experiment. The session is driven by the tool bar and menu actions, by a single-shot timer whose
 * timeout calls Tick, and by the pop-up menus. It updates the widgets through the form's view
 * methods: StartTimer, OutputChanged, TraceChanged, ControlsChanged, TreeRebuilt and NodeSelected.
 * Tree items carry a pointer to their TTreeNode in a custom role, while device items carry an
 * index into the owner's device list. Most calls into the session and the editors pass through
 * Guarded, which shows a std::exception as a message. Execute opens the session and runs the
 * dialog, and done and the destructor close it.
 */
#include "DebugForm.h"

#include "HelpWindow.h"
#include "NodeImages.h"
#include "OutputsMenu.h"
#include "QtText.h"
#include "VORKForm.h"
#include "DevicePanel.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/DeviceList.h"
#include "communication/Communication.h"
#include "experiment/ExpAttribute.h"
#include "experiment/Experiment.h"
#include "outputs/Output.h"
#include "scripts/Script.h"
#include "variables/Data.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSplitter>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace vork::gui {

namespace {

// The role under which items keep their node pointer or device index, apart from the display text.
constexpr int kNodeRole = Qt::UserRole + 1;

// Unpacks a 0xRRGGBB value. For example, 0xFF8000 gives red 255, green 128 and blue 0. Bits above
// the lowest 24 are ignored.
QColor Rgb(TRgb rgb) { return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF)); }

// The style is compared for equality, so at most one of bold, italic or underline is set, and any
// other style gives plain text.
QFont Styled(QFont font, int style) {
  font.setBold(style == TDebugFormat::fsBOLD);
  font.setItalic(style == TDebugFormat::fsITALIC);
  font.setUnderline(style == TDebugFormat::fsUNDERLINE);
  return font;
}

// The stop image: a red octagon.
QIcon StopIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(200, 0, 0));
  p.setPen(Qt::NoPen);
  // The corners of the 16x16 square are cut 4 pixels in, and a white bar is drawn across the
  // middle.
  const QPointF points[8] = {{5, 1}, {11, 1}, {15, 5}, {15, 11}, {11, 15}, {5, 15}, {1, 11}, {1, 5}};
  p.drawPolygon(points, 8);
  p.setPen(Qt::white);
  p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
  return QIcon(pixmap);
}

TTreeNode* NodeOf(const QTreeWidgetItem* item) {
  // Reverses the quintptr stored by TreeRebuilt and FillAttributes. An item without that role
  // reads as 0, which gives null.
  return item ? reinterpret_cast<TTreeNode*>(item->data(0, kNodeRole).value<quintptr>()) : nullptr;
}

} // namespace

// The widgets are created without a parent and are reparented when they are added to the
// splitters.
TDebugForm::TDebugForm(TVORKForm& owner, TExperiment& experiment)
    : QDialog(&owner), FOwner(&owner), Pexperiment(&experiment), FSession(experiment, *this),
      FTimer(new QTimer(this)), FTree(new QTreeWidget), FAttributes(new QTreeWidget), FDevices(new QTreeWidget),
      FOutput(new QListWidget), FTrace(new QListWidget) {
  setObjectName("DebugForm");
  FStopIcon = StopIcon();
  setWindowTitle("Debug Experiment");
  // Single-shot, so each StartTimer call gives exactly one Tick, and the session sets the pace by
  // restarting the timer.
  FTimer->setSingleShot(true);
  connect(FTimer, &QTimer::timeout, this, [this] { Guarded([this] { FSession.Tick(); }); });

  FTree->setObjectName("DebugTreeView");
  FTree->setHeaderHidden(true);
  FTree->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter catches F5 on the tree, which toggles a stop there (see eventFilter).
  FTree->installEventFilter(this);
  connect(FTree, &QTreeWidget::customContextMenuRequested, this, &TDebugForm::TreePopup);
  connect(FTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    Guarded([&] { FSession.EditNode(NodeOf(item)); });
  });
  FAttributes->setObjectName("AttributeDebugView");
  FAttributes->setHeaderHidden(true);
  FAttributes->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FAttributes, &QTreeWidget::customContextMenuRequested, this, &TDebugForm::AttributePopup);
  connect(FAttributes, &QTreeWidget::itemDoubleClicked, this, [this] {
    Guarded([this] {
      TExpAttribute* a = CurrentAttribute();
      // An output opens its own window on a double click; any other attribute goes to the
      // session's editor.
      if (auto* output = dynamic_cast<TOutput*>(a)) output->Show();
      else if (a) FSession.EditAttribute(*a);
    });
  });
  BindHelpToView(FAttributes, 16);
  FDevices->setObjectName("DeviceDebugView");
  FDevices->setHeaderLabels({"Device", "Communication"});
  FDevices->setRootIsDecorated(false);
  FDevices->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FDevices, &QTreeWidget::customContextMenuRequested, this, &TDebugForm::DevicePopup);
  connect(FDevices, &QTreeWidget::itemDoubleClicked, this, [this] {
    Guarded([this] {
      if (TDevice* d = CurrentDevice()) FOwner->Devices()->EditDevice(*d);
      // The list is refilled after the edit because the name or communication shown may have
      // changed.
      FillDevices();
    });
  });
  FOutput->setObjectName("DebugListBox");
  FOutput->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FTrace->setObjectName("TraceListBox");
  FTrace->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FTrace, &QListWidget::customContextMenuRequested, this, &TDebugForm::TracePopup);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // BuildMenus runs after the layout exists because it installs the menu bar and adds the tool bar
  // to layout(). The tool bar therefore sits above the splitters added next.
  BuildMenus();
  auto* left = new QSplitter(Qt::Vertical);
  left->addWidget(FTree);
  left->addWidget(FAttributes);
  left->addWidget(FDevices);
  left->setStretchFactor(0, 3);
  auto* right = new QSplitter(Qt::Vertical);
  right->addWidget(FOutput);
  right->addWidget(FTrace);
  right->setStretchFactor(0, 3);
  auto* body = new QSplitter(Qt::Horizontal);
  body->addWidget(left);
  body->addWidget(right);
  // The left pane keeps stretch 0, so extra width on resize goes to the output side.
  body->setStretchFactor(1, 2);
  layout->addWidget(body, 1);
  resize(900, 600);
}

// Closes the session also when the form is destroyed without passing through done.
TDebugForm::~TDebugForm() { FSession.Close(); }

void TDebugForm::BuildMenus() {
  auto* bar = new QMenuBar(this);
  layout()->setMenuBar(bar);
  auto* tools = new QToolBar(this);
  tools->setObjectName("DebugToolBar");
  static_cast<QVBoxLayout*>(layout())->addWidget(tools);

  auto button = [&](const char* name, QStyle::StandardPixmap icon, std::function<void()> act) {
    QAction* a = tools->addAction(style()->standardIcon(icon), name);
    a->setObjectName(QStringLiteral("Debug") + name);
    a->setToolTip(name);
    // A click toggles the check by itself. ControlsChanged then resets every check from the
    // session, so the pressed look follows the session state, not the click.
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, a, act] {
      Guarded(act);
      ControlsChanged(); // a click toggles the check; the session decides
      (void)a;
    });
    return a;
  };
  FStart = button("Start", QStyle::SP_MediaPlay, [this] { FSession.Start(); });
  FStop = button("Stop", QStyle::SP_MediaStop, [this] { FSession.Stop(); });
  FPause = button("Pause", QStyle::SP_MediaPause, [this] { FSession.Pause(); });
  FStep = button("Step", QStyle::SP_MediaSkipForward, [this] { FSession.Step(); });
  QAction* help = tools->addAction(style()->standardIcon(QStyle::SP_DialogHelpButton), "Help");
  help->setObjectName("DebugHelp");
  help->setToolTip("Help");
  connect(help, &QAction::triggered, this, [this] { THelpWindow::ShowTopic(this, 28); });
  BindHelp(this, nullptr, 28);

  QMenu* debug = bar->addMenu("&Debug");
  auto item = [&](QMenu* menu, const char* text, std::function<void()> act) {
    QAction* a = menu->addAction(text);
    connect(a, &QAction::triggered, this, [this, act] {
      Guarded(act);
      ControlsChanged();
    });
    return a;
  };
  item(debug, "Start", [this] { FSession.Start(); })->setObjectName("MenuStart");
  item(debug, "Stop", [this] { FSession.Stop(); })->setObjectName("MenuStop");
  item(debug, "Pause", [this] { FSession.Pause(); })->setObjectName("MenuPause");
  item(debug, "Step", [this] { FSession.Step(); })->setObjectName("MenuStep");
  debug->addSeparator();
  // This action does not go through item, so toggling it reaches neither the session nor
  // ControlsChanged.
  FScroll = debug->addAction("Scroll Output");
  FScroll->setCheckable(true);
  FScroll->setChecked(true);
  item(debug, "Close", [this] { close(); });

  QMenu* output = bar->addMenu("Debug &Output");
  // Collected so that OutputChanged can enable these actions only while there is output.
  FOutputActions << item(output, "Copy To Clipboard", [this] {
    QApplication::clipboard()->setText(ToQ(FSession.OutputText()));
  });
  FOutputActions << item(output, "Save To File", [this] { SaveOutput(); });
  FOutputActions << item(output, "Print", [this] { PrintOutput(); });
  FOutputActions << item(output, "Clear", [this] { FSession.ClearOutput(); });

  QMenu* helpMenu = bar->addMenu("&Help");
  connect(helpMenu->addAction("Debug Help"), &QAction::triggered, this, [this] { THelpWindow::ShowTopic(this, 28); });
  connect(helpMenu->addAction("Command Help"), &QAction::triggered, this, [this] { THelpWindow::ShowTopic(this, 1); });
}

// Returns without showing anything if the session fails to open. The attribute and device lists
// are filled once here, and only edits made in this form refill them.
void TDebugForm::Execute() {
  if (!FSession.Open()) return;
  FScroll->setChecked(true);
  FillAttributes();
  FillDevices();
  ControlsChanged();
  exec();
}

void TDebugForm::done(int result) {
  // Closing ends the debug run (after a command under way) and gives the experiment back.
  Guarded([this] { FSession.Close(); });
  QDialog::done(result);
}

// Only std::exception is caught; anything else propagates to the caller.
void TDebugForm::Guarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    FOwner->UI().Message(e.what());
  }
}

// --- the session's view -----------------------------------------------------------------

void TDebugForm::StartTimer(int intervalMs) { FTimer->start(intervalMs); }

void TDebugForm::StopTimer() { FTimer->stop(); }

// first is the index of the first new line. If it is below the count already shown, the output was
// shortened or rewritten, so the list is rebuilt from 0. For example, with 10 shown and 13 lines,
// first=10 appends 3 items, while first=0 clears and adds all 13.
void TDebugForm::OutputChanged(int first) {
  const auto& lines = FSession.Output();
  if (first < FOutput->count()) {
    FOutput->clear();
    first = 0;
  }
  const int before = FOutput->count();
  for (std::size_t i = static_cast<std::size_t>(first); i < lines.size(); ++i) {
    auto* item = new QListWidgetItem(ToQ(lines[i].Text), FOutput);
    item->setForeground(Rgb(lines[i].Color));
    item->setFont(Styled(FOutput->font(), lines[i].Style));
  }
  // Scrolls the first new line to the top, but only when Scroll Output is checked and something
  // was added.
  if (FScroll->isChecked() && FOutput->count() > before) FOutput->scrollToItem(FOutput->item(before), QAbstractItemView::PositionAtTop);
  for (QAction* a : FOutputActions) a->setEnabled(!lines.empty());
}

void TDebugForm::TraceChanged() {
  FTrace->clear();
  for (const std::string& line : FSession.TraceLines()) FTrace->addItem(ToQ(line));
}

// Start and Step disable each other. Stop is always enabled. The menu items are matched by object
// name among every child action.
void TDebugForm::ControlsChanged() {
  FStart->setChecked(FSession.StartDown());
  FStep->setChecked(FSession.StepDown());
  FPause->setChecked(FSession.PauseDown());
  FStop->setChecked(FSession.StopDown());
  FStart->setEnabled(!FSession.StepDown());
  FStep->setEnabled(!FSession.StartDown());
  FPause->setEnabled(FSession.PauseEnabled());
  FStop->setEnabled(true);
  for (QAction* a : findChildren<QAction*>()) {
    const QString name = a->objectName();
    if (name == "MenuStart") a->setEnabled(FSession.StartEnabled());
    else if (name == "MenuStop") a->setEnabled(FSession.StopEnabled());
    else if (name == "MenuPause") a->setEnabled(FSession.PauseEnabled());
    else if (name == "MenuStep") a->setEnabled(FSession.StepEnabled());
  }
  // Redrawn because the highlight on the last node follows the session state.
  RedrawTree();
}

// Builds only the structure, with each item holding its node pointer. RedrawTree then sets the
// texts, fonts, icons and highlight.
void TDebugForm::TreeRebuilt() {
  FTree->clear();
  std::function<void(TTreeNode*, QTreeWidgetItem*)> add = [&](TTreeNode* node, QTreeWidgetItem* parent) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FTree);
    item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    for (int i = 0; i < node->Count(); ++i) add(node->Item(i), item);
  };
  for (int i = 0; i < FSession.Tree().TopCount(); ++i) add(FSession.Tree().Top(i), nullptr);
  FTree->expandAll();
  RedrawTree();
}

void TDebugForm::RedrawTree() {
  TTreeNode* last = FSession.LastNode();
  for (QTreeWidgetItemIterator it(FTree); *it; ++it) {
    QTreeWidgetItem* item = *it;
    TTreeNode* node = NodeOf(item);
    auto* script = dynamic_cast<TScript*>(FSession.ObjectOf(node));
    const bool commented = script && script->AbCommentedOut;
    // A commented-out script is shown with a "//" prefix and in italics.
    item->setText(0, ToQ((commented ? "//" : "") + node->Text()));
    QFont font = FTree->font();
    font.setItalic(commented);
    item->setFont(0, font);
    // A stop icon takes the place of the top-level image; other nodes without a stop get no icon.
    if (FSession.HasStop(node)) item->setIcon(0, FStopIcon);
    else if (node->Level() == 0) item->setIcon(0, QIcon(NodeImage(0)));
    else item->setIcon(0, QIcon());
    item->setBackground(0, node == last ? QBrush(Qt::red) : QBrush());
  }
}

// Scans every item. If the node appears more than once, the last match ends up current.
void TDebugForm::NodeSelected(TTreeNode* node) {
  FTree->clearSelection();
  for (QTreeWidgetItemIterator it(FTree); *it; ++it)
    if (NodeOf(*it) == node) {
      FTree->setCurrentItem(*it);
      FTree->scrollToItem(*it);
    }
}

// --- the attribute and device copies ----------------------------------------------------

void TDebugForm::FillAttributes() {
  // Builds a copy of the experiment's attribute view, with traced data shown in italics. The whole
  // list is rebuilt after each edit or trace change.
  FAttributes->clear();
  std::function<void(TTreeNode*, QTreeWidgetItem*)> add = [&](TTreeNode* node, QTreeWidgetItem* parent) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FAttributes);
    item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    item->setText(0, ToQ(node->Text()));
    // A negative ImageIndex means no icon.
    if (node->ImageIndex >= 0) item->setIcon(0, QIcon(AttributeImage(node->ImageIndex)));
    auto* data = dynamic_cast<TData*>(node->Data());
    QFont font = FAttributes->font();
    font.setItalic(data && FSession.IsTraced(data));
    item->setFont(0, font);
    for (int i = 0; i < node->Count(); ++i) add(node->Item(i), item);
  };
  TTreeNodes& view = Pexperiment->AttributeView();
  for (int i = 0; i < view.TopCount(); ++i) add(view.Top(i), nullptr);
  FAttributes->expandAll();
}

void TDebugForm::FillDevices() {
  FDevices->clear();
  TDeviceList* list = FOwner->DeviceList();
  if (!list) return;
  for (std::size_t i = 0; i < list->Devices().size(); ++i) {
    TDevice& d = *list->Devices()[i];
    auto* item = new QTreeWidgetItem(FDevices, {ToQ(d.CoreDevice().DeviceName), ToQ(d.CommunicationName())});
    // The item stores the device's position, not a pointer, so CurrentDevice looks the device up
    // again in the current list.
    item->setData(0, kNodeRole, QVariant::fromValue(static_cast<quintptr>(i)));
  }
}

TTreeNode* TDebugForm::CurrentNode() const { return NodeOf(FTree->currentItem()); }

TExpAttribute* TDebugForm::CurrentAttribute() const {
  TTreeNode* node = NodeOf(FAttributes->currentItem());
  return node ? dynamic_cast<TExpAttribute*>(node->Data()) : nullptr;
}

TDevice* TDebugForm::CurrentDevice() const {
  TDeviceList* list = FOwner->DeviceList();
  QTreeWidgetItem* item = FDevices->currentItem();
  if (!list || !item) return nullptr;
  const auto index = static_cast<std::size_t>(item->data(0, kNodeRole).value<quintptr>());
  // An index past the end of the list, for example after the list shrank since FillDevices, gives
  // null.
  return index < list->Devices().size() ? list->Devices()[index].get() : nullptr;
}

// --- pop-ups and keys ---------------------------------------------------------------------

bool TDebugForm::eventFilter(QObject* watched, QEvent* event) {
  // F5 on the tree toggles a stop on the current node and consumes the key. Other events get the
  // default handling.
  if (watched == FTree && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
    FSession.ToggleStop(CurrentNode());
    RedrawTree();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TDebugForm::TreePopup(const QPoint& at) {
  // A right click first makes the item under the cursor current. On empty space the previous
  // current item is used.
  if (QTreeWidgetItem* item = FTree->itemAt(at)) FTree->setCurrentItem(item);
  TTreeNode* node = CurrentNode();
  auto* script = dynamic_cast<TScript*>(FSession.ObjectOf(node));
  // Only nodes whose object is a script get a menu.
  if (!script) return;
  QMenu menu(this);
  // The editing entries are disabled while the session executes, but adding or removing a stop
  // stays available during a run.
  const bool idle = !FSession.Executing();
  menu.addAction("Edit", this, [this, node] { Guarded([&] { FSession.EditNode(node); }); })->setEnabled(idle);
  menu.addAction("Delete", this, [this, node] { Guarded([&] { FSession.DeleteNode(node); }); })->setEnabled(idle);
  if (script->CanCommentOut())
    menu.addAction(script->AbCommentedOut ? "Restore Script" : "Comment Out", this, [this, node] {
          Guarded([&] { FSession.ToggleCommentOut(node); });
        })->setEnabled(idle);
  menu.addAction(FSession.HasStop(node) ? "Remove Stop" : "Add Stop", this, [this, node] {
    FSession.ToggleStop(node);
    RedrawTree();
  });
  menu.exec(FTree->viewport()->mapToGlobal(at));
}

void TDebugForm::AttributePopup(const QPoint& at) {
  if (QTreeWidgetItem* item = FAttributes->itemAt(at)) FAttributes->setCurrentItem(item);
  TExpAttribute* attribute = CurrentAttribute();
  if (!attribute) return;
  QMenu menu(this);
  menu.addAction("Edit", this, [this, attribute] {
    Guarded([&] { FSession.EditAttribute(*attribute); });
    // Refilled even if the edit threw, because it runs outside Guarded.
    FillAttributes();
  })->setEnabled(!FSession.Executing());
  if (auto* output = dynamic_cast<TOutput*>(attribute)) TOutputsMenu::AddShowItem(menu, *output);
  if (auto* data = dynamic_cast<TData*>(attribute))
    menu.addAction(FSession.IsTraced(data) ? "Remove Trace" : "Trace", this, [this, data] {
      FSession.ToggleTrace(data);
      FillAttributes();
    });
  menu.exec(FAttributes->viewport()->mapToGlobal(at));
}

void TDebugForm::DevicePopup(const QPoint& at) {
  if (QTreeWidgetItem* item = FDevices->itemAt(at)) FDevices->setCurrentItem(item);
  TDevice* device = CurrentDevice();
  if (!device) return;
  QMenu menu(this);
  const bool idle = !FSession.Executing();
  menu.addAction("Edit", this, [this, device] {
    Guarded([&] { FOwner->Devices()->EditDevice(*device); });
    FillDevices();
  })->setEnabled(idle);
  menu.addAction("Interact", this, [this, device] { FOwner->Devices()->Interact(device); })->setEnabled(idle);
  menu.addAction("Reset", this, [this, device] {
    // Reset closes the device's communication, if it has one.
    Guarded([&] {
      if (device->Communication()) device->Communication()->Close();
    });
  })->setEnabled(idle);
  menu.exec(FDevices->viewport()->mapToGlobal(at));
}

void TDebugForm::TracePopup(const QPoint& at) {
  QMenu menu(this);
  menu.addAction("Clear View", this, [this] { FSession.ClearTraceView(); });
  menu.addAction("Clear All Traces", this, [this] {
    FSession.ClearTraces();
    // Refilled so the italics of the traced data disappear.
    FillAttributes();
  })->setEnabled(FSession.HasTraces());
  menu.exec(FTrace->viewport()->mapToGlobal(at));
}

// --- the output ---------------------------------------------------------------------------

void TDebugForm::SaveOutput() {
  std::string path;
  // Returns without saving when no file name is chosen. The filter takes the form
  // "description|pattern".
  if (!FOwner->AskSaveFileName("Text (*.txt)|*.txt", "txt", "", "", path)) return;
  FSession.SaveOutput(path);
}

void TDebugForm::PrintOutput() {
  QPrinter printer;
  // When AskPrinter is set, it takes the place of the print dialog.
  if (AskPrinter) {
    if (!AskPrinter(printer)) return;
  } else {
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  // Built by inserting text, so that whatever a command wrote is printed as it is.
  QTextDocument document;
  QTextCursor cursor(&document);
  QTextCharFormat format;
  format.setFontWeight(QFont::Bold);
  // A bold title, then a blank block, then one block per output line in that line's own style and
  // colour.
  cursor.insertText("Debug Output from: " + ToQ(Pexperiment->ExperimentName), format);
  cursor.insertBlock();
  for (const TDebugFormat& line : FSession.Output()) {
    cursor.insertBlock();
    QTextCharFormat f;
    f.setFont(Styled(document.defaultFont(), line.Style));
    f.setForeground(Rgb(line.Color));
    cursor.insertText(ToQ(line.Text), f);
  }
  document.print(&printer);
}

} // namespace vork::gui
