#include "experiment/Experiment.h"

#include "base/Assert.h"
#include "base/Cp1252.h"
#include "base/Errors.h"
#include "datafiles/ExperimentFileList.h"
#include "clipboard/ExpObjClipboard.h"
#include "experiment/Block.h"
#include "experiment/ExpAttribute.h"
#include "experiment/Listing.h"
#include "outputs/Output.h"
#include "files/FileSections.h"
#include "run/ExperimentThread.h"
#include "scripts/BlankScript.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

#include <algorithm>
#include "variables/DataList.h"

namespace vork {

namespace {
constexpr int kStatusBlock = 1;
}

TExperiment::TExperiment(TExperimentHost& owner) : Powner(&owner) {
  // The attribute view's five lists, in this order.
  OutputList = CreateOnNode<TOutputList>(FAttributeView.Add("Outputs"), *this);
  DataSingleList = CreateOnNode<TDataSingleList>(FAttributeView.Add("Single Variables"), *this);
  DataArrayList = CreateOnNode<TDataArrayList>(FAttributeView.Add("Array Variables"), *this);
  Psingleexpfilelist = CreateOnNode<TSingleExpFileList>(FAttributeView.Add("Single Files"), *this);
  Pmultiexpfilelist = CreateOnNode<TMultiExpFileList>(FAttributeView.Add("Multiple Files"), *this);
  Powner->SetCaption(Caption());
  Powner->ExperimentChanged(false);
}

TExperiment::~TExperiment() {
  Destroying = true;
  FClipboard.reset();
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
  const bool linked = block.AExpNode->EachChild([](TTreeNode* n) {
    TScript* s = TScript::FromNode(n);
    return !s || s->SetUpForRun();
  });
  if (!linked) return false;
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

bool TExperiment::FilesReadyForRun() {
  // The multiple files are asked only when the single files agreed.
  return SingleFilesOf(*this).PrepareAllForRun() && MultiFilesOf(*this).PrepareAllForRun();
}

bool TExperiment::PrepareRunFrom(TBlock*& start) {
  start = nullptr;
  // A command that fails while it links itself refuses the start like any other reason,
  // with its message; nothing of the run has begun yet.
  try {
    if (!FindStartBlock(start)) return false;
  } catch (const EExperimentError& e) {
    Powner->UI().Message(e.Message);
    return false;
  } catch (const std::exception& e) {
    Powner->UI().Message(e.what());
    return false;
  }
  Running = true;
  return true;
}

bool TExperiment::PrepareRun(TExperimentThread& thread) {
  TBlock* start = nullptr;
  if (!PrepareRunFrom(start)) return false;
  RunThread = &thread;
  thread.Pstartblock = start;
  return true;
}

void TExperiment::EndRun() {
  Running = false;
  RunThread = nullptr;
  SelectBlock(nullptr);
}

void TExperiment::AfterRun() {
  OutputListOf(*this).RunFinished();
  // A data file whose last lines may not have reached the disk is worth telling.
  std::vector<std::string> failures;
  SingleFilesOf(*this).CloseAllAfterRun(failures);
  MultiFilesOf(*this).CloseAllAfterRun(failures);
  for (const std::string& failure : failures) Powner->UI().Message(failure);
}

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

TExpObjClipboard& TExperiment::Clipboard() {
  if (!FClipboard) FClipboard = std::make_unique<TExpObjClipboard>(*this);
  return *FClipboard;
}

void TExperiment::BlockDestroyed(TBlock& block) {
  // A copy that names the block must not compare against it once it is gone.
  if (FClipboard) FClipboard->BlockDeleted(block);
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

void TExperiment::FinishRead() {
  // One block at a time, every step: a large experiment is out of the caches by now, and a
  // block is not.
  for (TBlock* block : Blocks()) {
    block->RefreshTexts(false);
    block->VerifyAfterRead();
    block->ResetReadIds();
  }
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
  // A line per node of either view, and a few headings.
  listing.Reserve(static_cast<std::size_t>(FExperimentView.Count() + FAttributeView.Count()) + 16);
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

// ---- files

namespace {

// The file name without its folder, cut at the first ".exp".
std::string ExperimentNameFromPath(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (const std::size_t dot = name.find(".exp"); dot != std::string::npos) name.resize(dot);
  // The name is text inside the experiment (and its file); the path is file-system bytes.
  return PathText(name);
}

} // namespace

void TExperiment::WriteExperiment(TWriteFile& writer) {
  // The file carries the name it will give the experiment; the experiment itself takes it
  // only once the file is really there (Saved).
  writer.WriteString(ExperimentNameFromPath(writer.FileName()));
  TBlock* current = SelectedBlock();
  RemoveBlank();
  // The blank line comes back in the current block however the writing ends.
  struct TRestoreBlank {
    TExperiment* X;
    TBlock* Block;
    ~TRestoreBlank() {
      if (Block) X->SelectBlock(Block->AExpNode);
    }
  } restore{this, current};
  const std::vector<TBlock*> blocks = Blocks();
  writer.WriteByte(blocks.empty() ? 0 : 1);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    blocks[i]->WriteBlock(writer);
    writer.WriteByte(i + 1 < blocks.size() ? 1 : 0);
  }
  WriteOutputSection(writer, *this, false);
  WriteDataFileSections(writer, *this, false);
  if (!blocks.empty()) WriteVariableSections(writer, *this, nullptr);
}

void TExperiment::Saved(const std::string& path) {
  SetExperimentName(ExperimentNameFromPath(path));
  ExperimentFileName = path;
  Powner->ExperimentChanged(false);
}

namespace {

// Texts of commands are made once per command after a read, not once per reference bound.
class TDeferTexts {
public:
  explicit TDeferTexts(TExperiment& x) : FX(x) { FX.DeferCommandTexts = true; }
  TDeferTexts(const TDeferTexts&) = delete;
  TDeferTexts& operator=(const TDeferTexts&) = delete;
  ~TDeferTexts() { FX.DeferCommandTexts = false; }
  // Every reference is bound: each command of blocks takes its text now.
  void Refresh(const std::vector<TBlock*>& blocks) {
    FX.DeferCommandTexts = false;
    for (TBlock* block : blocks) block->RefreshTexts(false);
  }

private:
  TExperiment& FX;
};

} // namespace

void TExperiment::ReadExperiment(TReadFile& reader, std::vector<TDrawBlock*>& boxes) {
  try {
    TDeferTexts texts(*this);
    SetExperimentName(reader.ReadString());
    if (reader.ReadByte() == 1) {
      do {
        TTreeNode* node = FExperimentView.Add("No Title");
        TBlock* block = CreateOnNode<TBlock>(node, *this, nullptr);
        block->ReadBlock(reader);
        auto it = std::find_if(boxes.begin(), boxes.end(), [block](const TDrawBlock* box) {
          return box->Pblockid == -1 || box->Pblockid == block->ReadBlockID();
        });
        if (it != boxes.end()) {
          TDrawBlock* box = *it;
          boxes.erase(it);
          if (!block->BindDrawBlock(box)) throw EReadError("Error reading experiment");
          block->SetBlockName(box->Title);
        }
        node->Expand();
      } while (reader.ReadByte() == 1);
    }
    ReadOutputSection(reader, *this);
    ReadDataFileSections(reader, *this);
    if (HasBlocks()) ReadVariableSections(reader, *this, nullptr);
    // The commands take their texts in FinishRead, block by block with their checks.
    const std::vector<TBlock*> blocks = Blocks();
    // Every box belongs to a block and exactly one block starts the run; a file that says
    // otherwise is damaged.
    if (!boxes.empty()) throw EReadError("Error reading experiment");
    if (!blocks.empty() && std::count_if(blocks.begin(), blocks.end(), [](const TBlock* b) { return b->IsStartBlock; }) != 1)
      throw EReadError("Error reading experiment");
    for (TBlock* block : blocks)
      if (block->Pdrawblock) block->Pdrawblock->RelinkBlock();
    SelectBlock(nullptr);
    ExperimentFileName = reader.FileName();
    Powner->ExperimentChanged(false);
  } catch (const EFilerError&) {
    throw EReadError("Error reading experiment");
  }
}

void TExperiment::WriteBlockFile(TWriteFile& writer, TBlock& block) {
  block.WriteBlockFileRecord(writer);
  WriteOutputSection(writer, *this, true);
  WriteVariableSections(writer, *this, &block);
  WriteDataFileSections(writer, *this, true);
}

TBlock* TExperiment::ReadBlockFile(TReadFile& reader, TDrawBlock* box) {
  VORK_ASSERT(box);
  TTreeNode* node = FExperimentView.Add("No Title");
  TBlock* block = CreateOnNode<TBlock>(node, *this, nullptr);
  try {
    TDeferTexts texts(*this);
    block->ReadBlockFileRecord(reader);
    block->SetBlockName(box->Title);
    if (!block->BindDrawBlock(box)) throw EReadError("Error reading block");
    block->PreadblockID = -1;
    ReadOutputSection(reader, *this);
    ReadVariableSections(reader, *this, block);
    ReadDataFileSections(reader, *this);
    texts.Refresh({block});
  } catch (const EFilerError&) {
    block->Destroy();
    throw;
  }
  node->Expand();
  return block;
}

void TExperiment::ResetReadIds() {
  for (TBlock* block : Blocks()) block->ResetReadIds();
}

} // namespace vork
