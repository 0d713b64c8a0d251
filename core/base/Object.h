#pragma once
// The root of every object that a tree node can carry.

#include "base/ObjectPool.h"

namespace vork {

class TScript;

class TObject {
public:
  VORK_POOLED
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // The object as a command, or null. Walks over an experiment ask this of every node (run
  // set-up, saving, listing, reading); a dynamic_cast there compares class names up the
  // class tree for each node, which cost a quarter of a large experiment's run set-up.
  virtual TScript* AsScript() { return nullptr; }
};

} // namespace vork
