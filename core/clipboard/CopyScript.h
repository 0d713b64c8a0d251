#pragma once
// The copy of a command kept on the experiment's clipboard. Each command that can be copied
// has its own copy class, beside its command; these are their common bases and the two
// kinds of link a copy keeps to the items it names (a device, an attribute).
//
// A copy is made disabled and unbound. The clipboard binds it to its experiment and enables
// it, which registers it with every item it names; an item that is destroyed while a copy is
// registered with it disables the copy, and the clipboard throws a disabled copy away at its
// next look. A copy never dereferences an item after it was disabled.

#include "scripts/ScriptType.h"

namespace vork {

class TBlock;
class TDevice;
class TExpAttribute;
class TExperiment;
class TTreeNode;

class TCopyScript {
public:
  TCopyScript() = default;
  TCopyScript(const TCopyScript&) = delete;
  TCopyScript& operator=(const TCopyScript&) = delete;
  virtual ~TCopyScript() = default;

  bool Disabled = true;
  TExperiment* Pexperiment = nullptr;

  // May the copy be pasted where `node` is selected?
  virtual bool CanPaste(const TTreeNode* node) const = 0;
  // Lets go of every item it names and forgets them; the copy can no longer be pasted.
  virtual void Disable() { Disabled = true; }
  // Registers with every item it names.
  virtual void Enable() = 0;
  // The command type a paste creates.
  virtual TScriptType ScriptType() const = 0;
  // Does the copy name `block` (which is going away)?
  virtual bool NamesBlock(const TBlock* /*block*/) const { return false; }
};

// The copy of a command that belongs to its block: it remembers the block, and the copies of
// commands whose variables belong to that block paste only there.
class TBlockCopyScript : public TCopyScript {
public:
  // `sameBlockOnly`: pasting is limited to `block` (false: anywhere).
  TBlockCopyScript(TBlock* block, bool sameBlockOnly) : Pblock(block), FSameBlockOnly(sameBlockOnly) {}

  TBlock* Pblock;

  // Anywhere without a block; otherwise the node's top-level ancestor must be the block.
  bool CanPaste(const TTreeNode* node) const override;
  bool NamesBlock(const TBlock* block) const override { return Pblock && Pblock == block; }
  void Disable() override;

private:
  bool FSameBlockOnly;
};

// A copy's link to a device (a device takes one copy at a time).
class TCopyDeviceLink {
public:
  TDevice* Device = nullptr;
  void Register(TCopyScript& owner);
  // Clears the device's copy slot when it is this copy's and forgets the device.
  void Release(const TCopyScript& owner);
};

// A copy's link to an attribute (output, variable, data file).
class TCopyAttributeLink {
public:
  TExpAttribute* Attribute = nullptr;
  void Register(TCopyScript& owner);
  void Release(const TCopyScript& owner);
};

} // namespace vork
