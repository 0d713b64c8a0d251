#pragma once
// TDeadOutputList: the offline output windows of the main window, those taken offline from
// their output and those opened from output files. It owns them until they are deleted or
// the main window closes, and keeps the caption of each one's item in "Opened Outputs".

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TOutputForm;
class TExperimentHost;
class TUserInterface;

class TDeadOutputList {
public:
  // firstIndex: the number of fixed items "Opened Outputs" holds before the offline ones.
  explicit TDeadOutputList(TUserInterface& ui, int firstIndex = 0);
  TDeadOutputList(const TDeadOutputList&) = delete;
  TDeadOutputList& operator=(const TDeadOutputList&) = delete;
  ~TDeadOutputList();

  // Opens an output file as an offline window and shows it. A file that cannot be read
  // says "Error openning " + path (and why) and leaves no window; returns null then.
  TOutputForm* OpenOutputFile(const std::string& path);
  // Takes the window of a live output offline; refused while an experiment runs ("You
  // cannot take a form offline while running"). The output gets a copy of the window when
  // its kind makes one, else none until it next needs one. Returns the offline window.
  TOutputForm* TakeOffline(TOutputForm& live, TExperimentHost& host);
  // Adopts a window that belongs to no output; its caption ends in " Inactive".
  TOutputForm* Add(std::unique_ptr<TOutputForm> form);
  // Destroys the window and drops its item.
  void Delete(TOutputForm* form);
  // The window's title changed: its item is captioned with the bare title.
  void Rename(TOutputForm* form);
  void BringAllToFront();

  int Count() const { return static_cast<int>(FForms.size()); }
  TOutputForm* Form(int index) const;
  int IndexOf(const TOutputForm* form) const;
  // "&" + (position among all items + 1) + " " + title + "...", or the bare title after a
  // rename.
  const std::string& Caption(int index) const { return FCaptions.at(static_cast<std::size_t>(index)); }

  // Called after every change of the windows or their captions (the menu rebuilds).
  std::function<void()> Changed;

private:
  void Notify();

  TUserInterface* FUI;
  int FFirstIndex;
  std::vector<std::unique_ptr<TOutputForm>> FForms;
  std::vector<std::string> FCaptions;
};

inline constexpr const char* kMsgOfflineWhileRunning = "You cannot take a form offline while running";

} // namespace vork
