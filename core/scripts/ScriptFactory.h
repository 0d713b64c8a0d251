#pragma once
// Makes the command of a type code on a node of a block. The blank line is not made here.

namespace vork {

class TBlock;
class TScript;
class TTreeNode;

// Null for an unknown code (and for BLANK).
TScript* CreateScript(int type, TBlock* block, TTreeNode* node);

} // namespace vork
