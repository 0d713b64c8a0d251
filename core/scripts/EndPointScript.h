#pragma once
// The base of Else and End If: the points where an If structure continues.

#include "scripts/Script.h"

namespace vork {

class TEndIfScript;

class TEndPointScript : public TScript {
public:
  using TScript::TScript;
  bool RunBranch = false;

  virtual void SetCommentedOutFromIf(bool flag) = 0;
  virtual bool IsElse() const = 0;
  virtual TEndIfScript* EndIfScript() = 0;
};

} // namespace vork
