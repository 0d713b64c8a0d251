/*
 * Manages one list of experiment variables, single or array, whose variables sit as child nodes
 * under the list's tree node. Adding a variable goes through the data-form presenter, or through
 * CreateFromDialog and CreateNamed, and every new variable ends in Place, which names it and
 * re-sorts the nodes by block. Experiment files store the variables as per-block runs, and block
 * files store a flat set. Each loaded variable starts on a node with the text "nothing" until its
 * record is read. After a block-file read, ResolveNameConflict either renames a clashing newcomer
 * or moves its users to an existing variable and destroys it.
 */
#include "variables/DataList.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "dialogs/ChangeVarPresenter.h"
#include "dialogs/DataFormPresenter.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"
#include "scripts/AttributeScript.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "variables/DataNameList.h"
#include "variables/VariableData.h"

#include <algorithm>

namespace vork {

namespace {

// The trailing tab keeps the report's type column aligned with the header.
std::string TypeWord(TExpAttType type) { return TData::TypeName(type) + "\t"; }

// A stored type code is accepted only within the enum range from eatSTRING to eatFLOAT inclusive;
// any other value makes both readers throw EReadError.
bool ValidStoredType(std::int32_t type) { return type >= eatSTRING && type <= eatFLOAT; }

} // namespace

TDataList::TDataList(TTreeNode* node, TExperiment& experiment) : TExpAttList(node, experiment) {}

TDataList::~TDataList() {
  // The variables go first, while the name list they unregister from still exists.
  while (TTreeNode* n = AExpAttNode->GetFirstChild()) n->Delete();
}

TExperimentHost& TDataList::Host() const { return Pexpowner->Owner(); }

TDataNameList& TDataList::DataNameList() {
  // Created lazily, so HasDataNameList can report false until a lookup, rename or conflict check
  // first needs it.
  if (!FDataNameList) FDataNameList = std::make_unique<TDataNameList>();
  return *FDataNameList;
}

// Yields null for any child item that is not a TData, which is why every loop here tests the
// result.
TData* TDataList::Variable(int index) const { return dynamic_cast<TData*>(Item(index)); }

TData* TDataList::FindByName(const std::string& name) { return DataNameList().Find(name); }

void TDataList::AddOne() {
  if (Host().ExperimentRunning) {
    Host().UI().Message("Cannot add " + KindText() + " while the experiment is running");
    return;
  }
  TBlock* block = Pexpowner->SelectedBlock();
  if (!block) {
    Host().UI().Message("You must select a block before you can add a variable.");
    return;
  }
  // Passes allowreadonly as true, so a variable added from the view itself may be read-only.
  AddForCommand(block, true);
}

void TDataList::AddMany() {
  if (Host().ExperimentRunning) {
    Host().UI().Message("Cannot add " + KindText() + " while the experiment is running");
    return;
  }
  TBlock* block = Pexpowner->SelectedBlock();
  if (!block) {
    Host().UI().Message(IsArrayList() ? "You must select a block before you can add an array."
                                      : "You must select a block before you can add a variable.");
    return;
  }
  // The presenter exists only for this call and works on this list.
  TDataFormPresenter presenter(*this, Host().DataFormView());
  presenter.AddMany(block);
}

TData* TDataList::AddForCommand(TBlock* block, bool allowreadonly, const TDataFormSetup* setup) {
  TDataFormPresenter presenter(*this, Host().DataFormView());
  return presenter.AddForCommand(block, allowreadonly, setup);
}

TTreeNode* TDataList::NewNode(const std::string& text) {
  return Pexpowner->AttributeView().AddChild(AExpAttNode, text);
}

// Rename comes before SortByBlock. NewNode appended the node at the end, and the sort moves it
// among its block's variables.
void TDataList::Place(TData& variable, const std::string& name) {
  variable.Rename(name);
  SortByBlock();
  AExpAttNode->Expand();
}

TData* TDataList::CreateFromDialog(TBlock* block, const TVariableFields& fields) {
  VORK_ASSERT(block);
  // The node starts with the requested name as its text. For arrays the size is set before the
  // read-only flag, type and initial value.
  TData* variable = CreateForLoading(fields.Type, NewNode(fields.Name), block);
  if (auto* array = dynamic_cast<TDataArray*>(variable)) array->SetArraySize(fields.Size);
  variable->SetReadOnly(fields.ReadOnly);
  variable->SetDataType(fields.Type);
  // An empty initial value leaves whatever default the new variable has.
  if (!fields.InitialValue.empty()) variable->SetInitialValue(fields.InitialValue);
  Place(*variable, fields.Name);
  return variable;
}

// Appends without clearing out, unlike GetAllVariables, so results from several blocks can be
// gathered into one vector.
void TDataList::GetBlockVariables(const TBlock* block, std::vector<TData*>& out) const {
  for (int i = 0; i < Count(); ++i)
    if (TData* v = Variable(i); v && v->BlockOwner == block) out.push_back(v);
}

void TDataList::GetAllVariables(std::vector<TData*>& out) const {
  out.clear();
  for (int i = 0; i < Count(); ++i)
    if (TData* v = Variable(i)) out.push_back(v);
}

void TDataList::SortByBlock() {
  // A variable whose block is not among the experiment's blocks gets position blocks.size() and so
  // sorts last.
  const std::vector<TBlock*> blocks = Pexpowner->Blocks();
  auto position = [&blocks](const TData* v) {
    auto it = std::find(blocks.begin(), blocks.end(), v->BlockOwner);
    return static_cast<int>(it - blocks.begin());
  };
  std::vector<TData*> order;
  GetAllVariables(order);
  // The sort is stable, so variables keep their list order within a block. For example, owners B,
  // A, B in list order become A, B, B.
  std::stable_sort(order.begin(), order.end(),
                   [&position](const TData* a, const TData* b) { return position(a) < position(b); });
  // The loop inserts each node at slot i, in front of whatever node is there now. Earlier slots
  // already hold order[0..i-1], so only out-of-place nodes move.
  for (std::size_t i = 0; i < order.size(); ++i)
    if (AExpAttNode->Item(static_cast<int>(i)) != order[i]->AExpAttNode)
      order[i]->AExpAttNode->MoveTo(AExpAttNode->Item(static_cast<int>(i)), TNodeAttachMode::naInsert);
}

void TDataList::RefreshBlockNames(const TBlock* block) {
  for (int i = 0; i < Count(); ++i)
    if (TData* v = Variable(i); v && v->BlockOwner == block) v->RefreshDisplayName();
}

void TDataList::DestroyBlockVariables(const TBlock* block) {
  std::vector<TData*> doomed;
  // The variables are gathered before any is destroyed, because destroying one changes Count and
  // shifts the indexes.
  GetBlockVariables(block, doomed);
  // Destroying a variable destroys commands, never other variables, so the list holds.
  for (TData* v : doomed) v->Destroy();
}

// ---------------------------------------------------------------------------------------
// Records

void TDataList::WriteList(TWriteFile& writer) {
  try {
    std::vector<TData*> all;
    GetAllVariables(all);
    // The layout is the total count, then for each run a block id, the run length and each
    // variable's type and record. For example, owners A, A, B are written as (A, 2) and (B, 1).
    writer.WriteInt32(static_cast<std::int32_t>(all.size()));
    for (std::size_t i = 0; i < all.size();) {
      std::size_t end = i;
      while (end < all.size() && all[end]->BlockOwner == all[i]->BlockOwner) ++end;
      writer.WriteInt32(writer.ObjectId(all[i]->BlockOwner));
      writer.WriteInt32(static_cast<std::int32_t>(end - i));
      for (; i < end; ++i) {
        writer.WriteInt32(all[i]->DataType);
        all[i]->WriteRecord(writer);
      }
    }
  } catch (const EFilerError&) {
    // Only filer errors are converted to EWriteError; any other exception passes through
    // unchanged.
    throw EWriteError("Error writing datalist");
  }
}

void TDataList::ReadList(TReadFile& reader) {
  const std::int32_t count = reader.ReadInt32();
  // A negative count is rejected. A count of 0 reads no runs.
  if (count < 0) throw EReadError("Error reading data");
  std::int32_t read = 0;
  while (read < count) {
    const std::int32_t blockId = reader.ReadInt32();
    TBlock* block = nullptr;
    for (TBlock* b : Pexpowner->Blocks())
      if (b->PreadblockID == blockId) {
        block = b;
        break;
      }
    if (!block) throw EReadError("Error reading data");
    const std::int32_t run = reader.ReadInt32();
    // A run must hold variables and must not claim more than the list's count.
    if (run <= 0 || run > count - read) throw EReadError("Error reading data");
    for (std::int32_t i = 0; i < run; ++i, ++read) {
      const std::int32_t type = reader.ReadInt32();
      if (!ValidStoredType(type)) throw EReadError("Error reading data");
      // The record is read into a variable created on a node with placeholder text.
      TData* variable = CreateForLoading(static_cast<TExpAttType>(type), NewNode("nothing"), block);
      variable->ReadRecord(reader);
    }
  }
  // There is no SortByBlock here: the nodes keep the order in which the file lists them.
  AExpAttNode->Expand();
}

void TDataList::WriteBlockVariables(TWriteFile& writer, const TBlock* block) {
  const std::vector<TVariable*>* saved = writer.BlockVariableList();
  auto usedBySaved = [saved](const TData* v) {
    // Without a saved-reference list from the writer, only the block's own variables are chosen.
    if (!saved) return false;
    // A walk over the saved references, each asked in constant time, not one per user.
    return std::any_of(saved->begin(), saved->end(), [v](const TVariable* ref) { return v->IsReferencedBy(ref); });
  };
  try {
    std::vector<TData*> all, chosen;
    GetAllVariables(all);
    for (TData* v : all)
      if (v->BlockOwner == block || usedBySaved(v)) chosen.push_back(v);
    writer.WriteInt32(static_cast<std::int32_t>(chosen.size()));
    for (TData* v : chosen) {
      writer.WriteInt32(v->DataType);
      v->WriteRecord(writer);
    }
  } catch (const EFilerError&) {
    throw EWriteError("Error writing datalist");
  }
}

void TDataList::ReadBlockVariables(TReadFile& reader, TBlock* block) {
  const std::int32_t count = reader.ReadInt32();
  if (count < 0) throw EReadError("Error reading data");
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t type = reader.ReadInt32();
    if (!ValidStoredType(type)) throw EReadError("Error reading data");
    // Every variable read here is owned by block, whichever block owned it when written.
    TData* variable = CreateForLoading(static_cast<TExpAttType>(type), NewNode("nothing"), block);
    std::string name;
    try {
      name = variable->ReadRecordUnnamed(reader);
    } catch (...) {
      // A variable whose record fails mid-read is destroyed before the exception is rethrown, so
      // no half-read node stays in the list.
      variable->Destroy();
      throw;
    }
    ResolveNameConflict(*variable, name);
  }
  // Sorting waits until every variable is read and named.
  SortByBlock();
  AExpAttNode->Expand();
}

void TDataList::ResolveNameConflict(TData& variable, const std::string& name) {
  // If the stored name is non-empty and free in this list, the variable simply takes it and no
  // dialog opens.
  if (!name.empty() && !DataNameList().HasDataName(name)) {
    variable.Rename(name);
    return;
  }
  // Written by a command of the block, or read-only: only a new name keeps the block whole.
  bool renameOnly = variable.ReadOnly;
  // One user whose owning script writes the variable is enough to rule out reassignment.
  for (TVariable* ref : variable.Users()) {
    auto* data = dynamic_cast<TVariableData*>(ref);
    auto* script = data ? dynamic_cast<TAttributeScript*>(data->GetScriptOwner()) : nullptr;
    if (script && script->WritesVariable(data)) renameOnly = true;
  }
  std::vector<TData*> offered;
  // The reassignment targets are every other variable of the same data type in this list, from any
  // block. The list is empty when only renaming is allowed.
  if (!renameOnly)
    for (int i = 0; i < Count(); ++i)
      if (TData* v = Variable(i); v && v != &variable && v->DataType == variable.DataType) offered.push_back(v);
  TChangeVarPresenter dialog(Host().UI(), DataNameList(), offered, false,
                             "Please rename or reassign the variable " + name);
  TData* chosen = nullptr;
  std::string newName;
  // If the dialog does not return mrOk, both chosen and newName stay empty.
  if (dialog.Execute(Host().ChangeVarView()) == mrOk) {
    chosen = dialog.Chosen();
    newName = dialog.NewName();
  }
  if (!chosen && newName.empty()) {
    // No dialog to ask: the first free name of the form name_2, name_3, ...
    const std::string base = name.empty() ? std::string("Variable") : name;
    // newName starts empty, so the first pass always assigns. For example, if "Count" and
    // "Count_2" are taken, the result is "Count_3".
    for (int n = 2; newName.empty() || DataNameList().HasDataName(newName); ++n)
      newName = base + "_" + std::to_string(n);
  }
  if (!chosen) {
    variable.Rename(newName);
    return;
  }
  // Iterates a copy, since retargeting a user can change variable.Users() during the loop.
  for (TVariable* ref : std::vector<TVariable*>(variable.Users())) {
    if (auto* data = dynamic_cast<TVariableData*>(ref))
      data->SetData(chosen);
    else if (auto* index = dynamic_cast<TVariableArrayIndex*>(ref))
      index->SetIndexVariable(static_cast<TDataSingle*>(chosen));
  }
  // The variable is destroyed only after all its users point at the chosen variable.
  variable.Destroy();
}

// ---------------------------------------------------------------------------------------
// Report

void TDataList::ListAttributes(TListing& listing) {
  listing.AddLine(ReportHeader());
  for (int i = 0; i < Count(); ++i)
    if (TData* v = Variable(i)) listing.AddLine(ReportLine(*v));
}

std::string TDataSingleList::ReportLine(TData& v) const {
  // A variable without a block shows an empty block column. The last column is its use count.
  return v.Name + "\t\t" + TypeWord(v.DataType) + (v.BlockOwner ? v.BlockOwner->BlockName : std::string()) + "\t" +
         std::to_string(v.UseCount());
}

std::string TDataArrayList::ReportLine(TData& v) const {
  return v.Name + "\t\t" + std::to_string(v.GetSize()) + "\t" + TypeWord(v.DataType) +
         (v.BlockOwner ? v.BlockOwner->BlockName : std::string()) + "\t" + std::to_string(v.UseCount());
}

// ---------------------------------------------------------------------------------------
// The two lists

TData* TDataSingleList::CreateForLoading(TExpAttType type, TTreeNode* node, TBlock* block) {
  return CreateOnNode<TDataSingle>(node, *this, block, type);
}

TData* TDataSingleList::CreateNamed(TBlock* block, TExpAttType type, std::int32_t size, const std::string& name) {
  // Single variables are always size 1; arrays go through TDataArrayList::CreateNamed.
  VORK_ASSERT(size == 1);
  TData* variable = CreateForLoading(type, NewNode(name), block);
  Place(*variable, name);
  return variable;
}

bool TDataSingleList::IsSuitable(TExpAttType type, std::int32_t size, const TData& variable) const {
  return variable.DataType == type && size == 1;
}

TData* TDataArrayList::CreateForLoading(TExpAttType type, TTreeNode* node, TBlock* block) {
  return CreateOnNode<TDataArray>(node, *this, block, type);
}

TData* TDataArrayList::CreateNamed(TBlock* block, TExpAttType type, std::int32_t size, const std::string& name) {
  VORK_ASSERT(size > 1);
  TData* variable = CreateForLoading(type, NewNode(name), block);
  // The size is set after creation and before Place sorts the node in.
  static_cast<TDataArray*>(variable)->SetArraySize(size);
  Place(*variable, name);
  return variable;
}

bool TDataArrayList::IsSuitable(TExpAttType type, std::int32_t size, const TData& variable) const {
  // For example, with integer type and size 5, an integer array of 10 qualifies but one of 4 does
  // not. Size 1 never qualifies.
  return variable.DataType == type && size >= 2 && variable.GetSize() >= size;
}

// ---------------------------------------------------------------------------------------

TData* SelectOrCreateVariable(TDataList& list, const std::string& caption, TBlock* block, std::int32_t size,
                              TExpAttType type) {
  std::vector<TData*> blockVariables, suitable;
  // Only variables owned by block are offered for picking; other blocks' variables are not.
  list.GetBlockVariables(block, blockVariables);
  for (TData* v : blockVariables)
    if (list.IsSuitable(type, size, *v)) suitable.push_back(v);
  TChangeVarPresenter dialog(list.Host().UI(), list.DataNameList(), suitable, true, caption);
  if (dialog.Execute(list.Host().ChangeVarView()) != mrOk) return nullptr;
  if (dialog.Chosen()) return dialog.Chosen();
  // When the dialog ends OK with nothing picked, a new variable is made under the entered name.
  return list.CreateNamed(block, type, size, dialog.NewName());
}

} // namespace vork
