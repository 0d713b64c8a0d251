#pragma once
// The table window's own dialogs without their widgets: Table Labels (TTableLabelsForm),
// Print Table (TPrintTableForm) and the texts of Print Status (TPrintStatusForm).

#include <cstdint>
#include <string>
#include <vector>

namespace vork {

class TTableOutput;
class TUserInterface;

class TTableLabelsPresenter {
public:
  explicit TTableLabelsPresenter(TTableOutput& table);

  std::string Caption() const { return "Table Labels"; }
  int HelpContext() const { return 35; }

  std::string TableTitle;
  // The "Series" list: every data set's name. The series panel shows only when it has some.
  std::vector<std::string> SeriesNames;
  bool SeriesPanelVisible() const { return !SeriesNames.empty(); }
  std::int32_t Selected = -1;
  std::string SeriesName;
  bool ShowSeries = false;
  bool ShowX = false;
  bool ShowY = false;
  std::string XLabel;
  std::string YLabel;

  // Fills the series fields from the data set at index.
  void Select(std::int32_t index);
  // "Apply": writes the fields into the chosen data set; false after a message.
  bool Apply(TUserInterface& ui);
  // "OK": the title is required; the chosen data set is applied; the table takes the title
  // (the output is renamed when the window is live). False keeps the dialog open.
  bool Ok(TUserInterface& ui);

private:
  TTableOutput* FTable;
};

// One check item of the Print Table dialog: the X or the Y column of a data set.
struct TPrintColumnItem {
  std::int32_t DataSet = 0;
  bool IsX = true;
  std::string Text; // name + ": " + header
  bool Checked = false;
};

class TPrintTablePresenter {
public:
  explicit TPrintTablePresenter(TTableOutput& table) : FTable(&table) {}

  std::string Caption() const { return "Print Table"; }
  std::string Prompt() const { return "Check the columns you wish to print:"; }
  int HelpContext() const { return 64; }

  // Lists the columns of every data set with values, checked as they are shown. False
  // after "Nothing to print" (no data sets) or "No data to print" (none has values).
  bool Open(TUserInterface& ui);
  std::vector<TPrintColumnItem> Items;
  void CheckAll(bool checked);
  // Needs a checked item; the checks become the data sets' print flags.
  bool Ok(TUserInterface& ui);

  // The Print Status texts.
  static std::string StatusText(const std::string& title) { return "Printing " + title; }
  static std::string PageText(const std::string& title, std::int32_t page) {
    return title + ": printing page " + std::to_string(page);
  }

private:
  TTableOutput* FTable;
};

inline constexpr const char* kMsgNothingToPrint = "Nothing to print";
inline constexpr const char* kMsgNoDataToPrint = "No data to print";
inline constexpr const char* kMsgSelectColumns = "You must select some columns to print or press cancel.";

} // namespace vork
