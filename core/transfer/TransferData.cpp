/*
 * Holds named series of single-precision X/Y points and converts them to and from delimited text.
 * A TTransferSeries allocates its point arrays only on the first SetPoint and can be shortened or
 * lengthened once by Truncate, after which it is closed. TTransferData owns its series through
 * unique_ptrs, setting each series' Powner on Add and clearing it on Release. ToText writes a
 * header row and one row per point up to the longest series. FromText appends new series and fills
 * them cell by cell, ending a series with Truncate at its first empty X cell.
 */
#include "transfer/TransferData.h"

#include "base/Assert.h"
#include "base/UserInterface.h"
#include "values/NumberText.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string_view>

namespace vork {

std::string NotAFloatMessage(const std::string& text) {
  return "'" + text + "' is not a valid floating point value";
}

// ---------------------------------------------------------------------------------------
// TTransferSeries

TTransferSeries::TTransferSeries(std::string name, std::int32_t count)
    : TTransferSeries(nullptr, std::move(name), count) {}

TTransferSeries::TTransferSeries(TTransferData* owner, std::string name, std::int32_t count)
    : SeriesName(std::move(name)), ACount(count), Powner(owner) {
  VORK_ASSERT(count >= 0);
}

void TTransferSeries::SetPoint(std::int32_t index, float x, float y) {
  // An out-of-range index is dropped silently, with no error.
  if (index < 0 || index >= ACount)
    return;
  if (PXData == nullptr) {
    // make_unique of an array value-initialises it, so unset points read 0; both arrays are made
    // together, so PYData is non-null exactly when PXData is.
    PXData = std::make_unique<float[]>(static_cast<std::size_t>(ACount)); // zeroed
    PYData = std::make_unique<float[]>(static_cast<std::size_t>(ACount));
  }
  PXData[static_cast<std::size_t>(index)] = x;
  PYData[static_cast<std::size_t>(index)] = y;
}

bool TTransferSeries::LoadFromStrings(const std::vector<std::string>& xstrings,
                                      const std::vector<std::string>& ystrings,
                                      TUserInterface* ui) {
  // The callers pass lists of the series' length; shorter lists are read as far as they go.
  const std::size_t count = std::min({static_cast<std::size_t>(ACount), xstrings.size(),
                                      ystrings.size()});
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view xtext = TrimBlanks(xstrings[i]);
    const std::string_view ytext = TrimBlanks(ystrings[i]);
    // A pair with a blank X or Y is skipped, and that point keeps 0.
    if (xtext.empty() || ytext.empty())
      continue;
    const auto x = TextToSingle(xtext);
    // Y is parsed only after X succeeds, so the message names the first bad text, X before Y.
    const auto y = x ? TextToSingle(ytext) : std::nullopt;
    if (!x || !y) {
      if (ui != nullptr)
        ui->Message(NotAFloatMessage(std::string(x ? ytext : xtext)) + " Transfer Aborted");
      return false;
    }
    SetPoint(static_cast<std::int32_t>(i), *x, *y);
  }
  return true;
}

void TTransferSeries::Truncate(std::int32_t count) {
  // A series is closed after its first Truncate, even when the count stays the same, so in
  // FromText the first empty X cell of a series decides its length and later ones change nothing.
  if (Closed)
    return;
  // Truncate(0), from an empty first line, closes the series but keeps its full count.
  if (count > 0 && count != ACount) {
    if (PXData != nullptr) {
      auto xdata = std::make_unique<float[]>(static_cast<std::size_t>(count));
      auto ydata = std::make_unique<float[]>(static_cast<std::size_t>(count));
      // When the count grows, only the old points are copied and the new tail stays 0.
      const auto keep = static_cast<std::size_t>(std::min(count, ACount));
      std::copy_n(PXData.get(), keep, xdata.get());
      std::copy_n(PYData.get(), keep, ydata.get());
      PXData = std::move(xdata);
      PYData = std::move(ydata);
    }
    // Without arrays only the count changes; they are made at the new size on a later SetPoint.
    ACount = count;
  }
  Closed = true;
}

float TTransferSeries::GetX(std::int32_t index) const {
  if (index < 0 || index >= ACount || PXData == nullptr)
    return 0.0f;
  return PXData[static_cast<std::size_t>(index)];
}

float TTransferSeries::GetY(std::int32_t index) const {
  if (index < 0 || index >= ACount || PYData == nullptr)
    return 0.0f;
  return PYData[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------------------
// TTransferData

TTransferSeries* TTransferData::Add(std::unique_ptr<TTransferSeries> series) {
  if (series == nullptr)
    return nullptr;
  series->Powner = this;
  PSeries.push_back(std::move(series));
  return PSeries.back().get();
}

TTransferSeries* TTransferData::AddSeries(std::string name, std::int32_t count) {
  return Add(std::make_unique<TTransferSeries>(this, std::move(name), count));
}

std::unique_ptr<TTransferSeries> TTransferData::Release(TTransferSeries* series) {
  // Linear search by pointer identity.
  const auto found = std::find_if(PSeries.begin(), PSeries.end(),
                                  [series](const auto& listed) { return listed.get() == series; });
  if (found == PSeries.end())
    return nullptr;
  std::unique_ptr<TTransferSeries> released = std::move(*found);
  PSeries.erase(found);
  released->Powner = nullptr;
  return released;
}

TTransferSeries* TTransferData::GetSeries(std::int32_t index) const {
  if (index < 0 || index >= GetTSCount())
    return nullptr;
  return PSeries[static_cast<std::size_t>(index)].get();
}

std::string TTransferData::PictureFor(TNotationType notation, std::int32_t decimals) {
  // Decimals are clamped to 0..17: ntFIXED with 2 gives "0.00", ntSCIENTIFIC with 3 gives
  // "0.000E-0", and a negative value gives "0.".
  const std::string zeros(static_cast<std::size_t>(std::clamp<std::int32_t>(decimals, 0, 17)), '0');
  switch (notation) {
  case ntSTANDARD:
    return std::string();
  case ntFIXED:
    return "0." + zeros;
  case ntSCIENTIFIC:
    return "0." + zeros + "E-0";
  }
  VORK_ASSERT(!"unknown notation");
  return std::string();
}

std::string TTransferData::ToText(const std::string& format, const std::string& delimiter) const {
  // The row count is the largest point count; when every series has count 0, no header is written
  // either.
  std::int32_t rows = 0;
  for (const auto& series : PSeries)
    rows = std::max(rows, series->ACount);
  if (rows == 0)
    return std::string();
  std::string text;
  for (std::size_t c = 0; c < PSeries.size(); ++c) {
    if (c > 0)
      text += delimiter;
    text += PSeries[c]->XName;
    text += delimiter;
    text += PSeries[c]->YName;
  }
  text += "\r\n";
  for (std::int32_t j = 0; j < rows; ++j) {
    for (std::size_t c = 0; c < PSeries.size(); ++c) {
      const TTransferSeries& series = *PSeries[c];
      if (c > 0)
        text += delimiter;
      // Past its end a series adds one delimiter, which with the separating delimiter makes two
      // empty cells: with counts 2 and 1 and a tab, row 1 is "x\ty\t\t".
      if (j < series.ACount) {
        text += vork::FormatPicture(series.GetX(j), format);
        text += delimiter;
        text += vork::FormatPicture(series.GetY(j), format);
      } else {
        text += delimiter;
      }
    }
    text += "\r\n";
  }
  return text;
}

bool TTransferData::FromText(std::int32_t numdatasets, const std::vector<std::string>& lines,
                             const std::string& delimiter, TUserInterface* ui) {
  VORK_ASSERT(numdatasets > 0);
  VORK_ASSERT(!delimiter.empty());
  VORK_ASSERT(lines.size() <= static_cast<std::size_t>(INT32_MAX));
  const auto count = static_cast<std::int32_t>(lines.size());
  // Index of the first new series; series already in the list are not read or changed.
  const std::size_t first = PSeries.size();
  for (std::int32_t k = 1; k <= numdatasets; ++k)
    AddSeries("Set " + Int32ToText(k), count);

  for (std::int32_t p = 0; p < count; ++p) {
    // Cells are cut at the delimiter and then trimmed one by one. Trimming the rest of the
    // line instead would let a blank delimiter such as a tab swallow empty cells, so that a
    // shorter series would never end and later columns would slide into the wrong series.
    std::string_view rest = lines[static_cast<std::size_t>(p)];
    const auto hasCells = [&rest, &delimiter] {
      // A line that is only delimiters, such as "\t\t", still has cells, which keeps empty cells
      // from being lost.
      return !TrimBlanks(rest).empty() || rest.find(delimiter) != std::string_view::npos;
    };
    // A line without a single cell (empty, or blanks only such as the "\r" a CRLF file
    // leaves) ends the first series there, as an empty X cell would.
    if (!hasCells()) {
      // Only the first series ends here: a blank line at p = 3 leaves "Set 1" three points long.
      PSeries[first]->Truncate(p);
      continue;
    }
    // Once the line runs out, the remaining series get no point at this row and are not truncated,
    // so their point stays 0.
    for (std::int32_t c = 0; c < numdatasets && hasCells(); ++c) {
      std::string_view xcell;
      const auto xend = rest.find(delimiter);
      // With no delimiter left, X stays empty and the remaining text becomes Y, so a lone value
      // such as "5" ends that series.
      if (xend != std::string_view::npos) {
        xcell = TrimBlanks(rest.substr(0, xend));
        rest.remove_prefix(xend + delimiter.size());
      }
      std::string_view ycell;
      const auto yend = rest.find(delimiter);
      if (yend != std::string_view::npos) {
        ycell = TrimBlanks(rest.substr(0, yend));
        rest.remove_prefix(yend + delimiter.size());
      } else {
        ycell = TrimBlanks(rest);
        rest = std::string_view();
      }
      TTransferSeries& series = *PSeries[first + static_cast<std::size_t>(c)];
      if (xcell.empty()) {
        series.Truncate(p);
        // The cells have already been consumed, so the next series reads the following pair.
        continue;
      }
      const auto x = TextToSingle(xcell);
      const auto y = x ? TextToSingle(ycell) : std::nullopt;
      if (!x || !y) {
        if (ui != nullptr)
          ui->Message(NotAFloatMessage(std::string(x ? ycell : xcell)));
        // The series appended so far stay in the list, partly filled.
        return false;
      }
      series.SetPoint(p, *x, *y);
    }
  }
  return true;
}

} // namespace vork
