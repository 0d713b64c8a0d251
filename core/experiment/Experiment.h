#pragma once
// The experiment: the document the user edits and runs. It owns its blocks (through the
// experiment view), the attribute lists (through the attribute view) and its block diagram.

#include "diagram/DrawParts.h"
#include "experiment/ExperimentHost.h"
#include "tree/TreeNode.h"

#include <memory>
#include <string>
#include <vector>

namespace vork {

class TBlock;
class TBlankScript;
class TExperimentThread;
class TExpAttList;
class TExpAttribute;
class TListing;
class TData;
class TDataSingleList;
class TDataArrayList;
class TExpObjClipboard;
class TReadFile;
class TWriteFile;

class TExperiment {
public:
  explicit TExperiment(TExperimentHost& owner);
  TExperiment(const TExperiment&) = delete;
  TExperiment& operator=(const TExperiment&) = delete;
  ~TExperiment();

  std::string ExperimentFileName;
  std::string ExperimentName = "Experiment 1";
  bool Running = false;
  bool Destroying = false;
  // While a file is read: a reference that binds leaves its command's text alone, and every
  // command gets its text once when all references are bound.
  bool DeferCommandTexts = false;
  TBlankScript* Pblankscript = nullptr;

  TTreeNodes& ExperimentView() { return FExperimentView; }
  TTreeNodes& AttributeView() { return FAttributeView; }
  TDrawParts& Diagram() { return FDiagram; }
  TExperimentHost& Owner() const { return *Powner; }
  // The command clipboard, made on first request; it goes first when the experiment goes.
  TExpObjClipboard& Clipboard();

  TExpAttList* OutputList = nullptr;
  TDataSingleList* DataSingleList = nullptr;
  TDataArrayList* DataArrayList = nullptr;
  TExpAttList* Psingleexpfilelist = nullptr;
  TExpAttList* Pmultiexpfilelist = nullptr;

  // The run in progress, for commands that wait and must notice Stop; null otherwise.
  TExperimentThread* RunThread = nullptr;
  bool StopRequested() const;
  // Sleeps up to milliseconds; returns early (true) when Stop was requested.
  bool SleepUnlessStopped(long milliseconds) const;

  TBlock* AddBlock(TDrawBlock* box);
  // Removes the blank line, lets every command link itself and finds the start block. A
  // refusal (false) has shown its reason, also when a command threw while it prepared.
  bool PrepareRun(TExperimentThread& thread);
  // The same without a worker (the debugger): the start block in start.
  bool PrepareRunFrom(TBlock*& start);
  void EndRun();
  void AfterRun();
  void SelectBlock(TTreeNode* node);
  TTreeNode* MoveBlankBefore(TTreeNode* node);
  TBlock* NextStartCandidate(TBlock* block);
  // Clears list and fills it with the single, then the array variables that belong to
  // object (a block); any other object has none.
  void CollectVariables(TObject* object, std::vector<TData*>& list);
  // Clears list and fills it with every single, then every array variable.
  void AllVariables(std::vector<TData*>& list);
  // After ReadExperiment and the device section: every command of every block takes its
  // text and checks itself (EReadError for the first complaint), then forgets its read id
  // (the devices, the last to refer to commands by them, are read).
  void FinishRead();
  void ListExperiment(TListing& listing, bool commands, bool outputs, bool singles, bool arrays,
                      bool singleFiles, bool multiFiles);
  bool HasBlocks() const { return FExperimentView.TopCount() > 0; }
  TBlock* SelectedBlock() const;
  std::vector<TBlock*> Blocks() const;
  void SetExperimentName(const std::string& text);
  std::string Caption() const { return "VORK Current Experiment: " + ExperimentName; }
  // A block is going away: the variables that belong to it go with it.
  void BlockDestroyed(TBlock& block);
  // Removes the blank line (before a run and before writing a file).
  void RemoveBlank();

  // The experiment section of the experiment file, under the name the file gives it (the
  // file name without folder, cut at ".exp"). The blank line is out while the blocks are
  // written. The experiment itself changes nothing until Saved.
  void WriteExperiment(TWriteFile& writer);
  // The file is written: the experiment takes its name and path and is no longer modified.
  void Saved(const std::string& path);
  // Reads the section; each block takes its box from `boxes` (the diagram section's boxes
  // still without a block). Any failure raises EReadError "Error reading experiment".
  void ReadExperiment(TReadFile& reader, std::vector<TDrawBlock*>& boxes);
  // The block part of a block file: the block record and the sections restricted to it.
  void WriteBlockFile(TWriteFile& writer, TBlock& block);
  // Reads a block file's block for `box` (its record already read); on failure the new
  // block is destroyed (with the box) and the error passed on.
  TBlock* ReadBlockFile(TReadFile& reader, TDrawBlock* box);
  // Forgets the object ids read from a file, once every reference has been bound.
  void ResetReadIds();

private:
  bool FindStartBlock(TBlock*& start);
  // The data-file lists get ready for a run; they report their own reasons for refusing.
  bool FilesReadyForRun();
  bool PrepareBlockForRun(TBlock& block);

  TExperimentHost* Powner;
  std::unique_ptr<TExpObjClipboard> FClipboard;
  TTreeNodes FExperimentView;
  TTreeNodes FAttributeView;
  TDrawParts FDiagram;
};

} // namespace vork
