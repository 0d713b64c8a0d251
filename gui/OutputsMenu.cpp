/*
 * Builds the main window's Outputs menu and acts as the host that every output window calls back
 * into for messages, file names, going offline and renaming. The constructor installs a window
 * maker that hands this object to each new output window, and the destructor swaps in one that
 * hands over none. Offline windows live in FDead, and each change to that list rebuilds the Opened
 * Outputs submenu through RebuildOpened. Save and open names go through the main window's file
 * dialogs, which start in the Preferences output folder.
 */
#include "OutputsMenu.h"

#include "OutputDialogs.h"
#include "PreferencesForm.h"
#include "QtText.h"
#include "TextOutputForm.h"
#include "VORKForm.h"
#include "experiment/Experiment.h"
#include "outputs/Output.h"
#include "outputs/OutputForm.h"

#include <QMenu>

namespace vork::gui {

TOutputsMenu::TOutputsMenu(TVORKForm& form, QMenu* menu)
    : QObject(&form), FForm(&form), FDead(std::make_unique<TDeadOutputList>(form.UI())) {
  setObjectName(QStringLiteral("OutputsMenu"));
  // From here on, each output window the core creates gets this object as its host.
  SetOutputFormMaker([this](TExpAttType kind) { return MakeDesktopOutputForm(kind, this); });
  FAddForm = new TAddOutputForm(&form);
  connect(menu->addAction(QStringLiteral("&Bring Outputs To Front")), &QAction::triggered, this,
          [this] { BringOutputsToFront(); });
  FOpened = menu->addMenu(QStringLiteral("&Opened Outputs"));
  FOpened->setObjectName(QStringLiteral("OpenedOutputs"));
  // Stays disabled until the offline list holds a window; RebuildOpened sets it from Count() > 0.
  FOpened->menuAction()->setEnabled(false);
  // Installed only after FOpened exists, because RebuildOpened clears and refills it.
  FDead->Changed = [this] { RebuildOpened(); };
}

TOutputsMenu::~TOutputsMenu() {
  // Windows made from now on belong to no main window.
  SetOutputFormMaker([](TExpAttType kind) { return MakeDesktopOutputForm(kind, nullptr); });
  // Cleared so that a change to the list from now on no longer calls RebuildOpened on an object
  // being destroyed.
  FDead->Changed = nullptr;
}

void TOutputsMenu::RebuildOpened() {
  // Each rebuild starts from an empty submenu and adds one submenu per offline window, in the
  // list's order.
  FOpened->clear();
  for (int i = 0; i < FDead->Count(); ++i) {
    TOutputForm* window = FDead->Form(i);
    QMenu* item = FOpened->addMenu(ToQ(FDead->Caption(i)));
    QAction* show = item->addAction(QStringLiteral("&Show"));
    show->setCheckable(true);
    QAction* front = item->addAction(QStringLiteral("&Bring To Front"));
    QAction* remove = item->addAction(QStringLiteral("&Delete"));
    // The check mark and Bring To Front are read each time the submenu opens, because a window can
    // be shown or hidden between rebuilds.
    connect(item, &QMenu::aboutToShow, this, [window, show, front] {
      show->setChecked(window->IsShowing());
      front->setEnabled(window->IsShowing());
    });
    connect(show, &QAction::triggered, this, [window, show] {
      // The check mark says what the window was when the item opened.
      show->isChecked() ? window->ShowOutput() : window->HideOutput();
    });
    connect(front, &QAction::triggered, this, [window] { window->BringToFront(); });
    // The item is rebuilt by the list's change: leave the menu before it goes.
    connect(remove, &QAction::triggered, this, [this, window] {
      // With QueuedConnection, Delete runs on a later pass of the event loop, after the triggered
      // handler has returned and the menu has closed.
      QMetaObject::invokeMethod(this, [this, window] { FDead->Delete(window); }, Qt::QueuedConnection);
    });
  }
  FOpened->menuAction()->setEnabled(FDead->Count() > 0);
}

void TOutputsMenu::AddOutput(bool many) {
  // Nothing happens without an open experiment, because ExecuteAdd works on it.
  if (!FForm->Experiment()) return;
  // A new presenter for each call, with the one FAddForm reused as its view.
  TAddOutputPresenter presenter(*FForm);
  presenter.ExecuteAdd(*FForm->Experiment(), FAddForm, many);
}

int TOutputsMenu::EditOutput(TOutput& output) {
  TAddOutputPresenter presenter(*FForm);
  // FAddForm is the same dialog AddOutput uses; the result is whatever ExecuteEdit returns.
  return presenter.ExecuteEdit(output, FAddForm);
}

void TOutputsMenu::OpenOutputClick() {
  std::string path;
  // A cancelled dialog returns false and nothing is opened.
  if (!FForm->AskOpenFileName("Output (*.opt) | *.opt", "opt", PathFromQ(FForm->Preferences()->Folder(TPreferencesForm::fOutput)),
                              path))
    return;
  OpenOutputFile(path);
}

void TOutputsMenu::OpenOutputFile(const std::string& path) { FDead->OpenOutputFile(path); }

QAction* TOutputsMenu::AddShowItem(QMenu& menu, TOutput& output) {
  // The lambda holds output by reference and belongs to menu, so output must outlive the menu.
  // Clicking toggles from the window's state at that moment, not from the check mark.
  QAction* show = menu.addAction("Show", &menu, [&output] { output.IsShowing() ? output.Hide() : output.Show(); });
  show->setCheckable(true);
  show->setChecked(output.IsShowing());
  return show;
}

void TOutputsMenu::BringOutputsToFront() {
  if (TExperiment* experiment = FForm->Experiment()) {
    std::vector<TOutput*> outputs;
    OutputListOf(*experiment).Outputs(outputs);
    for (TOutput* output : outputs)
      if (output->IsShowing()) output->OutputFormIfAny()->BringToFront();
  }
  // Offline windows are raised last, so they end up above the experiment's output windows.
  FDead->BringAllToFront();
}

TUserInterface& TOutputsMenu::OutputUI() { return FForm->UI(); }

bool TOutputsMenu::OutputsRunning() const { return FForm->Running(); }

bool TOutputsMenu::AskOutputSaveName(const std::string& filter, const std::string& proposedName, std::string& path) {
  // The extension is the text after the filter's last '.': "Text (*.txt) | *.txt" gives "txt".
  // With no '.', rfind gives npos, and npos + 1 wraps to 0, so the whole filter is taken.
  const std::string ext = filter.substr(filter.rfind('.') + 1);
  return FForm->AskSaveFileName(filter, ext, proposedName, PathFromQ(FForm->Preferences()->Folder(TPreferencesForm::fOutput)),
                                path);
}

bool TOutputsMenu::AskOutputOpenName(const std::string& filter, std::string& path) {
  // An empty extension is passed here, unlike the "opt" that OpenOutputClick passes.
  return FForm->AskOpenFileName(filter, "", PathFromQ(FForm->Preferences()->Folder(TPreferencesForm::fOutput)), path);
}

void TOutputsMenu::TakeOffline(TOutputForm& form) {
  // Not while a run may plot into it.
  if (OutputsRunning()) {
    FForm->UI().Message(kMsgOfflineWhileRunning);
    return;
  }
  // The experiment is marked changed only when TakeOffline returns true.
  if (FDead->TakeOffline(form, *FForm)) FForm->ExperimentChanged(true);
}

void TOutputsMenu::TitleChanged(TOutputForm& form) {
  // A window with an output renames that output and marks the experiment changed. An offline
  // window of this list only renames its entry, so the experiment is left unchanged. Any other
  // window is ignored.
  if (form.Poutput) {
    form.Poutput->SetName(form.Title);
    FForm->ExperimentChanged(true);
  } else if (form.Pdeadoutputlist == FDead.get()) {
    FDead->Rename(&form);
  }
}

} // namespace vork::gui
