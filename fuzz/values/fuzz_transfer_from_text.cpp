// The clipboard text reader of the tabular exchange form: any bytes, any line split and a
// few delimiters; the result prints back as text.

#include "transfer/TransferData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1)
    return 0;
  static const char* const kDelimiters[] = {"\t", ",", " ", "; "};
  const std::string delimiter = kDelimiters[data[0] & 3];
  const std::int32_t numdatasets = 1 + ((data[0] >> 2) & 7);
  std::vector<std::string> lines(1);
  for (std::size_t i = 1; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  vork::TTransferData transfer;
  (void)transfer.FromText(numdatasets, lines, delimiter, nullptr);
  for (const char* picture : {"", "0.000", "0.00E-0"})
    (void)transfer.ToText(picture, delimiter);
  for (std::int32_t s = 0; s < transfer.GetTSCount(); ++s)
    transfer.GetSeries(s)->Truncate(static_cast<std::int32_t>(size % 7));
  return 0;
}
