#include "experiment/Experiment.h"

#include "base/Assert.h"
#include "experiment/Block.h"
#include "experiment/ExpAttribute.h"
#include "experiment/Listing.h"
#include "run/ExperimentThread.h"
#include "scripts/BlankScript.h"
#include "variables/DataList.h"

namespace vork {

namespace {
constexpr int kStatusBlock = 1;
}

TExperiment::TExperiment(TExperimentHost& owner) : Powner(&owner) {
  // The attribute view's five lists, in this order.
  OutputList = CreateOnNode<TExpAttList>(FAttributeView.Add("Outputs"), *this);
  DataSingleList = CreateOnNode<TDataSingleList>(FAttributeView.Add("Single Variables"), *this);
  DataArrayList = CreateOnNode<TDataArrayList>(FAttributeView.Add("Array Variables"), *this);
  Psingleexpfilelist = CreateOnNode<TExpAttList>(FAttributeView.Add("Single Files"), *this);
  Pmultiexpfilelist = CreateOnNode<TExpAttList>(FAttributeView.Add("Multiple Files"), *this);
  Powner->SetCaption(Caption());
  Powner->ExperimentChanged(false);
}

TExperiment::~TExperiment() {
  Destroying = true;
  RemoveBlank();
  auto destroy = [](auto*& list) {
    if (list) list->Destroy();
    list = nullptr;
  };
  destroy(OutputList);
  destroy(DataSingleList);
  destroy(DataArrayList);
  destroy(Psingleexpfilelist);
  destroy(Pmultiexpfilelist);
  while (TTreeNode* first = FExperimentView.GetFirstNode()) first->Delete();
  FDiagram.Clear();
}

bool TExperiment::StopRequested() const { return RunThread && RunThread->IsTerminated(); }

bool TExperiment::SleepUnlessStopped(long milliseconds) const {
  if (!RunThread) return false;
  return RunThread->SleepUnlessTerminated(milliseconds);
}

std::vector<TBlock*> TExperiment::Blocks() const {
  std::vector<TBlock*> out;
  for (int i = 0; i < FExperimentView.TopCount(); ++i)
    if (TBlock* b = TBlock::FromNode(FExperimentView.Top(i))) out.push_back(b);
  return out;
}

TBlock* TExperiment::SelectedBlock() const { return Pblankscript ? Pblankscript->Pblock : nullptr; }

TBlock* TExperiment::AddBlock(TDrawBlock* box) {
  TTreeNode* node = FExperimentView.Add("No Title");
  TBlock* block = CreateOnNode<TBlock>(node, *this, box);
  if (FExperimentView.TopCount() == 1) {
    if (box)
      box->SetTitle("Start Block");
    else
      block->SetBlockName("Start Block");
    block->IsStartBlock = true;
    SelectBlock(node);
  } else {
    block->SetBlockName(box ? box->Title : std::string("No Title"));
  }
  return block;
}

void TExperiment::RemoveBlank() {
  if (!Pblankscript) return;
  TBlankScript* blank = Pblankscript;
  Pblankscript = nullptr;
  blank->DetachFromExperiment();
  blank->Destroy();
}

bool TExperiment::PrepareBlockForRun(TBlock& block) {
  for (TTreeNode* n = block.AExpNode->GetFirstChild(); n; n = n->GetNextSibling())
    if (TScript* s = TScript::FromNode(n); s && !s->SetUpForRun()) return false;
  if (!block.IsStartBlock && !(block.Pdrawblock && block.Pdrawblock->HasPathsTo())) {
    Powner->UI().Message("Error: Block " + block.BlockName + " has no paths to it.");
    return false;
  }
  return true;
}

bool TExperiment::FindStartBlock(TBlock*& start) {
  start = nullptr;
  if (FExperimentView.TopCount() == 0) return false;
  RemoveBlank();
  if (!FilesReadyForRun()) return false;
  int count = 0;
  for (TBlock* block : Blocks()) {
    if (!PrepareBlockForRun(*block)) return false;
    ++count;
    if (block->IsStartBlock) {
      VORK_ASSERT(!start);
      start = block;
    }
  }
  VORK_ASSERT(start);
  if (count >= 2 && !start->Pnextblock) {
    Powner->UI().Message("Start block must point to the next block");
    return false;
  }
  return true;
}

bool TExperiment::FilesReadyForRun() { return true; }

bool TExperiment::PrepareRun(TExperimentThread& thread) {
  TBlock* start = nullptr;
  if (!FindStartBlock(start)) return false;
  Running = true;
  RunThread = &thread;
  thread.Pstartblock = start;
  return true;
}

void TExperiment::EndRun() {
  Running = false;
  RunThread = nullptr;
  SelectBlock(nullptr);
}

void TExperiment::AfterRun() {}

void TExperiment::SelectBlock(TTreeNode* node) {
  if (!node) node = FExperimentView.GetFirstNode();
  if (!node) return;
  const bool nodeIsBlock = node->Parent() == nullptr;
  while (node->Parent()) node = node->Parent();
  TBlock* block = TBlock::FromNode(node);
  VORK_ASSERT(block);
  // No blank line while a run is prepared or runs. The experiment's own flag is the test,
  // since EndRun clears it first and then restores the blank line while the window still
  // counts the run as in progress until the worker has been reaped.
  if (Running) {
    Powner->SetStatusText(kStatusBlock, "");
    return;
  }
  if (!Pblankscript) {
    TTreeNode* blankNode = FExperimentView.AddChild(node, std::string(6, ' '));
    Pblankscript = CreateOnNode<TBlankScript>(blankNode, block, *this);
    block->Pblankscript = Pblankscript;
    FExperimentView.Select(blankNode);
  } else if (Pblankscript->Pblock != block) {
    Pblankscript->AExpNode->MoveTo(node, TNodeAttachMode::naAddChild);
    Pblankscript->SetBlock();
    if (nodeIsBlock) FExperimentView.Select(Pblankscript->AExpNode);
  }
  Powner->SetStatusText(kStatusBlock, block->BlockName);
  node->Expand();
  FExperimentView.Repaint();
}

TTreeNode* TExperiment::MoveBlankBefore(TTreeNode* node) {
  if (!Pblankscript) return nullptr;
  TTreeNode* blankNode = Pblankscript->AExpNode;
  TTreeNode* following = blankNode->GetNextSibling();
  if (!node) {
    TTreeNode* blockNode = blankNode;
    while (blockNode->Parent()) blockNode = blockNode->Parent();
    blankNode->MoveTo(blockNode, TNodeAttachMode::naAddChild);
  } else {
    TScript* before = TScript::FromNode(node->GetPrevSibling());
    if (before && before != Pblankscript && before->AcceptsChildren())
      blankNode->MoveTo(before->AExpNode, TNodeAttachMode::naAddChild);
    else if (node != blankNode)
      blankNode->MoveTo(node, TNodeAttachMode::naInsert);
  }
  Pblankscript->SetBlock();
  FExperimentView.Select(blankNode);
  return following;
}

TBlock* TExperiment::NextStartCandidate(TBlock* block) {
  if (Destroying || !block || !block->IsStartBlock) return nullptr;
  for (TBlock* other : Blocks())
    if (other != block) {
      other->IsStartBlock = true;
      return other;
    }
  Powner->UI().Message("There are no blocks, the experiment will not run.");
  return nullptr;
}

void TExperiment::BlockDestroyed(TBlock& block) {
  // While the experiment itself goes, the lists are gone before the blocks.
  if (Destroying) return;
  if (DataSingleList) DataSingleList->DestroyBlockVariables(&block);
  if (DataArrayList) DataArrayList->DestroyBlockVariables(&block);
}

void TExperiment::CollectVariables(TObject* object, std::vector<TData*>& list) {
  list.clear();
  auto* block = dynamic_cast<TBlock*>(object);
  if (!block) return;
  if (DataSingleList) DataSingleList->GetBlockVariables(block, list);
  if (DataArrayList) DataArrayList->GetBlockVariables(block, list);
}

void TExperiment::AllVariables(std::vector<TData*>& list) {
  list.clear();
  std::vector<TData*> part;
  if (DataSingleList) DataSingleList->GetAllVariables(list);
  if (DataArrayList) DataArrayList->GetAllVariables(part);
  list.insert(list.end(), part.begin(), part.end());
}

void TExperiment::VerifyAllAfterRead() {
  for (TBlock* block : Blocks())
    for (TTreeNode* n = block->AExpNode->GetFirstChild(); n; n = n->GetNextSibling())
      if (TScript* s = TScript::FromNode(n)) s->VerifyRead();
}

void TExperiment::ListExperiment(TListing& listing, bool commands, bool outputs, bool singles, bool arrays,
                                 bool singleFiles, bool multiFiles) {
  bool first = true;
  auto section = [&](const char* heading) {
    if (!first) listing.AddLine("");
    first = false;
    listing.AddHeading(heading);
  };
  auto attributes = [&](TExpAttList* list, const char* none) {
    if (!list || list->Count() == 0) {
      listing.AddLine(none);
      return;
    }
    list->ListAttributes(listing);
  };
  if (commands) {
    section("Command Listing");
    for (TBlock* block : Blocks()) block->ListBlock(listing);
  }
  if (outputs) {
    section("Output Listing");
    attributes(OutputList, "No outputs");
  }
  if (singles) {
    section("Single Varible Listing");
    attributes(DataSingleList, "No single variables");
  }
  if (arrays) {
    section("Array Variable Listing");
    attributes(DataArrayList, "No array variables");
  }
  if (singleFiles) {
    section("Single File Listings");
    attributes(Psingleexpfilelist, "No single files");
  }
  if (multiFiles) {
    section("Multiple File Listings");
    attributes(Pmultiexpfilelist, "No multiple files");
  }
}

void TExperiment::SetExperimentName(const std::string& text) {
  ExperimentName = text;
  Powner->SetCaption(Caption());
}

} // namespace vork
