/*
 * Turns a command type code into a new command of the matching class on the given node and block.
 * The codes are the ones in ScriptType.h, which files also use. For example, 11 makes a Repeat
 * Until and 25 returns null. Codes outside the range return null, and BLANK is refused, so callers
 * must check for null.
 */
#include "scripts/ScriptFactory.h"

#include "base/Assert.h"
#include "experiment/Block.h"
#include "scripts/CalculateScript.h"
#include "scripts/ClearDeviceBufferScript.h"
#include "scripts/IncrementScript.h"
#include "scripts/CommentScript.h"
#include "scripts/ConcatenateScript.h"
#include "scripts/DecScript.h"
#include "scripts/ElseScript.h"
#include "scripts/EndIfScript.h"
#include "scripts/IfThenScript.h"
#include "scripts/LabelScript.h"
#include "scripts/OutputToFileScript.h"
#include "scripts/ReadFileScript.h"
#include "scripts/PlotScript.h"
#include "scripts/ReadScript.h"
#include "scripts/RepeatScript.h"
#include "scripts/RepeatUntilScript.h"
#include "scripts/ScriptType.h"
#include "scripts/SendBinaryScript.h"
#include "scripts/SendGpibScript.h"
#include "scripts/SendRs232Script.h"
#include "scripts/SendScript.h"
#include "scripts/SerialPollScript.h"
#include "scripts/WaitScript.h"

namespace vork {

TScript* CreateScript(int type, TBlock* block, TTreeNode* node) {
  VORK_ASSERT(block && node);
  // Adding a type needs both a new case and a larger kScriptTypeCount; a code past the count is
  // rejected here before the switch.
  if (type < 0 || type >= kScriptTypeCount) return nullptr;
  switch (static_cast<TScriptType>(type)) {
  // In debug builds the assert flags a blank request; otherwise the result is null.
  case BLANK: VORK_ASSERT(!"the blank line is not made by the factory"); return nullptr;
  case WAIT: return CreateOnNode<TWaitScript>(node, block);
  case LABEL: return CreateOnNode<TLabelScript>(node, block);
  case REPEAT: return CreateOnNode<TRepeatScript>(node, block);
  case COMMENT: return CreateOnNode<TCommentScript>(node, block);
  case DECISION: return CreateOnNode<TDecScript>(node, block);
  case REPUNTIL: return CreateOnNode<TRepeatUntilScript>(node, block);
  case IFTHEN: return CreateOnNode<TIfThenScript>(node, block);
  case ELSE: return CreateOnNode<TElseScript>(node, block);
  case ENDIF: return CreateOnNode<TEndIfScript>(node, block);
  case CALCULATE: return CreateOnNode<TCalculateScript>(node, block);
  case INCREMENT: return CreateOnNode<TIncrementScript>(node, block);
  case CONCATENATE: return CreateOnNode<TConcatenateScript>(node, block);
  case PLOT: return CreateOnNode<TPlotScript>(node, block);
  case CLEARPLOT: return CreateOnNode<TClearPlotScript>(node, block);
  case SEND: return CreateOnNode<TSendScript>(node, block);
  case READFILE: return CreateOnNode<TReadFileScript>(node, block);
  case OUTPUTTOFILE: return CreateOnNode<TOutputToFileScript>(node, block);
  case CREATENEWFILE: return CreateOnNode<TCreateNewFileScript>(node, block);
  case READ: return CreateOnNode<TReadScript>(node, block);
  case SENDGPIB: return CreateOnNode<TSendGPIBScript>(node, block);
  case SENDRS232: return CreateOnNode<TSendRS232Script>(node, block);
  case SERIALPOLL: return CreateOnNode<TSerialPollScript>(node, block);
  case SENDBINARY: return CreateOnNode<TSendBinaryScript>(node, block);
  case CLEARDEVICEBUFFER: return CreateOnNode<TClearDeviceBufferScript>(node, block);
  }
  // Each of the 25 codes has a case, so codes that pass the range check never reach this; it keeps
  // every path returning.
  return nullptr;
}

} // namespace vork
