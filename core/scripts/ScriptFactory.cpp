#include "scripts/ScriptFactory.h"

#include "base/Assert.h"
#include "experiment/Block.h"
#include "scripts/CalculateScript.h"
#include "scripts/IncrementScript.h"
#include "scripts/CommentScript.h"
#include "scripts/LabelScript.h"
#include "scripts/RepeatScript.h"
#include "scripts/ScriptType.h"
#include "scripts/WaitScript.h"

namespace vork {

TScript* CreateScript(int type, TBlock* block, TTreeNode* node) {
  VORK_ASSERT(block && node);
  if (type < 0 || type >= kScriptTypeCount) return nullptr;
  switch (static_cast<TScriptType>(type)) {
  case BLANK: VORK_ASSERT(!"the blank line is not made by the factory"); return nullptr;
  case WAIT: return CreateOnNode<TWaitScript>(node, block);
  case LABEL: return CreateOnNode<TLabelScript>(node, block);
  case REPEAT: return CreateOnNode<TRepeatScript>(node, block);
  case COMMENT: return CreateOnNode<TCommentScript>(node, block);
  case CALCULATE: return CreateOnNode<TCalculateScript>(node, block);
  case INCREMENT: return CreateOnNode<TIncrementScript>(node, block);
  // Commands not available in this build yet.
  case SEND:
  case SENDGPIB:
  case SENDRS232:
  case SERIALPOLL:
  case READ:
  case PLOT:
  case DECISION:
  case REPUNTIL:
  case IFTHEN:
  case ELSE:
  case ENDIF:
  case READFILE:
  case SENDBINARY:
  case CLEARPLOT:
  case CONCATENATE:
  case CLEARDEVICEBUFFER:
  case OUTPUTTOFILE:
  case CREATENEWFILE: return nullptr;
  }
  return nullptr;
}

} // namespace vork
