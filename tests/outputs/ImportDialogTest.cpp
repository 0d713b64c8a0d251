// The text import dialog's four pages without widgets, and the big-number log file dialog's
// checks of the file name.

#include "ScriptedUI.h"
#include "dialogs/ImportPresenter.h"
#include "dialogs/LogToFilePresenter.h"
#include "transfer/TransferData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace vork {
namespace {

using TKind = TImportPresenter::TKind;
using TMethod = TImportPresenter::TMethod;
using TDelimiter = TImportPresenter::TDelimiter;

struct TSetView {
  std::string Name;
  std::vector<float> X, Y;
  bool operator==(const TSetView&) const = default;
};

std::vector<TSetView> SetsOf(const TImportPresenter& p) {
  std::vector<TSetView> sets;
  for (const auto& s : p.Sets) {
    TSetView v{s->SeriesName, {}, {}};
    for (std::int32_t i = 0; i < s->GetCount(); ++i) {
      v.X.push_back(s->GetX(i));
      v.Y.push_back(s->GetY(i));
    }
    sets.push_back(v);
  }
  return sets;
}

TEST(ImportDialogTest, RowRangeOfPageOne) {
  struct TCase {
    std::int32_t Start, End;
    std::vector<std::string> Taken;
  };
  const TCase cases[] = {
      {0, 0, {"a", "b", "c", "d", "e"}}, // All
      {2, 4, {"b", "c"}},                 // line 4 itself is not taken
      {2, 0, {"b", "c", "d", "e"}},       // End
      {2, 3, {"b"}},
      {5, 0, {"e"}},
      {4, 5, {"d"}},
  };
  test::TScriptedUI ui;
  TImportPresenter p(ui);
  for (const TCase& c : cases) {
    p.SetSource({"a", "b", "c", "d", "e"});
    EXPECT_FALSE(p.EndRowEnabled());
    p.SetStartRow(c.Start);
    p.EndRow = c.End;
    p.NextClicked();
    EXPECT_EQ(p.Page, 2);
    EXPECT_EQ(p.Pimportselected, c.Taken) << c.Start << " " << c.End;
  }
}

TEST(ImportDialogTest, DelimitedColumns) {
  struct TCase {
    std::vector<std::string> Lines;
    TDelimiter Delimiter;
    std::string Other;
    std::vector<std::vector<std::string>> Columns;
  };
  const TCase cases[] = {
      {{"1,10", "2,20", "3,30"}, TDelimiter::Comma, "", {{"1", "2", "3"}, {"10", "20", "30"}}},
      {{"1::2"}, TDelimiter::Other, "::", {{"1"}, {"2"}}},
      {{"1\t2\t3", "4"}, TDelimiter::Tab, "", {{"1", "4"}, {"2", ""}, {"3", ""}}},
      {{"a,,b"}, TDelimiter::Comma, "", {{"a"}, {""}, {"b"}}},
  };
  test::TScriptedUI ui;
  TImportPresenter p(ui);
  for (const TCase& c : cases) {
    p.SetSource(c.Lines);
    p.NextClicked();
    p.Delimiter = c.Delimiter;
    p.OtherDelimiter = c.Other;
    EXPECT_TRUE(p.DelimitClicked());
    EXPECT_EQ(p.Plistofstrings, c.Columns) << c.Lines[0];
  }
  // Without Delimit the whole lines are one column; Other with nothing typed is refused.
  p.SetSource({"1,2"});
  p.NextClicked();
  EXPECT_EQ(p.Plistofstrings, (std::vector<std::vector<std::string>>{{"1,2"}}));
  p.Delimiter = TDelimiter::Other;
  EXPECT_TRUE(p.OtherShown());
  EXPECT_FALSE(p.DelimitClicked());
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"need delimiter"});
}

TEST(ImportDialogTest, FixedWidthBreaks) {
  test::TScriptedUI ui;
  TImportPresenter p(ui);
  p.SetSource({"  1234567890AB  ", "12"});
  p.Kind = TKind::Fixed;
  p.NextClicked();
  ASSERT_EQ(p.Page, 3);
  p.Pcharwidth = 7;
  EXPECT_EQ(p.TrimmedLines()[0], "1234567890AB");
  // Presses inside a character snap to its left boundary; breaks at 8 then 4.
  EXPECT_EQ(p.PlaceBreak(8 * 7 + 3), 56);
  EXPECT_EQ(p.PlaceBreak(4 * 7 + 6), 28);
  EXPECT_EQ(p.PlaceBreak(28), 28);
  EXPECT_EQ(p.Plinelist.size(), 2u);
  // A break dragged and dropped, then one removed and put back by a double-click and press.
  p.PlaceBreak(70);
  p.MoveBreak(70, 77);
  EXPECT_EQ(p.Plinelist.back(), 77);
  p.MoveBreak(77, 57); // onto the break at 56: the two become one
  EXPECT_EQ(p.Plinelist.size(), 2u);
  EXPECT_TRUE(p.RemoveBreakAt(29));
  EXPECT_FALSE(p.RemoveBreakAt(40));
  p.PlaceBreak(28);
  p.NextClicked();
  EXPECT_EQ(p.Page, 4);
  EXPECT_EQ(p.Plistofstrings, (std::vector<std::vector<std::string>>{{"1234", "12"}, {"5678", ""}, {"90AB", ""}}));
  p.PreviousClicked();
  EXPECT_EQ(p.Page, 3);
  p.PreviousClicked();
  EXPECT_EQ(p.Page, 1);
}

TEST(ImportDialogTest, DataSetsOfPageFour) {
  test::TScriptedUI ui;
  TImportPresenter p(ui);
  // Two columns: XY Pairs is chosen on arrival and makes its set.
  p.SetSource({"1,10", "2,20", "3,30"});
  p.NextClicked();
  p.DelimitClicked();
  p.NextClicked();
  EXPECT_TRUE(p.OkShown());
  EXPECT_EQ(p.Method, TMethod::XYPairs);
  EXPECT_EQ(SetsOf(p), (std::vector<TSetView>{{"Import Column 1 vs Column 2", {1, 2, 3}, {10, 20, 30}}}));

  // Three columns: pairs are not offered, column 1 is x.
  p.SetSource({"0,1,2", "5,6,7"});
  p.NextClicked();
  p.DelimitClicked();
  p.NextClicked();
  EXPECT_FALSE(p.PairsEnabled());
  EXPECT_EQ(p.Method, TMethod::ColumnOneIsX);
  EXPECT_EQ(SetsOf(p), (std::vector<TSetView>{{"Import Column 1 vs2", {0, 5}, {1, 6}},
                                              {"Import Column 1 vs3", {0, 5}, {2, 7}}}));
  // Individually appends without emptying the list.
  p.ChooseMethod(TMethod::Individually);
  EXPECT_EQ(p.XColumn, 1);
  EXPECT_EQ(p.YColumn, 2);
  p.XColumn = 3;
  p.YColumn = 1;
  p.AddClicked();
  EXPECT_EQ(p.Sets.back()->SeriesName, "Import  Column 3vs Column 1");
  EXPECT_EQ(p.Sets.size(), 3u);
  p.Remove(0);
  EXPECT_EQ(p.Sets.front()->SeriesName, "Import Column 1 vs3");
  ASSERT_TRUE(p.OkClicked());
  ASSERT_EQ(p.ATransferData->GetTSCount(), 2);
  EXPECT_EQ(p.ATransferData->GetSeries(1)->GetX(1), 7.0f);
  EXPECT_TRUE(p.Sets.empty());
}

TEST(ImportDialogTest, CounterColumnAndConversionErrors) {
  test::TScriptedUI ui;
  TImportPresenter p(ui);
  p.SetSource({"a,1", "b,2", "c,3", "d,4", "e,5"});
  p.NextClicked();
  p.DelimitClicked();
  p.NextClicked();
  // The pairs hold letters: the adding stops with the conversion's message.
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_NE(ui.Texts()[0].find("Transfer Aborted"), std::string::npos);
  EXPECT_TRUE(p.Sets.empty());
  p.ChooseMethod(TMethod::Individually);
  p.XColumn = 0; // Counter
  p.YColumn = 2;
  p.AddClicked();
  EXPECT_EQ(SetsOf(p), (std::vector<TSetView>{{"Import Counter vs Column 2", {0, 1, 2, 3, 4}, {1, 2, 3, 4, 5}}}));
  p.Clear();
  ui.Clear();
  EXPECT_FALSE(p.OkClicked());
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Nothing to import.  Please select columns to import or press Cancel"});

  // One column: X is the counter and cannot be changed.
  p.SetSource({"4", "5"});
  p.NextClicked();
  p.NextClicked();
  p.ChooseMethod(TMethod::Individually);
  EXPECT_EQ(p.XColumn, 0);
  EXPECT_FALSE(p.XColumnEnabled);
  EXPECT_EQ(p.YColumn, 1);
  // A new showing starts on page 1 with nothing chosen.
  p.SetSource({"x"});
  EXPECT_EQ(p.Page, 1);
  EXPECT_FALSE(p.OkShown());
  EXPECT_TRUE(p.Sets.empty());
}

TEST(ImportDialogTest, ClipboardTextSplitsIntoLines) {
  EXPECT_EQ(TImportPresenter::SplitLines("1,2\r\n3,4\n5,6\r7\r\n"),
            (std::vector<std::string>{"1,2", "3,4", "5,6", "7"}));
  EXPECT_EQ(TImportPresenter::SplitLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
}

TEST(LogToFileDialogTest, FileNameChecks) {
  namespace fs = std::filesystem;
  const std::string dir = fs::temp_directory_path().string();
  struct TCase {
    std::string Name, Message;
  };
  const TCase cases[] = {
      {"  ", "You must enter a filename."},
      {"/nosuchdir/log.txt", "The directory /nosuchdir/ does not exist"},
      {"log.txt", "The directory  does not exist"},
      {dir + "/", "You must include a filename with the path."},
      {dir + "/log.txt", ""},
  };
  for (const TCase& c : cases) {
    test::TScriptedUI ui;
    TLogToFilePresenter p(ui);
    p.FileNameEdit = c.Name;
    EXPECT_EQ(p.OkClicked(), c.Message.empty()) << c.Name;
    EXPECT_EQ(ui.Texts(), c.Message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Message});
  }
}

} // namespace
} // namespace vork
