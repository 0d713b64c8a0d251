/*
 * Implements the block limit of block-bound copies and the register and release steps of a copy's
 * device and attribute links.
 */
#include "clipboard/CopyScript.h"

#include "devices/Device.h"
#include "experiment/Block.h"
#include "experiment/ExpAttribute.h"
#include "tree/TreeNode.h"

namespace vork {

bool TBlockCopyScript::CanPaste(const TTreeNode* node) const {
  if (!FSameBlockOnly || !Pblock) return true;
  if (!node) return false;
  while (node->Parent()) node = node->Parent();
  // The loop above climbs to the root node, so any node inside the block compares as the block
  // itself.
  return TBlock::FromNode(node) == Pblock;
}

void TBlockCopyScript::Disable() {
  // The block may be the item going away: never compare against it again.
  Pblock = nullptr;
  TCopyScript::Disable();
}

void TCopyDeviceLink::Register(TCopyScript& owner) {
  // A device holds one copy, so registering takes over another copy's slot. Release later clears
  // the slot only when it is still this copy's.
  if (Device && Device->Pcopyscript != &owner) Device->SetCopyScript(&owner);
}

void TCopyDeviceLink::Release(const TCopyScript& owner) {
  if (Device && Device->Pcopyscript == &owner) Device->ClearCopyScript();
  Device = nullptr;
}

void TCopyAttributeLink::Register(TCopyScript& owner) {
  if (Attribute) Attribute->SetCopyScript(&owner);
}

void TCopyAttributeLink::Release(const TCopyScript& owner) {
  if (Attribute && Attribute->Pcopyscript == &owner) Attribute->ClearCopyScript();
  Attribute = nullptr;
}

} // namespace vork
