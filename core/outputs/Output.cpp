/*
 * Keeps one experiment output: its kind, its channel count, a window made on demand, and the Plot
 * commands among its users. It also writes and reads the output records. Users arrive through
 * AddVariable and RemoveVariable. A user whose script owner is a plot script adds that plot to
 * Pplotscriptlist or removes it. ChangeKind, SetChannels and Read walk that list to fix each
 * plot's channel. TOutputList walks the Outputs branch of the tree to write, read, list and finish
 * runs.
 */
#include "outputs/Output.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentHost.h"
#include "experiment/Listing.h"
#include "outputs/OutputForm.h"
#include "outputs/OutputKind.h"
#include "scripts/PlotScript.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "variables/Variable.h"

#include <algorithm>

namespace vork {

namespace {

// Streams of this version number or lower keep no channel count and no plot index.
constexpr int kVersionOldPlots = 4;
inline constexpr const char* kMsgErrorOpeningOutput = "Error opening output.";

// dynamic_cast yields null when the owner is not a plot script, and also when the owner is null,
// so callers test the result.
TPlotScript* PlotOwner(const TVariable* ref) { return dynamic_cast<TPlotScript*>(ref->GetScriptOwner()); }

} // namespace

TOutput::TOutput(TTreeNode* node, TExperiment& experiment, const std::string& name, TExpAttType kind,
                 std::int32_t channels)
    : TExpAttribute(node, experiment), Poutputtype(kind), NumberOfChannels(IsMultiChannel(kind) ? channels : 1) {
  AttributeName = name;
  node->SetText(name);
  node->ImageIndex = OutputImageIndex(kind);
}

// Poutputtype stays eatNOTDEFINED, which Read requires before it fills the output; there is no
// tree image until Read sets it.
TOutput::TOutput(TTreeNode* node, TExperiment& experiment) : TExpAttribute(node, experiment) {
  node->ImageIndex = -1;
}

TOutput::~TOutput() {
  // The commands go while the output is whole; they unregister through RemoveVariable.
  DetachUsers();
}

int TOutput::AddVariable(TVariable* ref) {
  const int index = TExpAttribute::AddVariable(ref);
  // While the kind is undefined (during Read), no window is made and no plot is listed; Read
  // collects the plots from Users() afterwards.
  if (Poutputtype == eatNOTDEFINED) return index;
  OutputForm();
  if (TPlotScript* plot = PlotOwner(ref))
    if (IndexOfPlotScript(plot) < 0) Pplotscriptlist.push_back(plot);
  return index;
}

void TOutput::RemoveVariable(TVariable* ref) {
  TExpAttribute::RemoveVariable(ref);
  if (TPlotScript* plot = PlotOwner(ref))
    std::erase(Pplotscriptlist, plot);
}

// Editing is handed to the experiment's host, which returns the result.
int TOutput::Edit() { return Experiment().Owner().EditAttribute(*this); }

void TOutput::SetName(const std::string& text) {
  TExpAttribute::SetName(text);
  // Only an existing window is retitled; no window is made here.
  if (Poutputform) Poutputform->SetTitle(AttributeName);
}

TOutputForm* TOutput::OutputForm() {
  // An undefined kind gets no window. If MakeOutputForm returns null, the next call tries again.
  if (!Poutputform && IsOutputKind(Poutputtype)) {
    Poutputform = MakeOutputForm(Poutputtype);
    if (Poutputform) {
      Poutputform->Poutput = this;
      Poutputform->SetTitle(AttributeName);
      // The channels are set up before the count is applied.
      Poutputform->CreateChannels();
      Poutputform->SetNumberOfChannels(NumberOfChannels);
    }
  }
  return Poutputform.get();
}

void TOutput::Show() {
  if (TOutputForm* form = OutputForm()) form->ShowOutput();
}

void TOutput::Hide() {
  if (TOutputForm* form = OutputForm()) form->HideOutput();
}

std::unique_ptr<TOutputForm> TOutput::DetachWindow() {
  // The current window is moved out first, so Poutputform is free to hold its copy.
  std::unique_ptr<TOutputForm> old = std::move(Poutputform);
  if (!old) return nullptr;
  // When the window makes no copy, Poutputform stays null and the next OutputForm call makes a new
  // one.
  Poutputform = old->CopyForOutput();
  if (Poutputform) {
    Poutputform->Poutput = this;
    Poutputform->SetTitle(AttributeName);
  }
  // The handed-over window no longer points at this output; the caller owns it.
  old->Poutput = nullptr;
  return old;
}

// Returns false when there is no window, without making one.
bool TOutput::IsShowing() const { return Poutputform && Poutputform->IsShowing(); }

int TOutput::IndexOfPlotScript(const TPlotScript* script) const {
  const auto it = std::find(Pplotscriptlist.begin(), Pplotscriptlist.end(), script);
  return it == Pplotscriptlist.end() ? -1 : static_cast<int>(it - Pplotscriptlist.begin());
}

std::vector<std::string> TOutput::PlotsOutsideChannels(std::int32_t count) const {
  std::vector<std::string> texts;
  for (TPlotScript* plot : Pplotscriptlist)
    if (!plot->PlotIndex().ValidFor(count)) texts.push_back(plot->GetText());
  return texts;
}

void TOutput::ChangeKind(TExpAttType kind) {
  // The same kind, or a code that is not an output kind, leaves everything as it is.
  if (kind == Poutputtype || !IsOutputKind(kind)) return;
  // Moving the old window out lets OutputForm below make one of the new kind. The old one is
  // destroyed when the function returns, after its number format has been copied.
  std::unique_ptr<TOutputForm> old = std::move(Poutputform);
  Poutputtype = kind;
  AExpAttNode->ImageIndex = OutputImageIndex(kind);
  // Going to a graph or table keeps the current count; going to text or big number forces one
  // channel.
  if (!IsMultiChannel(kind)) NumberOfChannels = 1;
  // The number format is carried over only when a window existed. Otherwise no window is made
  // here.
  if (old)
    if (TOutputForm* form = OutputForm()) {
      form->Notation = old->Notation;
      form->Decimals = old->Decimals;
    }
  for (TPlotScript* plot : Pplotscriptlist) {
    if (IsMultiChannel(kind)) {
      if (!plot->AVariableX && !plot->UseCounter) plot->UseCounter = true;
    } else {
      plot->PlotIndex().SetFixedIndex(0);
    }
    plot->RefreshNodeText();
  }
}

void TOutput::SetChannels(std::int32_t count) {
  // The loop walks a copy, because a destroyed plot can leave Pplotscriptlist through
  // RemoveVariable while the loop runs.
  const std::vector<TPlotScript*> plots = Pplotscriptlist;
  for (TPlotScript* plot : plots)
    if (!plot->PlotIndex().ValidFor(count)) plot->Destroy();
  // Without a window, only the field changes; a window made later takes NumberOfChannels.
  if (Poutputform) Poutputform->SetNumberOfChannels(count);
  NumberOfChannels = count;
}

void TOutput::Write(TWriteFile& writer) {
  // Writing makes the window if it is missing; a kind without a window cannot be written.
  TOutputForm* form = OutputForm();
  if (!form) throw EFilerError("Cannot write an output of kind " + std::to_string(Poutputtype));
  // Record order: name, attribute record, output kind, window kind, window settings, channel
  // count. Read takes them in the same order.
  writer.WriteString(AttributeName);
  WriteAttributeRecord(writer);
  writer.WriteInt32(Poutputtype);
  writer.WriteInt32(form->GetOutputType());
  form->WriteToExperiment(writer);
  writer.WriteInt32(NumberOfChannels);
}

void TOutput::Read(TReadFile& reader) {
  // Only an output made by the reading constructor can be read, and only once.
  if (Poutputtype != eatNOTDEFINED) throw EReadError(kMsgErrorOpeningOutput);
  AttributeName = reader.ReadString();
  AExpAttNode->SetText(AttributeName);
  // The references bound here only join the users while the kind is undefined.
  ReadAttributeRecord(reader);
  // The first kind code is skipped; the window kind that follows decides the output's kind.
  reader.ReadInt32();
  const std::int32_t kind = reader.ReadInt32();
  if (!IsOutputKind(kind)) throw EReadError(kMsgErrorOpeningOutput);
  Poutputtype = static_cast<TExpAttType>(kind);
  Poutputform = MakeOutputForm(Poutputtype);
  if (!Poutputform) throw EReadError(kMsgErrorOpeningOutput);
  Poutputform->Poutput = this;
  Poutputform->SetTitle(AttributeName);
  Poutputform->CreateChannels();
  Poutputform->ReadFromExperiment(reader);
  // Older streams lack the channel count, so both the channels and each plot's index are rebuilt
  // from the plot order.
  const bool oldPlots = reader.Version <= kVersionOldPlots;
  for (TVariable* ref : Users()) {
    TPlotScript* plot = PlotOwner(ref);
    // Users that are not plots, and plots already listed, are skipped.
    if (!plot || IndexOfPlotScript(plot) >= 0) continue;
    Pplotscriptlist.push_back(plot);
    // Old files gave each Plot command of a graph or table a channel of its own; a text or
    // big number has one channel, which all its commands share.
    if (oldPlots)
      plot->PlotIndex().SetFixedIndex(
          IsMultiChannel(Poutputtype) ? static_cast<std::int32_t>(Pplotscriptlist.size()) - 1 : 0);
  }
  // Example: an old graph with three plots gets three channels, with plots fixed at 0, 1 and 2. An
  // old graph with none gets one channel.
  std::int32_t channels = 1;
  if (!oldPlots)
    channels = reader.ReadInt32();
  else if (IsMultiChannel(Poutputtype))
    channels = std::max<std::int32_t>(1, static_cast<std::int32_t>(Pplotscriptlist.size()));
  // A count from the file is trusted only within the kind's limits.
  if (IsMultiChannel(Poutputtype) ? (channels < 1 || channels > kMaxChannels) : channels != 1)
    throw EReadError(kMsgErrorOpeningOutput);
  NumberOfChannels = channels;
  Poutputform->SetNumberOfChannels(channels);
  // The image is set only after every check has passed.
  AExpAttNode->ImageIndex = OutputImageIndex(Poutputtype);
}

// ---------------------------------------------------------------------------------------

TOutput* TOutputList::Output(int index) const {
  // Out-of-range indexes and tree items that are not outputs both give null.
  if (index < 0 || index >= Count()) return nullptr;
  return dynamic_cast<TOutput*>(Item(index));
}

// Appends to list without clearing it, and skips items that are not outputs.
void TOutputList::Outputs(std::vector<TOutput*>& list) const {
  for (int i = 0; i < Count(); ++i)
    if (TOutput* output = Output(i)) list.push_back(output);
}

TOutput* TOutputList::AddOutput(const std::string& name, TExpAttType kind, std::int32_t channels) {
  // The new output sits on a new child node of the Outputs node, named name.
  TOutput* output = CreateOnNode<TOutput>(Pexpowner->AttributeView().AddChild(AExpAttNode, name), *Pexpowner, name, kind, channels);
  AExpAttNode->Expand();
  return output;
}

void TOutputList::WriteAll(TWriteFile& writer) {
  std::vector<TOutput*> outputs;
  Outputs(outputs);
  // The count is the number of outputs found, so it always matches the records written after it.
  writer.WriteInt32(static_cast<std::int32_t>(outputs.size()));
  for (TOutput* output : outputs) output->Write(writer);
}

void TOutputList::WriteUsedByBlock(TWriteFile& writer) {
  std::vector<TPlotScript*> plots;
  for (TScript* script : writer.BlockScriptList())
    if (script && script->GetScriptType() == PLOT) plots.push_back(static_cast<TPlotScript*>(script));
  std::vector<TOutput*> all, kept;
  Outputs(all);
  for (TOutput* output : all) {
    // Each output in tree order is kept if it uses a plot not yet claimed; those plots are then
    // dropped. An output whose plots were all claimed earlier is left out, and the loop stops once
    // every plot is claimed.
    if (plots.empty()) break;
    const auto uses = [output](TPlotScript* plot) { return output->IndexOfPlotScript(plot) >= 0; };
    if (std::any_of(plots.begin(), plots.end(), uses)) {
      kept.push_back(output);
      std::erase_if(plots, uses);
    }
  }
  writer.WriteInt32(static_cast<std::int32_t>(kept.size()));
  for (TOutput* output : kept) output->Write(writer);
}

void TOutputList::ReadAll(TReadFile& reader) {
  std::int32_t count = 0;
  std::vector<TOutput*> made;
  try {
    count = reader.ReadInt32();
    // Each output is made as its record is read, so a count no file can hold costs nothing.
    for (std::int32_t i = 0; i < count; ++i) {
      // The reading constructor leaves the kind undefined, as Read needs; the name "output" is a
      // placeholder that Read replaces.
      TOutput* output = CreateOnNode<TOutput>(Pexpowner->AttributeView().AddChild(AExpAttNode, "output"), *Pexpowner);
      // The output is recorded before Read, so one that fails mid-read is destroyed too.
      made.push_back(output);
      output->Read(reader);
    }
  } catch (const std::exception&) {
    // Outputs are destroyed newest first. Any std::exception, including one from the count,
    // becomes the single "Error opening output." error.
    for (auto it = made.rbegin(); it != made.rend(); ++it) (*it)->Destroy();
    throw EReadError(kMsgErrorOpeningOutput);
  }
  if (count > 0) AExpAttNode->Expand();
}

void TOutputList::RunFinished() {
  std::vector<TOutput*> outputs;
  Outputs(outputs);
  // Every output without a window gets one before the window hears that the run is over.
  for (TOutput* output : outputs)
    if (TOutputForm* form = output->OutputForm()) form->RunFinished();
}

void TOutputList::ListAttributes(TListing& listing) {
  listing.AddHeading("Name\t\tType\tCommands Using");
  std::vector<TOutput*> outputs;
  Outputs(outputs);
  for (TOutput* output : outputs)
    listing.AddLine(output->AttributeName + "\t\t" + ExpAttTypeName(output->Poutputtype) + "\t" +
                    std::to_string(output->UseCount()));
}

} // namespace vork

namespace vork {
TOutputList& OutputListOf(TExperiment& experiment) {
  // The static_cast below relies on this check that OutputList really is a TOutputList.
  VORK_ASSERT(dynamic_cast<TOutputList*>(experiment.OutputList));
  return *static_cast<TOutputList*>(experiment.OutputList);
}
} // namespace vork
