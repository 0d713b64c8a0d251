/*
 * Drives the combined dialog through its two page presenters. ExecuteAdd begins an add on each
 * page, hands itself to the view, and ends both adds once the modal loop returns, whatever the
 * result. OkClicked commits only after both pages pass their checks. Otherwise it moves Page to
 * the failing page.
 */
#include "dialogs/SendAndReadPresenter.h"

#include "base/Assert.h"
#include "devices/DeviceList.h"
#include "dialogs/CalculatorPresenter.h"
#include "experiment/Experiment.h"

namespace vork {

int TSendAndReadPresenter::ExecuteAdd(TExperiment& experiment, TSendAndReadView* view, TSendView* sendPage,
                                      TReadView* readPage) {
  VORK_ASSERT(!FHost->ExperimentRunning);
  if (!experiment.SelectedBlock()) {
    FHost->UI().Message(kMsgNoBlockForScript);
    return mrNone;
  }
  if (!FHost->DeviceList() || FHost->DeviceList()->IsEmpty()) {
    FHost->UI().Message(kMsgNoDevicesToRead);
    return mrNone;
  }
  if (!Send.BeginAdd(experiment, sendPage))
    return mrNone;
  // If the Read page cannot begin, the Send add already begun is ended, so no page is left half
  // open.
  if (!Read.BeginAdd(experiment, readPage)) {
    Send.EndAdd();
    return mrNone;
  }
  // The ending characters always go: the page has no box for them.
  Send.SendEndChars = true;
  SelectDevice(0);
  Page = kPageSend;
  FModalResult = mrNone;
  FView = view;
  if (view)
    view->ShowModal(*this);
  else
    FModalResult = mrCancel;
  FView = nullptr;
  // Both adds end after OK and after Cancel. Send.EndAdd destroys a variable the Send page made
  // that no command references.
  Send.EndAdd();
  Read.EndAdd();
  return FModalResult;
}

void TSendAndReadPresenter::SelectDevice(int index) {
  Send.SelectDevice(index);
  Read.DeviceBox.Select(index);
}

void TSendAndReadPresenter::OkClicked() {
  // A click is ignored while either page refuses input, and no message is shown.
  if (!Send.OkEnabled() || !Read.EditsEnabled())
    return;
  if (!Send.CheckOk(kMsgSendAndReadNothing)) {
    Page = kPageSend;
  } else if (!Read.CheckOk()) {
    Page = kPageRead;
  } else {
    Send.CommitOk();
    Read.CommitOk();
    FModalResult = mrOk;
    return;
  }
  if (FView)
    FView->ShowPage(Page);
}

} // namespace vork
