#pragma once
// The Send and Read dialog without its widgets: one dialog that adds a Send and a Read for the
// same device to the current block in one go. Its page "Send" is the Send dialog and its page
// "Read" the Read dialog, each with its own presenter; the device is chosen once for both.
// OK checks the Send page, then the Read page (a failure shows that page and keeps the
// dialog open) and only then makes both commands, the Send first.

#include "dialogs/ReadPresenter.h"
#include "dialogs/SendPresenter.h"

namespace vork {

class TSendAndReadPresenter;

class TSendAndReadView {
public:
  virtual ~TSendAndReadView() = default;
  // Shows the dialog modally; returns once presenter.ModalResult() is not mrNone.
  virtual void ShowModal(TSendAndReadPresenter& presenter) = 0;
  // The page OK's failed check is on (kPageSend or kPageRead).
  virtual void ShowPage(int /*page*/) {}
};

class TSendAndReadPresenter {
public:
  static constexpr int kPageSend = 0;
  static constexpr int kPageRead = 1;

  explicit TSendAndReadPresenter(TExperimentHost& host) : Send(host), Read(host), FHost(&host) {}

  TSendPresenter Send;
  TReadPresenter Read;
  int Page = kPageSend;

  std::string Caption() const { return "Send and Read"; }
  // Opens the dialog on the current block: mrNone when it does not open (no block, no
  // devices), else mrOk or mrCancel. sendPage and readPage are the views of the two pages.
  int ExecuteAdd(TExperiment& experiment, TSendAndReadView* view, TSendView* sendPage, TReadView* readPage);
  // The device of both pages.
  void SelectDevice(int index);
  void OkClicked();
  void CancelClicked() { FModalResult = mrCancel; }
  int ModalResult() const { return FModalResult; }

private:
  TExperimentHost* FHost;
  TSendAndReadView* FView = nullptr;
  int FModalResult = mrNone;
};

inline constexpr const char* kMsgSendAndReadNothing =
    "You must define either a command string or select a variable to send.";

} // namespace vork
