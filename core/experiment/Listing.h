#pragma once
// A listing as rich text: lines, some of them bold (and underlined) headings. The report
// window renders it, the headless runner prints it plain.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vork {

struct TListingLine {
  std::string_view Text; // held by the listing, valid while it lives
  bool Bold = false;
  bool Underline = false;
};

class TListing {
public:
  TListing() = default;
  // Moving keeps the lines' text where it is; a copy would have to re-point every line.
  TListing(TListing&& other) noexcept { *this = std::move(other); }
  TListing& operator=(TListing&& other) noexcept {
    if (this == &other) return *this;
    FBlocks = std::move(other.FBlocks);
    FFree = std::exchange(other.FFree, nullptr);
    FLeft = std::exchange(other.FLeft, 0);
    FLines = std::move(other.FLines);
    other.FBlocks.clear();
    other.FLines.clear();
    return *this;
  }
  TListing(const TListing&) = delete;
  TListing& operator=(const TListing&) = delete;

  void AddLine(std::string_view text) { FLines.push_back({Store(text), false, false}); }
  void AddHeading(std::string_view text, bool underline = false) { FLines.push_back({Store(text), true, underline}); }
  // Room for about count more lines, so that a long listing is not moved as it grows.
  void Reserve(std::size_t count) { FLines.reserve(FLines.size() + count); }
  const std::vector<TListingLine>& Lines() const { return FLines; }
  // Every line followed by a line break.
  std::string PlainText() const;
  // The same as a rich-text (RTF) document for word processors: the text is Windows-1252,
  // so bytes from 0x80 on go as \'hh escapes; "\", "{" and "}" are escaped, tabs are \tab.
  std::string Rtf() const;

private:
  // The text of the lines, one after another in a few large blocks that never move: a listing
  // of a large experiment has a hundred thousand lines, and a heap block each would scatter
  // them over the heap's free lists, to be fetched from memory one by one when it is freed.
  std::string_view Store(std::string_view text);

  std::vector<std::unique_ptr<char[]>> FBlocks;
  char* FFree = nullptr; // the unused end of the last block
  std::size_t FLeft = 0;
  std::vector<TListingLine> FLines;
};

} // namespace vork
