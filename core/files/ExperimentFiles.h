#pragma once
// The main window's file procedures, without the window: New, Open, Save and Save As of
// experiments, Save Block and Open Block, the reopen list and the save prompt. The owner of
// the current experiment is this object; the window (or the headless runner) asks it.

#include "files/ReopenList.h"

#include <functional>
#include <memory>
#include <string>

namespace vork {

class TBlock;
class TExperiment;
class TExperimentHost;
class TReadFile;

inline constexpr const char* kExperimentMagic = "VORK Experiment";
inline constexpr const char* kBlockMagic = "VORK Block";

class TExperimentFiles {
public:
  explicit TExperimentFiles(TExperimentHost& host);
  TExperimentFiles(const TExperimentFiles&) = delete;
  TExperimentFiles& operator=(const TExperimentFiles&) = delete;
  ~TExperimentFiles();

  TExperiment& Experiment() const { return *FExperiment; }
  TExperimentHost& Host() const { return *FHost; }
  TReopenList& ReopenList() { return FReopen; }
  // Told whenever the experiment object is replaced (New, Open, a failed read).
  std::function<void(TExperiment&)> ExperimentReplaced;

  // File > New > Experiment: offers to save changes and to clear the devices.
  void NewExperiment();
  // Save: refused while a run is in progress; Save As when the experiment has no file.
  bool Save();
  // Save As: asks for the file name (cancel ends).
  bool SaveAs();
  // Writes the experiment file. A failure shows "Error writing to file:" + reason and
  // leaves the previous file as it was.
  bool SaveExperimentFile(const std::string& path);
  // Open: refused while a run is in progress; asks for the file, then reads it.
  bool Open();
  // Replaces the experiment with the file's. On failure shows the reason and leaves a new
  // empty experiment.
  bool ReadExperimentFile(const std::string& path);
  // The same from a reader already open (bytes in memory for tests and fuzzing).
  bool ReadExperimentFrom(TReadFile& reader);
  // Save Block (path: the block's file when it exists) and Save Block As (path empty).
  bool SaveBlockFile(TBlock* block, const std::string& path);
  // Adds the block of a block file, its box at (x, y); null on failure (the experiment is
  // then unchanged).
  TBlock* ReadBlockFile(const std::string& path, int x, int y);
  TBlock* ReadBlockFrom(TReadFile& reader, int x, int y);
  // Open Block: asks for the file; the box goes to (0, 0).
  TBlock* OpenBlock();
  // Offers to save a modified experiment.
  // Asks to save a changed experiment. False when the user wanted it saved and it was not
  // (Save As cancelled or the write failed): whatever was about to replace it must not.
  bool ConfirmSaveChanges();
  // Chooses a reopen entry.
  bool Reopen(std::size_t index);

private:
  // Destroys the experiment and puts a new empty one in its place.
  void ReplaceExperiment();

  TExperimentHost* FHost;
  std::unique_ptr<TExperiment> FExperiment;
  TReopenList FReopen;
};

} // namespace vork
