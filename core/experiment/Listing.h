#pragma once
// A listing as rich text: lines, some of them bold (and underlined) headings. The report
// window renders it, the headless runner prints it plain.

#include <string>
#include <utility>
#include <vector>

namespace vork {

struct TListingLine {
  std::string Text;
  bool Bold = false;
  bool Underline = false;
};

class TListing {
public:
  void AddLine(std::string text) { FLines.push_back({std::move(text), false, false}); }
  void AddHeading(std::string text, bool underline = false) { FLines.push_back({std::move(text), true, underline}); }
  // Room for about count more lines, so that a long listing is not moved as it grows.
  void Reserve(std::size_t count) { FLines.reserve(FLines.size() + count); }
  const std::vector<TListingLine>& Lines() const { return FLines; }
  // Every line followed by a line break.
  std::string PlainText() const;
  // The same as a rich-text (RTF) document for word processors: the text is Windows-1252,
  // so bytes from 0x80 on go as \'hh escapes; "\", "{" and "}" are escaped, tabs are \tab.
  std::string Rtf() const;

private:
  std::vector<TListingLine> FLines;
};

} // namespace vork
