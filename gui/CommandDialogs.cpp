#include "CommandDialogs.h"

#include "CalculateScriptForm.h"
#include "IncrementForm.h"
#include "dialogs/CalculatorPresenter.h"
#include "dialogs/IncrementPresenter.h"
#include "experiment/Experiment.h"
#include "scripts/CalculateScript.h"
#include "scripts/IncrementScript.h"
#include "scripts/ScriptType.h"

#include <QVariant>
#include <QWidget>

namespace vork::gui {

namespace {

// Each dialog is made once per window and reused.
template <class Form>
Form* DialogOf(QWidget* parent, const char* name) {
  if (auto* existing = parent->findChild<Form*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly)) return existing;
  auto* form = new Form(parent);
  form->setObjectName(QString::fromLatin1(name));
  return form;
}

TDialogOutcome Outcome(int result) {
  return result == mrOk ? TDialogOutcome::Ok : TDialogOutcome::Cancelled;
}

} // namespace

TDialogOutcome OpenCommandDialog(QWidget* parent, TExperiment& experiment, int scriptType, TScript* existing) {
  TExperimentHost& host = experiment.Owner();
  switch (scriptType) {
  case CALCULATE: {
    // The Rad/Deg choice is kept between uses of the dialog.
    auto* form = DialogOf<TCalculateScriptForm>(parent, "CalculateScriptForm");
    TCalculatorPresenter presenter(host);
    presenter.Radians = form->property("radians").toBool();
    const int result = existing ? presenter.ExecuteEdit(*static_cast<TCalculateScript*>(existing), form)
                                : presenter.ExecuteAdd(experiment, form);
    form->setProperty("radians", presenter.Radians);
    return Outcome(result);
  }
  case INCREMENT: {
    TIncrementPresenter presenter(host);
    auto* form = DialogOf<TIncrementForm>(parent, "IncrementForm");
    const int result = existing ? presenter.ExecuteEdit(*static_cast<TIncrementScript*>(existing), form)
                                : presenter.ExecuteAdd(experiment, form);
    return Outcome(result);
  }
  default: return TDialogOutcome::NoDialog; // commands whose dialogs are not built yet
  }
}

} // namespace vork::gui
