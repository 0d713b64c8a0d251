/*
 * Builds an output window's menu bar and runs its commands against the window's TOutputForm. The
 * host may be null. Without one, messages, questions, file dialogs, Number Format and OffLine do
 * nothing or answer no. The Output menu refreshes its enabled and visible items each time it
 * opens. The Import submenu shows only while the window has set an Import callback.
 */
#include "OutputWindowMenus.h"

#include "HelpWindow.h"
#include "NumberFormatForm.h"
#include "OutputWindowHost.h"
#include "QtText.h"
#include "base/Errors.h"
#include "base/UserInterface.h"
#include "outputs/ClipboardSeries.h"
#include "outputs/OutputFile.h"
#include "outputs/OutputForm.h"
#include "transfer/TransferData.h"

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QWidget>
#include <filesystem>

namespace vork::gui {

TOutputWindowMenus::TOutputWindowMenus(QWidget* window, TOutputForm& form, TOutputWindowHost* host,
                                       const char* helpCaption, int helpTopic)
    : QObject(window), FWindow(window), FForm(&form), FHost(host) {
  FBar = new QMenuBar(window);
  FBar->setObjectName(QStringLiteral("OutputMenuBar"));
  // Installed through the window's layout, so the window must have a layout before this object is
  // built.
  window->layout()->setMenuBar(FBar);
  FOutput = FBar->addMenu(QStringLiteral("&Output"));
  FOutput->setObjectName(QStringLiteral("OutputMenu"));
  connect(FOutput->addAction(QStringLiteral("&Title")), &QAction::triggered, this, [this] { TitleClick(); });
  connect(FOutput->addAction(QStringLiteral("&Save")), &QAction::triggered, this, [this] { SaveClick(false); });
  connect(FOutput->addAction(QStringLiteral("Save As")), &QAction::triggered, this, [this] { SaveClick(true); });
  FOffLine = FOutput->addAction(QStringLiteral("&OffLine"));
  connect(FOffLine, &QAction::triggered, this, [this] { OffLineClick(); });
  connect(FOutput->addAction(QStringLiteral("&Number Format")), &QAction::triggered, this, [this] { NumberFormatClick(); });
  FImport = FOutput->addMenu(QStringLiteral("&Import"));
  connect(FImport->addAction(QStringLiteral("&Clipboard")), &QAction::triggered, this, [this] { ImportClipboardClick(); });
  FOutput->addSeparator();
  FEdit = FBar->addMenu(QStringLiteral("&Edit"));
  FEdit->setObjectName(QStringLiteral("EditMenu"));
  QMenu* help = FBar->addMenu(QStringLiteral("&Help"));
  connect(help->addAction(QString::fromLatin1(helpCaption)), &QAction::triggered, this,
          [this, helpTopic] { THelpWindow::ShowTopic(FWindow, helpTopic); });
  connect(FOutput, &QMenu::aboutToShow, this, [this] { AboutToShow(); });
}

void TOutputWindowMenus::AboutToShow() {
  // OffLine needs both an attached output and a host.
  FOffLine->setEnabled(FForm->Poutput != nullptr && FHost);
  FImport->menuAction()->setVisible(static_cast<bool>(Import));
}

void TOutputWindowMenus::Say(const std::string& text) const {
  if (FHost) FHost->OutputUI().Message(text);
}

bool TOutputWindowMenus::Ask(const std::string& title, const std::string& text) const {
  return FHost && FHost->OutputUI().YesNo(title, text);
}

void TOutputWindowMenus::TitleClick() {
  QString title = ToQ(FForm->Title);
  // Loops until the title is not blank or the user cancels. Cancel leaves the form's title
  // unchanged, and a title of spaces only is refused.
  for (;;) {
    bool ok = false;
    title = QInputDialog::getText(FWindow, QStringLiteral("Title"), QStringLiteral("Title"), QLineEdit::Normal, title, &ok);
    if (!ok) return;
    if (!title.trimmed().isEmpty()) break;
    Say("You must enter a title or press Cancel");
  }
  FForm->SetTitle(FromQ(title));
  if (FHost) FHost->TitleChanged(*FForm);
}

bool TOutputWindowMenus::AskFileName(const std::string& filter, const std::string& extension, std::string& path) const {
  if (!FHost || !FHost->AskOutputSaveName(filter, FForm->Title, path)) return false;
  // Only a substring search: "run.opt" passes, and so does "run.opt.bak", while "run.txt" is
  // refused with a message.
  if (path.find(extension) == std::string::npos) {
    Say(kMsgInvalidExtension);
    return false;
  }
  return true;
}

void TOutputWindowMenus::SaveClick(bool as) {
  std::string path = FForm->LastFileName;
  std::error_code ec;
  // The name is asked for on Save As, when there is no earlier file, or when the earlier path is
  // not an existing regular file. A filesystem error there counts as "not a file".
  if (as || path.empty() || !std::filesystem::is_regular_file(path, ec))
    if (!AskFileName("Output Files (*.opt) | *.opt", ".opt", path)) return;
  try {
    SaveOutputFile(*FForm, path);
  } catch (const EFilerError&) {
    Say("Error writing to file");
  }
}

void TOutputWindowMenus::OffLineClick() {
  if (FHost && FForm->Poutput) FHost->TakeOffline(*FForm);
}

void TOutputWindowMenus::NumberFormatClick() {
  if (!FHost) return;
  TNumberFormatForm dialog(FWindow, FHost->OutputUI());
  TNotationType notation = FForm->Notation;
  std::int32_t decimals = FForm->Decimals;
  // A cancelled dialog leaves the form's format untouched.
  if (!dialog.Execute(notation, decimals)) return;
  FForm->Notation = notation;
  FForm->Decimals = decimals;
  FForm->ApplyNumberFormat();
}

void TOutputWindowMenus::ImportClipboardClick() {
  if (!Import) return;
  TTransferData data;
  const std::string text = FromQ(QApplication::clipboard()->text());
  // The host's UI is passed when there is one, otherwise null.
  if (ReadClipboardSeries(text, data, FHost ? &FHost->OutputUI() : nullptr)) {
    Import(data);
    return;
  }
  // Other text goes to the text import, which this window does not offer yet.
  Say("The clipboard holds no output data");
}

void TOutputWindowMenus::ShowOffline() {
  QPalette palette = FWindow->palette();
  // An offline window is marked by a background in the inactive highlight color, and its OffLine
  // item is disabled.
  palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Inactive, QPalette::Highlight));
  FWindow->setPalette(palette);
  FWindow->setAutoFillBackground(true);
  FOffLine->setEnabled(false);
}

} // namespace vork::gui
