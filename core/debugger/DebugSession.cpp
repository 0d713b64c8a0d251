#include "debugger/DebugSession.h"

#include "base/Errors.h"
#include "communication/RunHooks.h"
#include "communication/StopSignal.h"
#include "experiment/Block.h"
#include "experiment/ExpAttribute.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentHost.h"
#include "outputs/OutputSave.h"
#include "scripts/Script.h"
#include "variables/Data.h"

#include <algorithm>

namespace vork {

namespace {
constexpr int kFirstInterval = 1;
constexpr int kInterval = 100;

// Lowers the running flag while the debugger itself edits, so that the dialogs accept.
class TEditWindow {
public:
  explicit TEditWindow(TExperimentHost& host) : FHost(host), FWas(host.ExperimentRunning.load()) {
    FHost.ExperimentRunning = false;
  }
  ~TEditWindow() { FHost.ExperimentRunning = FWas; }
  TEditWindow(const TEditWindow&) = delete;
  TEditWindow& operator=(const TEditWindow&) = delete;

private:
  TExperimentHost& FHost;
  bool FWas;
};
} // namespace

TDebugSession::TDebugSession(TExperiment& experiment, TDebugSessionView& view)
    : Pexperiment(&experiment), FView(&view) {}

TDebugSession::~TDebugSession() {
  if (FOpen) Close();
  if (FStepThread.joinable()) FStepThread.join();
}

TExperimentHost& TDebugSession::Host() const { return Pexperiment->Owner(); }

bool TDebugSession::Open() {
  if (FOpen) return true;
  if (Host().ExperimentRunning) return false;
  TBlock* start = nullptr;
  if (!Pexperiment->PrepareRunFrom(start)) {
    // Preparing took the blank line out; the editor gets it back.
    Pexperiment->EndRun();
    return false;
  }
  FOpen = true;
  // Everything outside the debugger sees a running experiment: Start, file hand-over,
  // the tool window, editing elsewhere.
  Host().ExperimentRunning = true;
  Host().SetRunControls(false);
  FStartDown = FStepDown = FPauseDown = false;
  FStopDown = true;
  RebuildTree();
  FView->ControlsChanged();
  return true;
}

void TDebugSession::Close() {
  if (!FOpen) return;
  Stop();
  // A command still executing finishes first (Stop has ended its transfer or Wait).
  if (FExecuting) Host().MainThread().ProcessUntil([this] { return !FExecuting; });
  FStops.clear();
  FLastObject = nullptr;
  Prunscript = nullptr;
  Prunblock = nullptr;
  ClearDebugNodes();
  FTree.Clear();
  FObjects.clear();
  FOutput.clear();
  Ptracelist.clear();
  FTraceLines.clear();
  FOpen = false;
  Host().ExperimentRunning = false;
  Pexperiment->EndRun();
  Host().SetRunControls(true);
  FView->TreeRebuilt();
  FView->OutputChanged(0);
  FView->TraceChanged();
  FView->ControlsChanged();
}

// --- the run ------------------------------------------------------------------------------

bool TDebugSession::StartRun() {
  FOutput.clear();
  FView->OutputChanged(0);
  FTraceLines.clear();
  FView->TraceChanged();
  FLastObject = nullptr;
  // Edits since the last run may have made the experiment unable to run: then nothing starts.
  TBlock* start = nullptr;
  if (!Pexperiment->PrepareRunFrom(start)) return false;
  StartChannelRun();
  FRunActive = true;
  FInterval = kFirstInterval;
  Prunblock = start;
  WriteBlockName(start);
  Prunscript = start->FirstScript();
  if (!SeekCommand()) Prunscript = nullptr;
  return true;
}

bool TDebugSession::SeekCommand() {
  // A block is visited at most once without a command between: more visits than there are
  // blocks mean a cycle of empty blocks, which would never reach one.
  if (Prunscript || !Prunblock) return true;
  const std::size_t limit = Pexperiment->Blocks().size();
  std::size_t visited = 0;
  while (!Prunscript && Prunblock) {
    if (++visited > limit) return false;
    Prunblock = Prunblock->NextBlock();
    if (Prunblock) {
      WriteBlockName(Prunblock);
      Prunscript = Prunblock->FirstScript();
    }
  }
  return true;
}

void TDebugSession::Start() {
  if (!FOpen || FStartDown) return;
  const bool fresh = !FRunActive;
  FStartDown = true;
  FStepDown = false;
  FPauseDown = false;
  FStopDown = false;
  if (FExecuting) {
    // The command under way decides what follows when it returns.
    FView->ControlsChanged();
    return;
  }
  if (fresh && !StartRun()) {
    FStartDown = false;
    FStopDown = true;
    FView->ControlsChanged();
    return;
  }
  FView->NodeSelected(nullptr);
  if (!Prunscript) {
    StopRun(FRunActive);
    return;
  }
  // A stop on the very first command holds the run before it, as on any other command.
  if (fresh && FStops.count(Prunscript)) {
    PauseAtNext();
    return;
  }
  FView->StartTimer(FInterval);
  FView->ControlsChanged();
}

void TDebugSession::Step() {
  if (!FOpen || FStepDown) return;
  FView->StopTimer();
  FStepDown = true;
  FStartDown = false;
  FPauseDown = false;
  FStopDown = false;
  if (FExecuting) {
    FView->ControlsChanged();
    return;
  }
  if (!FRunActive) {
    if (!StartRun()) {
      FStepDown = false;
      FStopDown = true;
      FView->ControlsChanged();
      return;
    }
    // The user sees the first command before any instrument is addressed.
    if (Prunscript) PauseAtNext();
    else StopRun(true);
    return;
  }
  FView->StartTimer(FInterval);
  FView->ControlsChanged();
}

void TDebugSession::Pause() {
  if (!FOpen || FStopDown) return;
  FView->StopTimer();
  FStartDown = FStepDown = false;
  FPauseDown = true;
  if (FExecuting) {
    FView->ControlsChanged();
    return;
  }
  PauseAtNext();
}

void TDebugSession::PauseAtNext() {
  FView->StopTimer();
  FStartDown = FStepDown = FStopDown = false;
  FPauseDown = true;
  FTree.Select(Prunscript ? Prunscript->DebugNode : nullptr);
  FView->NodeSelected(FTree.Selected());
  FView->ControlsChanged();
}

void TDebugSession::Stop() { StopRun(false); }

void TDebugSession::StopRun(bool finished) {
  FView->StopTimer();
  FStartDown = FStepDown = FPauseDown = false;
  FStopDown = true;
  if (FExecuting) {
    // Ends a transfer or Wait under way; the run ends when the command has returned.
    FStopPending = true;
    StopChannelTransfers();
    FView->ControlsChanged();
    return;
  }
  if (finished) Write("Experiment Finished", kDebugFinishedColor, TDebugFormat::fsBOLD);
  if (Prunscript) {
    FLastObject = Prunscript;
    Prunscript = nullptr;
    Prunblock = nullptr;
    Write("Experiment Aborted", kDebugErrorColor, TDebugFormat::fsBOLD);
  }
  Prunblock = nullptr;
  if (FRunActive) EndOfRunWork();
  FView->NodeSelected(nullptr);
  FTree.Repaint();
  FView->ControlsChanged();
}

void TDebugSession::EndOfRunWork() {
  FRunActive = false;
  FStopPending = false;
  // Data files close, outputs hear the end: the next run starts afresh.
  Pexperiment->AfterRun();
}

void TDebugSession::Tick() {
  FView->StopTimer();
  if (!FOpen || FExecuting || !Prunscript || FStopDown) return;
  TScript* script = Prunscript;
  Write(script->GetText(), kDebugCommandColor, TDebugFormat::fsNONE);
  FExecuting = true;
  FView->ControlsChanged();
  if (script->NeedsMainThread()) {
    TStepResult result;
    RunStep(script, result);
    StepDone(std::move(result));
    return;
  }
  if (FStepThread.joinable()) FStepThread.join();
  FStepThread = std::thread([this, script] {
    TStepResult result;
    RunStep(script, result);
    Host().MainThread().Post([this, result = std::move(result)]() mutable { StepDone(std::move(result)); });
  });
}

void TDebugSession::RunStep(TScript* script, TStepResult& result) {
  result.Next = script;
  try {
    result.Next = script->ExecuteLogged(result.Lines);
  } catch (const ETransferStopped&) {
    result.Stopped = true;
  } catch (const EExperimentError& e) {
    result.Failed = true;
    result.Error = e.Message;
  } catch (const std::exception& e) {
    result.Failed = true;
    result.Error = e.what();
  } catch (...) {
    result.Failed = true;
    result.Error = "Unknown error";
  }
}

void TDebugSession::StepDone(TStepResult result) {
  if (FStepThread.joinable()) FStepThread.join();
  FExecuting = false;
  TScript* script = Prunscript;
  for (TData* data : {script->GetResultData(), script->GetSecondResultData()})
    if (data && IsTraced(data)) {
      FTraceLines.insert(FTraceLines.begin(), data->Name + " New value " + data->GetValueString() + ": " + script->GetText());
      FView->TraceChanged();
    }
  // What the command did comes before what went wrong.
  for (const std::string& line : result.Lines) Write(line, kDebugTraceColor, TDebugFormat::fsITALIC);
  if (result.Failed) {
    Write(result.Error, kDebugErrorColor, TDebugFormat::fsBOLD);
    StopRun(false);
    return;
  }
  if (result.Stopped || FStopPending) {
    if (!result.Stopped) Prunscript = result.Next;
    if (!Prunscript) Prunscript = script;
    StopRun(false);
    return;
  }
  Prunscript = result.Next;
  if (!SeekCommand()) Prunscript = nullptr;
  if (!Prunscript) {
    StopRun(true);
    return;
  }
  if (FStops.count(Prunscript) || FPauseDown) {
    PauseAtNext();
    return;
  }
  FInterval = kInterval;
  if (FStartDown) {
    FView->StartTimer(FInterval);
    FView->ControlsChanged();
  } else {
    PauseAtNext();
  }
}

// --- output -------------------------------------------------------------------------------

void TDebugSession::Write(const std::string& text, TRgb color, int style) {
  FOutput.push_back({text, color, style});
  FView->OutputChanged(static_cast<int>(FOutput.size()) - 1);
}

void TDebugSession::WriteBlockName(TBlock* block) {
  Write(block->BlockName, kDebugBlockColor, TDebugFormat::fsUNDERLINE);
}

std::string TDebugSession::OutputText() const {
  std::string text;
  for (const TDebugFormat& line : FOutput) text += line.Text + "\n";
  return text;
}

bool TDebugSession::SaveOutput(const std::string& path) {
  try {
    SaveTextFile(path, OutputText());
    return true;
  } catch (const std::exception& e) {
    Host().UI().Message("Cannot save the debug output to " + path + ": " + e.what());
    return false;
  }
}

void TDebugSession::ClearOutput() {
  FOutput.clear();
  FView->OutputChanged(0);
}

void TDebugSession::ClearTraceView() {
  FTraceLines.clear();
  FView->TraceChanged();
}

// --- traces -------------------------------------------------------------------------------

void TDebugSession::ToggleTrace(TData* data) {
  if (!data) return;
  const auto found = std::find(Ptracelist.begin(), Ptracelist.end(), data);
  if (found == Ptracelist.end()) Ptracelist.push_back(data);
  else Ptracelist.erase(found);
}

bool TDebugSession::IsTraced(const TData* data) const {
  return std::find(Ptracelist.begin(), Ptracelist.end(), data) != Ptracelist.end();
}

// --- the tree copy, stops and editing -----------------------------------------------------

TExperimentObject* TDebugSession::ObjectOf(const TTreeNode* node) const {
  const auto found = FObjects.find(node);
  return found == FObjects.end() ? nullptr : found->second;
}

TTreeNode* TDebugSession::LastNode() const {
  return FLastObject ? FLastObject->DebugNode : nullptr;
}

void TDebugSession::ClearDebugNodes() {
  for (auto& [node, object] : FObjects) object->DebugNode = nullptr;
}

void TDebugSession::Detach() {
  // An edit may destroy commands: the copy lets go of them while they all still exist, and
  // is made again afterwards.
  ClearDebugNodes();
  FObjects.clear();
}

void TDebugSession::RebuildTree() {
  ClearDebugNodes();
  FTree.Clear();
  FObjects.clear();
  std::set<const TExperimentObject*> alive;
  TTreeNodes& view = Pexperiment->ExperimentView();
  // A pre-order walk with a stack of copied parents, one per level.
  std::vector<TTreeNode*> parents;
  for (TTreeNode* node = view.GetFirstNode(); node; node = node->GetNext()) {
    auto* object = dynamic_cast<TExperimentObject*>(node->Data());
    const int level = node->Level();
    parents.resize(static_cast<std::size_t>(level));
    TTreeNode* copy = level == 0 ? FTree.Add(node->Text()) : FTree.AddChild(parents.back(), node->Text());
    copy->ImageIndex = node->ImageIndex;
    copy->Expanded = true;
    parents.push_back(copy);
    if (!object) continue;
    object->DebugNode = copy;
    FObjects[copy] = object;
    alive.insert(object);
    if (level > 0) copy->ImageIndex = FStops.count(object) ? kStopImage : -1;
  }
  // Stops on commands that are gone go with them; the others stay where their commands are.
  std::erase_if(FStops, [&](const TExperimentObject* o) { return !alive.count(o); });
  if (FLastObject && !alive.count(FLastObject)) FLastObject = nullptr;
  if (Prunscript && Prunscript->DebugNode) FTree.Select(Prunscript->DebugNode);
  FView->TreeRebuilt();
}

void TDebugSession::ToggleStop(TTreeNode* node) {
  if (!node || node->Level() == 0 || !ObjectOf(node)) return;
  const TExperimentObject* object = ObjectOf(node);
  if (FStops.erase(object) == 0) FStops.insert(object);
  node->ImageIndex = FStops.count(object) ? kStopImage : -1;
  FTree.Repaint();
}

bool TDebugSession::HasStop(const TTreeNode* node) const {
  const TExperimentObject* object = ObjectOf(node);
  return object && FStops.count(object);
}

std::vector<const void*> TDebugSession::Structure() const {
  // Nodes and the objects on them in tree order: a command inserted, deleted, moved or
  // replaced by one of another type changes it; a text or setting does not.
  std::vector<const void*> out;
  for (TTreeNode* node = Pexperiment->ExperimentView().GetFirstNode(); node; node = node->GetNext()) {
    out.push_back(node);
    out.push_back(node->Data());
    out.push_back(node->Parent());
  }
  return out;
}

bool TDebugSession::Edited(bool modified, const std::vector<const void*>& before) {
  if (Structure() != before && FRunActive) {
    // The run's next command and its links belong to the structure that was.
    StopRun(false);
  }
  RebuildTree();
  if (modified) Host().ExperimentChanged(true);
  return modified;
}

bool TDebugSession::EditNode(TTreeNode* node) {
  TScript* script = dynamic_cast<TScript*>(ObjectOf(node));
  if (!FOpen || FExecuting || !script) return false;
  const auto before = Structure();
  Detach();
  int result = 0;
  {
    TEditWindow window(Host());
    result = script->Edit();
  }
  return Edited(result == mrOk, before);
}

bool TDebugSession::DeleteNode(TTreeNode* node) {
  TScript* script = dynamic_cast<TScript*>(ObjectOf(node));
  if (!FOpen || FExecuting || !script) return false;
  const auto before = Structure();
  Detach();
  {
    TEditWindow window(Host());
    script->Pblock->DeleteScript(script);
  }
  return Edited(Structure() != before, before);
}

bool TDebugSession::ToggleCommentOut(TTreeNode* node) {
  TScript* script = dynamic_cast<TScript*>(ObjectOf(node));
  if (!FOpen || FExecuting || !script || !script->CanCommentOut()) return false;
  const auto before = Structure();
  Detach();
  script->SetCommentedOut(!script->AbCommentedOut);
  return Edited(true, before);
}

bool TDebugSession::EditAttribute(TExpAttribute& attribute) {
  if (!FOpen || FExecuting) return false;
  const auto before = Structure();
  Detach();
  int result = 0;
  {
    TEditWindow window(Host());
    result = attribute.Edit();
  }
  return Edited(result == mrOk, before);
}

} // namespace vork
