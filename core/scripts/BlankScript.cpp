/*
 * Keeps the pointers to the blank line consistent. The constructor sets its tree images. SetBlock
 * clears the old block's pointer and points the current block at this line. The destructor clears
 * the experiment's and the block's pointers only while they still name this object.
 */
#include "scripts/BlankScript.h"

#include "experiment/Block.h"
#include "experiment/Experiment.h"

namespace vork {

TBlankScript::TBlankScript(TTreeNode* node, TBlock* block, TExperiment& experiment)
    : TScript(node, block), Pexperiment(&experiment) {
  node->ImageIndex = 2;
  node->SelectedIndex = 2;
}

TBlankScript::~TBlankScript() {
  if (Pexperiment && Pexperiment->Pblankscript == this) Pexperiment->Pblankscript = nullptr;
  if (Pblock && Pblock->Pblankscript == this) Pblock->Pblankscript = nullptr;
}

void TBlankScript::SetBlock() {
  if (Pblock && Pblock->Pblankscript == this) Pblock->Pblankscript = nullptr;
  TScript::SetBlock();
  Pblock->Pblankscript = this;
}

} // namespace vork
