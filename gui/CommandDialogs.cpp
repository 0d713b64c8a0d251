/*
 * Routes a command type to its presenter and its Qt form. Each call builds a presenter over the
 * experiment's host, fetches or creates the named form under the parent, and runs the presenter's
 * add entry, or its edit entry when an existing command is given. The presenter's integer result
 * becomes a TDialogOutcome: mrOk is Ok and any other value Cancelled, with mrNone also Cancelled
 * for presenters that may not open a dialog. Types without a dialog of their own return NoDialog.
 * Forms stay alive as children of the parent, so state kept on them, such as the Calculator's
 * Radians choice, carries over between calls.
 */
#include "CommandDialogs.h"

#include "CalculateScriptForm.h"
#include "ConcatenateScriptForm.h"
#include "DeviceCommandForm.h"
#include "FileCommandForms.h"
#include "FlowForms.h"
#include "IncrementForm.h"
#include "ReadScriptForm.h"
#include "SendBinaryForm.h"
#include "SendAndReadForm.h"
#include "SendScriptForm.h"
#include "OutputDialogs.h"
#include "dialogs/CalculatorPresenter.h"
#include "dialogs/ConcatenatePresenter.h"
#include "dialogs/IncrementPresenter.h"
#include "dialogs/ReadPresenter.h"
#include "devices/DeviceList.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentHost.h"
#include "base/UserInterface.h"
#include "experiment/Block.h"
#include "scripts/CalculateScript.h"
#include "scripts/CommentScript.h"
#include "scripts/ConcatenateScript.h"
#include "scripts/DecScript.h"
#include "scripts/DeviceAttributeScript.h"
#include "scripts/IfThenScript.h"
#include "scripts/LabelScript.h"
#include "scripts/OutputToFileScript.h"
#include "scripts/ReadFileScript.h"
#include "scripts/ReadScript.h"
#include "scripts/RepeatScript.h"
#include "scripts/RepeatUntilScript.h"
#include "scripts/SendBinaryScript.h"
#include "scripts/SendScript.h"
#include "scripts/WaitScript.h"
#include "scripts/IncrementScript.h"
#include "scripts/PlotScript.h"
#include "scripts/ScriptType.h"

#include <QVariant>
#include <QWidget>

namespace vork::gui {

namespace {

// Each dialog is made once per window and reused.
template <class Form>
Form* DialogOf(QWidget* parent, const char* name) {
  // Looks up the form by exact object name among direct children only. One form class shared by
  // several types, such as TTextForm for Wait, Label and Comment, is therefore one shared
  // instance. A new form is parented to parent, which deletes it.
  if (auto* existing = parent->findChild<Form*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly)) return existing;
  auto* form = new Form(parent);
  form->setObjectName(QString::fromLatin1(name));
  return form;
}

// The command entry of the Send and Read dialog, which makes a Send and a Read.
constexpr int kSendAndRead = -1;

// Every result other than mrOk, including mrCancel and mrNone, maps to Cancelled.
TDialogOutcome Outcome(int result) {
  return result == mrOk ? TDialogOutcome::Ok : TDialogOutcome::Cancelled;
}

// The flow dialogs: one presenter class, one command class, one form.
template <class Presenter, class Script, class Form>
TDialogOutcome Simple(QWidget* parent, TExperiment& experiment, TScript* existing, const char* name) {
  // The existing command is cast to Script without a check, so the caller must pass a command
  // whose type matches the case that chose this template.
  Presenter presenter(experiment.Owner());
  auto* form = DialogOf<Form>(parent, name);
  const int result = existing ? presenter.ExecuteEdit(*static_cast<Script*>(existing), form)
                              : presenter.ExecuteAdd(experiment, form);
  return Outcome(result);
}

// The device commands whose dialogs share one view. No dialog shown (no block, no fitting
// device) counts as cancelled; Clear Device Buffer may make its command without one.
template <class Presenter>
TDialogOutcome DeviceCommand(QWidget* parent, TExperiment& experiment, TScript* existing, TDevice* device) {
  Presenter presenter(experiment.Owner());
  auto* form = DialogOf<TDeviceCommandForm>(parent, "DeviceCommandForm");
  // The device is passed only when adding; editing works from the existing command's own settings.
  const int result = existing ? presenter.ExecuteEdit(*static_cast<TDeviceAttributeScript*>(existing), form)
                              : presenter.ExecuteAdd(experiment, form, device);
  return result == mrNone ? TDialogOutcome::Cancelled : Outcome(result);
}

// The outcome of a presenter that may not open its dialog (mrNone).
TDialogOutcome Opened(int result) { return result == mrNone ? TDialogOutcome::Cancelled : Outcome(result); }

} // namespace

TDialogOutcome OpenCommandDialog(QWidget* parent, TExperiment& experiment, int scriptType, TScript* existing,
                                 TDevice* device) {
  TExperimentHost& host = experiment.Owner();
  switch (scriptType) {
  case CALCULATE: {
    // The Rad/Deg choice is kept between uses of the dialog.
    auto* form = DialogOf<TCalculateScriptForm>(parent, "CalculateScriptForm");
    TCalculatorPresenter presenter(host);
    // On the first use the property is not set yet, and toBool turns the invalid QVariant into
    // false.
    presenter.Radians = form->property("radians").toBool();
    const int result = existing ? presenter.ExecuteEdit(*static_cast<TCalculateScript*>(existing), form)
                                : presenter.ExecuteAdd(experiment, form);
    // Stored whatever the result, so a choice made before Cancel is kept for the next use too.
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
  case CONCATENATE:
    return Simple<TConcatenatePresenter, TConcatenateScript, TConcatenateScriptForm>(parent, experiment, existing,
                                                                                      "ConcatenateScriptForm");
  case WAIT: return Simple<TWaitPresenter, TWaitScript, TTextForm>(parent, experiment, existing, "TextForm");
  case LABEL: return Simple<TLabelPresenter, TLabelScript, TTextForm>(parent, experiment, existing, "TextForm");
  case COMMENT: return Simple<TCommentPresenter, TCommentScript, TTextForm>(parent, experiment, existing, "TextForm");
  case REPEAT: return Simple<TRepeatPresenter, TRepeatScript, TRepeatForm>(parent, experiment, existing, "RepeatForm");
  case REPUNTIL:
    return Simple<TRepeatUntilPresenter, TRepeatUntilScript, TConditionForm>(parent, experiment, existing, "ConditionForm");
  case IFTHEN: return Simple<TIfThenPresenter, TIfThenScript, TConditionForm>(parent, experiment, existing, "ConditionForm");
  case DECISION: {
    // A Decision is made by a second link on the diagram, never added from a menu.
    if (!existing) return TDialogOutcome::NoDialog;
    TDecisionPresenter presenter(host);
    auto* form = DialogOf<TConditionForm>(parent, "ConditionForm");
    return Outcome(presenter.ExecuteEdit(*static_cast<TDecScript*>(existing), form));
  }
  case PLOT: {
    // The Plot presenter may not open its dialog; its mrNone then counts as Cancelled.
    TPlotPresenter presenter(host);
    auto* form = DialogOf<TPlotScriptForm>(parent, "PlotScriptForm");
    const int result = existing ? presenter.ExecuteEdit(*static_cast<TPlotScript*>(existing), form)
                                : presenter.ExecuteAdd(experiment, form);
    return result == mrNone ? TDialogOutcome::Cancelled : Outcome(result);
  }
  case READ: {
    TReadPresenter presenter(host);
    auto* form = DialogOf<TReadScriptForm>(parent, "ReadScriptForm");
    const int result = existing ? presenter.ExecuteEdit(*static_cast<TReadScript*>(existing), form)
                                : presenter.ExecuteAdd(experiment, form, device);
    return result == mrNone ? TDialogOutcome::Cancelled : Outcome(result);
  }
  case CLEARPLOT: {
    TClearPlotPresenter presenter(host);
    auto* form = DialogOf<TClearScriptForm>(parent, "ClearScriptForm");
    const int result = existing ? presenter.ExecuteEdit(*static_cast<TClearPlotScript*>(existing), form)
                                : presenter.ExecuteAdd(experiment, form);
    return result == mrNone ? TDialogOutcome::Cancelled : Outcome(result);
  }
  case SENDGPIB: return DeviceCommand<TSendGpibPresenter>(parent, experiment, existing, device);
  case SENDRS232: return DeviceCommand<TSendRs232Presenter>(parent, experiment, existing, device);
  case SERIALPOLL: return DeviceCommand<TSerialPollPresenter>(parent, experiment, existing, device);
  case CLEARDEVICEBUFFER: return DeviceCommand<TClearDeviceBufferPresenter>(parent, experiment, existing, device);
  case SEND: {
    TSendPresenter presenter(host);
    auto* form = DialogOf<TSendScriptForm>(parent, "SendScriptForm");
    const int result = existing ? presenter.ExecuteEdit(*static_cast<TSendScript*>(existing), form)
                                : presenter.ExecuteAdd(experiment, form, device);
    return result == mrNone ? TDialogOutcome::Cancelled : Outcome(result);
  }
  case SENDBINARY: {
    TSendBinaryPresenter presenter(host);
    auto* form = DialogOf<TSendBinaryForm>(parent, "SendBinaryForm");
    const int result = existing ? presenter.ExecuteEdit(*static_cast<TSendBinaryScript*>(existing), form)
                                : presenter.ExecuteAdd(experiment, form, device);
    return result == mrNone ? TDialogOutcome::Cancelled : Outcome(result);
  }
  case kSendAndRead: {
    // Adds two commands; there is nothing of its own to edit afterwards.
    if (existing) return TDialogOutcome::NoDialog;
    TSendAndReadPresenter presenter(host);
    auto* form = DialogOf<TSendAndReadForm>(parent, "SendAndReadForm");
    // The form's two pages serve as the views of the Send part and the Read part.
    const int result = presenter.ExecuteAdd(experiment, form, form->SendPage(), form->ReadPage());
    return result == mrNone ? TDialogOutcome::Cancelled : Outcome(result);
  }
  case OUTPUTTOFILE: {
    TOutputToFilePresenter presenter(host);
    auto* form = DialogOf<TOutputToFileForm>(parent, "OutputToFileForm");
    // The file dialogs go through Opened, so a dialog never shown (mrNone) counts as Cancelled.
    return Opened(existing ? presenter.ExecuteEdit(*static_cast<TOutputToFileScript*>(existing), form)
                           : presenter.ExecuteAdd(experiment, form));
  }
  case CREATENEWFILE: {
    TCreateNewFilePresenter presenter(host);
    auto* form = DialogOf<TCreateNewFileForm>(parent, "CreateNewFileForm");
    return Opened(existing ? presenter.ExecuteEdit(*static_cast<TCreateNewFileScript*>(existing), form)
                           : presenter.ExecuteAdd(experiment, form));
  }
  case READFILE: {
    TReadFilePresenter presenter(host);
    auto* form = DialogOf<TReadFromFileForm>(parent, "ReadFromFileForm");
    return Opened(existing ? presenter.ExecuteEdit(*static_cast<TReadFileScript*>(existing), form)
                           : presenter.ExecuteAdd(experiment, form));
  }
  default: return TDialogOutcome::NoDialog; // the commands that only exist with another (Else, End If, blank)
  }
}

// Only adds: the attribute chosen in the tree goes to the presenter, and mrNone maps to Cancelled
// through Opened.
TDialogOutcome OpenOutputToFileFor(QWidget* parent, TExperiment& experiment, TExpAttribute* attribute) {
  TOutputToFilePresenter presenter(experiment.Owner());
  return Opened(presenter.ExecuteAdd(experiment, DialogOf<TOutputToFileForm>(parent, "OutputToFileForm"), attribute));
}

// Passes the chosen file to the presenter's add entry; its result goes through Opened as for the
// other file commands.
TDialogOutcome OpenCreateNewFileFor(QWidget* parent, TExperiment& experiment, TExperimentFile* file) {
  TCreateNewFilePresenter presenter(experiment.Owner());
  return Opened(presenter.ExecuteAdd(experiment, DialogOf<TCreateNewFileForm>(parent, "CreateNewFileForm"), file));
}

TDialogOutcome OpenPlotDialogFor(QWidget* parent, TExperiment& experiment, TData* variable, TOutput* output) {
  TPlotPresenter presenter(experiment.Owner());
  auto* form = DialogOf<TPlotScriptForm>(parent, "PlotScriptForm");
  // The variable and the output go to the presenter's add entry; a dialog never shown (mrNone)
  // counts as Cancelled.
  const int result = presenter.ExecuteAdd(experiment, form, variable, output);
  return result == mrNone ? TDialogOutcome::Cancelled : Outcome(result);
}

} // namespace vork::gui
