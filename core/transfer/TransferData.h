#pragma once
// The neutral exchange form of tabular data between output windows, the clipboard and the
// imports: a list of named series of (X, Y) points in single precision, with a delimited
// text form in both directions.

#include "values/ExpAttType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TTransferData;
class TUserInterface;

class TTransferSeries {
public:
  TTransferSeries(std::string name, std::int32_t count);
  // owner is only recorded; TTransferData::Add puts the series into its list.
  TTransferSeries(TTransferData* owner, std::string name, std::int32_t count);
  TTransferSeries(const TTransferSeries&) = delete;
  TTransferSeries& operator=(const TTransferSeries&) = delete;

  // An index outside 0 .. count-1 is ignored; the point arrays are made on the first call.
  void SetPoint(std::int32_t index, float x, float y);
  // For each index whose trimmed X and Y texts are both filled, the point takes them as
  // numbers. The first text that is not a number shows its message followed by
  // " Transfer Aborted" through ui (when given), keeps the points set so far and gives false.
  bool LoadFromStrings(const std::vector<std::string>& xstrings,
                       const std::vector<std::string>& ystrings, TUserInterface* ui);
  // Once per series: keeps the first points in a new count (when count is above 0 and
  // differs), then closes the series against further truncation.
  void Truncate(std::int32_t count);
  // The stored value; 0 for an index out of range and for points never set.
  float GetX(std::int32_t index) const;
  float GetY(std::int32_t index) const;

  std::int32_t GetCount() const { return ACount; }
  bool IsClosed() const { return Closed; }
  bool HasPoints() const { return PXData != nullptr; }
  TTransferData* GetOwner() const { return Powner; }

  std::string SeriesName;
  std::string XName;
  std::string YName;

private:
  friend class TTransferData;

  std::int32_t ACount = 0;
  std::unique_ptr<float[]> PXData;
  std::unique_ptr<float[]> PYData;
  bool Closed = false;
  TTransferData* Powner = nullptr; // the list that holds it, or the owner named at creation
};

class TTransferData {
public:
  TTransferData() = default;
  TTransferData(const TTransferData&) = delete;
  TTransferData& operator=(const TTransferData&) = delete;

  // Appends series and becomes its owner; null is ignored. Returns the series.
  TTransferSeries* Add(std::unique_ptr<TTransferSeries> series);
  // A new series of count points, appended.
  TTransferSeries* AddSeries(std::string name, std::int32_t count);
  // Takes series out of the list and hands it over; null when it is not listed here.
  std::unique_ptr<TTransferSeries> Release(TTransferSeries* series);
  std::int32_t GetTSCount() const { return static_cast<std::int32_t>(PSeries.size()); }
  // Null for an index out of range.
  TTransferSeries* GetSeries(std::int32_t index) const;

  // The header line of X and Y labels and one row per point, every line ended by CR LF;
  // a series shorter than the longest leaves two empty cells. Empty text when no series
  // has points. format is a numeric picture: "" general, "0.00" fixed, "0.00E-0" exponent.
  std::string ToText(const std::string& format, const std::string& delimiter) const;
  // Appends numdatasets series "Set 1", "Set 2", ... of lines.size() points and reads one
  // row per line: per series an X cell and a Y cell. An empty X cell ends that series
  // before the line (Truncate). The first text that is not a number shows its message
  // through ui (when given) and gives false; the series made so far stay.
  bool FromText(std::int32_t numdatasets, const std::vector<std::string>& lines,
                const std::string& delimiter, TUserInterface* ui);

  // The picture for ToText that matches a notation of the number format dialogs.
  static std::string PictureFor(TNotationType notation, std::int32_t decimals);

private:
  std::vector<std::unique_ptr<TTransferSeries>> PSeries;
};

// The message of a text that is not a number, as the conversions of the transfer report it.
std::string NotAFloatMessage(const std::string& text);

} // namespace vork
