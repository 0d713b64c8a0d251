#pragma once
// The debugger's state machine over the current experiment: a debug run walks the blocks
// from the start block one command per timer tick with the commands' logged twins, writing a
// coloured trace, pausing at stops and single-stepping. The window is a thin view over it.
//
// A command executes on a helper thread (commands that need the main thread run there), so
// that an instrument transfer or a Wait never blocks the window. While it executes, Stop only
// marks the request (and ends any blocking transfer); the run ends once the command has
// returned. Start, Step and Pause only change what happens after the command; editing is
// refused meanwhile.

#include "outputs/ColorString.h"
#include "tree/TreeNode.h"

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vork {

class TBlock;
class TData;
class TExperiment;
class TExperimentHost;
class TExperimentObject;
class TExpAttribute;
class TScript;

// One line of the debug output.
struct TDebugFormat {
  enum TStyle { fsNONE = -1, fsBOLD = 0, fsITALIC = 1, fsUNDERLINE = 2 };
  std::string Text;
  TRgb Color = 0x000000;
  int Style = fsNONE;
  bool operator==(const TDebugFormat&) const = default;
};

inline constexpr TRgb kDebugBlockColor = 0x0000FF;    // block names, underlined
inline constexpr TRgb kDebugCommandColor = 0x008000;  // command texts
inline constexpr TRgb kDebugTraceColor = 0x000000;    // the commands' trace lines, italic
inline constexpr TRgb kDebugFinishedColor = 0x000080; // "Experiment Finished", bold
inline constexpr TRgb kDebugErrorColor = 0xFF0000;    // errors and "Experiment Aborted", bold

// What the window provides: the stepping timer and notifications to redraw.
class TDebugSessionView {
public:
  virtual ~TDebugSessionView() = default;
  // Tick() is to be called once after intervalMs (the timer fires once; the session re-arms it).
  virtual void StartTimer(int intervalMs) = 0;
  virtual void StopTimer() = 0;
  // Lines from `first` on were appended to the output (first == 0 with an emptied output
  // may follow a Clear).
  virtual void OutputChanged(int /*first*/) {}
  virtual void TraceChanged() {}
  // Buttons and menu items follow the state.
  virtual void ControlsChanged() {}
  // The tree copy was made again (after an edit); stops and the selection are in it.
  virtual void TreeRebuilt() {}
  // The node the run is paused before (null: none).
  virtual void NodeSelected(TTreeNode* /*node*/) {}
};

class TDebugSession {
public:
  TDebugSession(TExperiment& experiment, TDebugSessionView& view);
  TDebugSession(const TDebugSession&) = delete;
  TDebugSession& operator=(const TDebugSession&) = delete;
  // Closes a session still open.
  ~TDebugSession();

  // Checks that the experiment can run (the reason has been shown when not) and makes the
  // tree copy. While open, the experiment counts as running for everything outside the
  // debugger, and its blank line stays out.
  bool Open();
  // Stops (waiting for an executing command), drops stops, traces and output, and gives the
  // experiment back to the editor with its blank line.
  void Close();
  bool IsOpen() const { return FOpen; }

  void Start();
  void Stop();
  void Pause();
  void Step();
  // The timer fired: one command.
  void Tick();

  // Button states: which one is down and which are enabled (menu items follow them).
  bool StartDown() const { return FStartDown; }
  bool StepDown() const { return FStepDown; }
  bool PauseDown() const { return FPauseDown; }
  bool StopDown() const { return FStopDown; }
  bool StartEnabled() const { return !FStartDown && !FStepDown; }
  bool StepEnabled() const { return !FStartDown && !FStepDown; }
  bool PauseEnabled() const { return !FStopDown && !FPauseDown; }
  bool StopEnabled() const { return !FStopDown; }

  // A debug run is in progress (between its start and its end).
  bool RunInProgress() const { return FRunActive; }
  // A command is executing right now.
  bool Executing() const { return FExecuting; }
  TScript* NextScript() const { return Prunscript; }
  TBlock* RunBlock() const { return Prunblock; }

  // The copy of the experiment view shown by the window.
  TTreeNodes& Tree() { return FTree; }
  TExperimentObject* ObjectOf(const TTreeNode* node) const;
  // The command that was next when the last run was aborted (drawn highlighted), or null.
  TTreeNode* LastNode() const;

  // Stops on commands, kept across rebuilds of the tree copy. Toggling on anything but a
  // command node does nothing.
  void ToggleStop(TTreeNode* node);
  bool HasStop(const TTreeNode* node) const;
  static constexpr int kStopImage = 3;

  // Editing from the tree copy; false when refused (a command executes, or not a command).
  // An edit that inserts, deletes or moves commands ends a debug run as Stop does.
  bool EditNode(TTreeNode* node);
  bool DeleteNode(TTreeNode* node);
  bool ToggleCommentOut(TTreeNode* node);
  // An attribute's own dialog, with the same guard.
  bool EditAttribute(TExpAttribute& attribute);

  // Traced variables.
  void ToggleTrace(TData* data);
  bool IsTraced(const TData* data) const;
  bool HasTraces() const { return !Ptracelist.empty(); }
  void ClearTraces() { Ptracelist.clear(); }
  // The trace view, newest first.
  const std::vector<std::string>& TraceLines() const { return FTraceLines; }
  void ClearTraceView();

  // The debug output.
  const std::vector<TDebugFormat>& Output() const { return FOutput; }
  // One line per output line, each ended by a line break.
  std::string OutputText() const;
  // Writes the output beside path and puts it in place; a failure is shown, and false.
  bool SaveOutput(const std::string& path);
  void ClearOutput();

private:
  struct TStepResult {
    TScript* Next = nullptr;
    std::vector<std::string> Lines;
    bool Failed = false;
    bool Stopped = false;
    std::string Error;
  };

  TExperimentHost& Host() const;
  bool StartRun();
  void StopRun(bool finished);
  void PauseAtNext();
  // Moves to the next block while there is no command; false when the walk ends in a cycle
  // of blocks without commands.
  bool SeekCommand();
  void RunStep(TScript* script, TStepResult& result);
  void StepDone(TStepResult result);
  void EndOfRunWork();
  void Write(const std::string& text, TRgb color, int style);
  void WriteBlockName(TBlock* block);
  void RebuildTree();
  void ClearDebugNodes();
  void Detach();
  std::vector<const void*> Structure() const;
  // Runs an edit with the running flag lowered, then follows its consequences.
  bool Edited(bool modified, const std::vector<const void*>& before);
  void Changed();

  TExperiment* Pexperiment;
  TDebugSessionView* FView;
  bool FOpen = false;

  TScript* Prunscript = nullptr;
  TBlock* Prunblock = nullptr;
  bool FRunActive = false;
  bool FStartDown = false, FStepDown = false, FPauseDown = false, FStopDown = true;
  bool FExecuting = false;
  bool FStopPending = false;
  std::thread FStepThread;
  int FInterval = 1;

  TTreeNodes FTree;
  std::unordered_map<const TTreeNode*, TExperimentObject*> FObjects;
  std::set<const TExperimentObject*> FStops;
  const TExperimentObject* FLastObject = nullptr;

  std::vector<TData*> Ptracelist;
  std::vector<std::string> FTraceLines;
  std::vector<TDebugFormat> FOutput;
};

} // namespace vork
