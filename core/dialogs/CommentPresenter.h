/*
 * Declares the Comment dialog's view, which shows the presenter modally and can move the focus to
 * the text. Also declares its presenter, which keeps the comment in CommentEdit and takes its add
 * and edit steps from TFlowDialogBase.
 */
#pragma once
// The Comment dialog (caption "Comment", CommentEdit "Comment Text:") without its widgets.

#include "dialogs/FlowDialogBase.h"

namespace vork {

class TCommentPresenter;
class TCommentScript;

class TCommentView {
public:
  virtual ~TCommentView() = default;
  virtual void ShowModal(TCommentPresenter& presenter) = 0;
  // Called after a blank comment is refused; the default does nothing.
  virtual void FocusCommentEdit() {}
};

class TCommentPresenter : public TFlowDialogBase {
public:
  using TFlowDialogBase::TFlowDialogBase;
  std::string CommentEdit;

  std::string Caption() const { return "Comment"; }
  int HelpContext() const { return 18; }
  int ExecuteAdd(TExperiment& experiment, TCommentView* view);
  int ExecuteEdit(TCommentScript& script, TCommentView* view);
  void OkClicked();
  TCommentScript* Script() const;

private:
  int Show(TCommentView* view);
  TCommentView* FView = nullptr;
};

} // namespace vork
