/*
 * Runs the Comment dialog on top of TFlowDialogBase. BeginAdd or BeginEdit record the target and
 * CommentEdit holds the text. OkClicked refuses a blank comment; otherwise it writes the text into
 * the command from CommandFor and calls Finish.
 */
#include "dialogs/CommentPresenter.h"

#include "scripts/CommentScript.h"
#include "stream/VORKVersion.h"

namespace vork {

int TCommentPresenter::ExecuteAdd(TExperiment& experiment, TCommentView* view) {
  if (!BeginAdd(experiment)) return mrNone;
  CommentEdit.clear();
  return Show(view);
}

int TCommentPresenter::ExecuteEdit(TCommentScript& script, TCommentView* view) {
  BeginEdit(script);
  CommentEdit = script.CommentText;
  return Show(view);
}

int TCommentPresenter::Show(TCommentView* view) {
  FView = view;
  // Without a view nothing shows and the result is mrCancel.
  if (!view) return FModalResult = mrCancel;
  view->ShowModal(*this);
  return FModalResult;
}

TCommentScript* TCommentPresenter::Script() const { return static_cast<TCommentScript*>(FScript); }

void TCommentPresenter::OkClicked() {
  if (!OkEnabled()) return;
  if (Trim(CommentEdit).empty()) {
    FHost->UI().Message("You must enter a comment or press cancel");
    if (FView) FView->FocusCommentEdit();
    return;
  }
  static_cast<TCommentScript*>(CommandFor(COMMENT))->SetCommentText(CommentEdit);
  Finish();
}

} // namespace vork
