/*
 * Keeps the reopen menu captions, newest first, each "&" plus its position, a blank and the path.
 * Every change renumbers all captions, and the path is always recovered as the text after the
 * first blank.
 */
#include "files/ReopenList.h"

#include <algorithm>
#include <filesystem>

namespace vork {

namespace {
// A caption with no blank gives an empty path; later blanks stay part of the path, so "&2 /data/x
// y.vke" gives "/data/x y.vke".
std::string PathOfCaption(const std::string& caption) {
  const std::size_t blank = caption.find(' ');
  return blank == std::string::npos ? std::string() : caption.substr(blank + 1);
}
} // namespace

std::string TReopenList::PathOf(std::size_t index) const {
  return index < FCaptions.size() ? PathOfCaption(FCaptions[index]) : std::string();
}

void TReopenList::Add(const std::string& path) {
  // The path is compared whole: a path that is only part of a listed one is still added.
  const bool listed = std::any_of(FCaptions.begin(), FCaptions.end(),
                                  [&](const std::string& c) { return PathOfCaption(c) == path; });
  // The new caption is inserted with 0 and fixed up by Renumber.
  if (!listed) FCaptions.insert(FCaptions.begin(), "&0 " + path);
  Renumber();
}

void TReopenList::Remove(std::size_t index) {
  if (index >= FCaptions.size()) return;
  FCaptions.erase(FCaptions.begin() + static_cast<std::ptrdiff_t>(index));
  Renumber();
}

void TReopenList::RemovePath(const std::string& path) {
  for (std::size_t i = 0; i < FCaptions.size(); ++i)
    if (PathOfCaption(FCaptions[i]) == path) {
      Remove(i);
      return;
    }
}

void TReopenList::Load(const std::vector<std::string>& captions) {
  FCaptions.clear();
  for (const std::string& c : captions) {
    const std::string path = PathOfCaption(c);
    std::error_code ec;
    // Drops empty captions, captions without a blank and those whose file is missing; a filesystem
    // error counts as missing.
    if (!c.empty() && !path.empty() && std::filesystem::exists(path, ec)) FCaptions.push_back(c);
  }
  Renumber();
}

void TReopenList::Renumber() {
  for (std::size_t i = 0; i < FCaptions.size(); ++i)
    FCaptions[i] = "&" + std::to_string(i) + " " + PathOfCaption(FCaptions[i]);
}

} // namespace vork
