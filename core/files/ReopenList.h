#pragma once
// The recent experiment files of the Reopen menu. Each entry is the caption of its menu
// item: "&" + position (0 for the newest) + " " + path.

#include <string>
#include <vector>

namespace vork {

class TReopenList {
public:
  // Puts a path not yet listed first; then renumbers every entry.
  void Add(const std::string& path);
  void Remove(std::size_t index);
  // Removes the entry of a path, if listed.
  void RemovePath(const std::string& path);
  // The path of an entry: the text after the first blank of its caption.
  std::string PathOf(std::size_t index) const;
  const std::vector<std::string>& Captions() const { return FCaptions; }
  std::size_t Count() const { return FCaptions.size(); }
  // The menu is enabled while it holds entries.
  bool Enabled() const { return !FCaptions.empty(); }
  // Entries stored by the settings; those whose file is missing are dropped.
  void Load(const std::vector<std::string>& captions);

private:
  void Renumber();
  std::vector<std::string> FCaptions;
};

} // namespace vork
