/*
 * Reads the clipboard's series form back into transfer data. The text is split into lines with any
 * CR dropped. The first two lines must be "OutputType=4" or "=5" and "NumberOfSeries=n" with n
 * from 0 to kMaxClipboardSeries. The third line gives the tab-separated X and Y names, and every
 * later line is handed to FromText as a tab-separated row. Only after FromText succeeds are the
 * new series named, from the third line.
 */
#include "outputs/ClipboardSeries.h"

#include "transfer/TransferData.h"

#include <charconv>
#include <vector>

namespace vork {

namespace {

// A final "\n" adds no empty last line, but an empty line in the middle is kept, so later lines
// keep their positions.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// "key=<integer>" with nothing after the number; false otherwise.
bool KeyValue(const std::string& line, const std::string& key, int& value) {
  // std::from_chars accepts no leading space or "+", so "key= 5" or "key=+5" is refused, and so is
  // "key=" with no digits.
  if (line.compare(0, key.size(), key) != 0) return false;
  const char* begin = line.data() + key.size();
  const char* end = line.data() + line.size();
  const auto [at, error] = std::from_chars(begin, end, value);
  return error == std::errc() && at == end;
}

// A trailing tab gives a final empty cell: "a\tb\t" gives "a", "b", "".
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return cells;
    start = tab + 1;
  }
}

} // namespace

bool ReadClipboardSeries(const std::string& text, TTransferData& data, TUserInterface* ui) {
  const std::vector<std::string> lines = SplitLines(text);
  int kind = 0;
  int count = -1;
  if (lines.size() < 3 || !KeyValue(lines[0], "OutputType=", kind) || (kind != 4 && kind != 5) ||
      !KeyValue(lines[1], "NumberOfSeries=", count) || count < 0 || count > kMaxClipboardSeries)
    return false;
  // Each series names its X and Y; the last Y name may end the line without a tab.
  const std::vector<std::string> names = SplitTabs(lines[2]);
  // Extra names beyond 2 * count are ignored. With count 2 and the third line "t\tv\tt2\tv2", the
  // names are 4.
  if (static_cast<int>(names.size()) < 2 * count) return false;
  if (count == 0) return true;
  const std::vector<std::string> rows(lines.begin() + 3, lines.end());
  // Taken before FromText, so it indexes the first series this call adds even when data already
  // holds series.
  const std::int32_t first = data.GetTSCount();
  if (!data.FromText(count, rows, "\t", ui)) return false;
  for (int k = 0; k < count; ++k) {
    TTransferSeries* series = data.GetSeries(first + k);
    series->XName = names[static_cast<std::size_t>(2 * k)];
    series->YName = names[static_cast<std::size_t>(2 * k + 1)];
    series->SeriesName = series->YName;
  }
  return true;
}

} // namespace vork
