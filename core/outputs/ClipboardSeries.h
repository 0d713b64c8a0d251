#pragma once
// The series form of clipboard text that output windows put there and import again:
//   OutputType=4 (or 5)
//   NumberOfSeries=n
//   per series an X name, a tab, a Y name, tabs between series
//   rows of tab-separated X and Y cells, two per series.

#include <string>

namespace vork {

class TTransferData;
class TUserInterface;

// The most series the form may announce: what a table or graph can hold.
inline constexpr int kMaxClipboardSeries = 25;

// True when text is in the series form and its rows were read into data (series named by
// the third line). False when it is not that form (the caller treats it as a text file
// then) or a cell is not a number (said through ui when given).
bool ReadClipboardSeries(const std::string& text, TTransferData& data, TUserInterface* ui = nullptr);

} // namespace vork
