// The tabular exchange form: series, truncation, and the delimited text both ways.

#include "ScriptedUI.h"
#include "transfer/TransferData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vork {
namespace {

// The lines of a text, without their CR LF, the way the clipboard reader hands them over.
std::vector<std::string> LinesOf(const std::string& text) {
  // Each CR LF ends one line and is dropped; an empty text gives no lines.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Two series of 3 and 1 points, named and labelled.
class TransferDataTest : public ::testing::Test {
protected:
  void SetUp() override {
    TTransferSeries* first = Data.AddSeries("first", 3);
    // The XName and YName of each series become its two header cells, in series order.
    first->XName = "t";
    first->YName = "volts";
    first->SetPoint(0, 1.0f, 0.5f);
    first->SetPoint(1, 2.0f, -1.25f);
    first->SetPoint(2, 3.0f, 1500.0f);
    TTransferSeries* second = Data.AddSeries("second", 1);
    second->XName = "n";
    second->YName = "amps";
    second->SetPoint(0, 7.0f, 0.125f);
  }
  TTransferData Data;
  // Records the message texts shown to the user, so tests can check that exactly the expected
  // errors appeared.
  test::TScriptedUI User;
};

TEST_F(TransferDataTest, ToTextLeavesEmptyCellsForShorterSeries) {
  // Rows run to the longest series; where a series has no point, both of its cells stay empty but
  // keep their delimiters, and an empty picture prints the plain form, e.g. 1500.0f as "1500".
  EXPECT_EQ(Data.ToText("", "\t"),
            "t\tvolts\tn\tamps\r\n"
            "1\t0.5\t7\t0.125\r\n"
            "2\t-1.25\t\t\r\n"
            "3\t1500\t\t\r\n");
  // With picture "0.00" the value 0.125 rounds up to "0.13", and the rows beyond the second series
  // still carry its two empty cells.
  EXPECT_EQ(Data.ToText("0.00", ","),
            "t,volts,n,amps\r\n"
            "1.00,0.50,7.00,0.13\r\n"
            "2.00,-1.25,,\r\n"
            "3.00,1500.00,,\r\n");
  // Index 2 is the second data row after the header; in this scientific picture -1.25 rounds to
  // "-1.3E0", and the exponent has no plus sign or leading zeros.
  EXPECT_EQ(LinesOf(Data.ToText("0.0E-0", "\t"))[2], "2.0E0\t-1.3E0\t\t");
}

TEST(TransferDataEmptyTest, ToTextIsEmptyWithoutPoints) {
  TTransferData data;
  // Without any points there is no header row either, even when a series exists.
  EXPECT_EQ(data.ToText("", "\t"), "");
  data.AddSeries("none", 0);
  EXPECT_EQ(data.ToText("", "\t"), "");
}

TEST(TransferDataPictureTest, PicturesOfEachNotation) {
  struct TCase {
    float Value;
    std::string Picture;
    std::string Expected;
  };
  // Both X and Y get the value, so each expected row is the text twice around ";"; an empty
  // picture prints 15 significant digits of the float's exact value, so 0.1f shows its binary
  // error, and "0." rounds 2.5 half away from zero to "3".
  const std::vector<TCase> cases = {
      {1.5f, "", "1.5"},
      {0.1f, "", "0.100000001490116"},
      {1.5f, "0.00", "1.50"},
      {2.5f, "0.", "3"},
      {123456792.0f, "0.0", "123456792.0"}, // a picture has no 7-digit limit
      {1500.0f, "0.000E-0", "1.500E3"},
      {0.0015f, "0.00E-0", "1.50E-3"},
      {0.0f, "0.0E-0", "0.0E0"},
  };
  for (const auto& c : cases) {
    TTransferData data;
    data.AddSeries("s", 1)->SetPoint(0, c.Value, c.Value);
    EXPECT_EQ(LinesOf(data.ToText(c.Picture, ";"))[1], c.Expected + ";" + c.Expected)
        << c.Picture;
  }
  // PictureFor builds the picture from notation and decimals: standard gives none, fixed gives
  // "0." followed by one 0 per decimal, and scientific adds "E-0" after that.
  EXPECT_EQ(TTransferData::PictureFor(ntSTANDARD, 3), "");
  EXPECT_EQ(TTransferData::PictureFor(ntFIXED, 3), "0.000");
  EXPECT_EQ(TTransferData::PictureFor(ntSCIENTIFIC, 2), "0.00E-0");
}

TEST_F(TransferDataTest, RoundTripThroughTextKeepsPointsAndEndsShortSeries) {
  for (const std::string delimiter : {"\t", ",", "; "}) {
    // FromText expects data rows only; its first argument says how many X/Y column pairs each row
    // holds.
    std::vector<std::string> lines = LinesOf(Data.ToText("", delimiter));
    lines.erase(lines.begin()); // the caller takes the header apart itself
    TTransferData copy;
    ASSERT_TRUE(copy.FromText(2, lines, delimiter, &User)) << delimiter;
    ASSERT_EQ(copy.GetTSCount(), 2);
    for (std::int32_t s = 0; s < 2; ++s) {
      const TTransferSeries& original = *Data.GetSeries(s);
      const TTransferSeries& read = *copy.GetSeries(s);
      // Read series get the generated names "Set 1" and "Set 2", not the names from the header.
      EXPECT_EQ(read.SeriesName, "Set " + std::to_string(s + 1));
      ASSERT_EQ(read.GetCount(), original.GetCount()) << "delimiter '" << delimiter << "'";
      for (std::int32_t j = 0; j < read.GetCount(); ++j) {
        EXPECT_EQ(read.GetX(j), original.GetX(j));
        EXPECT_EQ(read.GetY(j), original.GetY(j));
      }
    }
    // The empty cells of the second series in row 2 truncate it to its single point, and that
    // truncation also closes it.
    EXPECT_TRUE(copy.GetSeries(1)->IsClosed());
  }
  // A clean round trip shows no message for any delimiter, including the two-character "; ".
  EXPECT_TRUE(User.Texts().empty());
}

TEST(TransferDataFromTextTest, EmptyXCellsTruncate) {
  TTransferData data;
  const std::vector<std::string> lines = {
      "\t\t1\t10", // the first series has no X in the first line
      " \t \t2\t20",
      "3\t30",      // a line that ends early leaves the later series alone
      "",
      "5\t50\t5\t50",
      "\t\t6\t60", // a series whose X cells end at line 5 has 5 points
      "7\t70\t7\t70",
  };
  // Each series gets one point slot per line, here 7; nullptr serves as the UI since no cell is
  // bad.
  ASSERT_TRUE(data.FromText(2, lines, "\t", nullptr));
  const TTransferSeries& first = *data.GetSeries(0);
  // The empty X in the first line truncates to 0, which closes the series but, as with
  // Truncate(0), leaves its count alone, so later rows still fill its points.
  EXPECT_EQ(first.GetCount(), 7); // keeps its count ...
  EXPECT_TRUE(first.IsClosed());  // ... but is closed
  EXPECT_EQ(first.GetX(2), 3.0f); // closing stops truncation, not points
  const TTransferSeries& second = *data.GetSeries(1);
  EXPECT_EQ(second.GetCount(), 7);
  // Neither the short third line nor the empty fourth line closes the second series; it keeps all
  // 7 slots.
  EXPECT_FALSE(second.IsClosed());
  EXPECT_EQ(second.GetX(1), 2.0f);
  EXPECT_EQ(second.GetY(1), 20.0f);
  EXPECT_EQ(second.GetX(6), 7.0f);

  TTransferData ending;
  // With a single space as delimiter, "  6" has an empty X at index 5, so the series is cut to 5
  // points and closed; the row "7 14" then falls outside the count and sets nothing.
  ASSERT_TRUE(ending.FromText(1, {"1 2", "2 4", "3 6", "4 8", "5 10", "  6", "7 14"}, " ", nullptr));
  EXPECT_EQ(ending.GetSeries(0)->GetCount(), 5);
  EXPECT_EQ(ending.GetSeries(0)->GetY(4), 10.0f);
  EXPECT_EQ(ending.GetSeries(0)->GetX(5), 0.0f);
}

TEST(TransferDataFromTextTest, ALineWithoutCellsEndsTheFirstSeries) {
  // Blank, space-only, CR-only and space-tab lines all count as having no cells.
  for (const std::string empty : {"", "   ", "\r", " \t "}) {
    SCOPED_TRACE("'" + empty + "'");
    TTransferData data;
    // The cell-less third row truncates the first series to the 2 rows before it and closes it,
    // while the second series keeps its 4 slots and reads row 4 normally.
    ASSERT_TRUE(data.FromText(2, {"1,10,1,10", "2,20,2,20", empty, "4,40,4,40"}, ",", nullptr));
    const TTransferSeries& first = *data.GetSeries(0);
    EXPECT_EQ(first.GetCount(), 2);
    EXPECT_TRUE(first.IsClosed());
    EXPECT_EQ(first.GetY(1), 20.0f);
    const TTransferSeries& second = *data.GetSeries(1);
    EXPECT_EQ(second.GetCount(), 4) << "only the first series ends";
    EXPECT_FALSE(second.IsClosed());
    EXPECT_EQ(second.GetX(3), 4.0f);
  }
}

TEST(TransferDataFromTextTest, BadNumberStopsAndKeepsWhatWasRead) {
  struct TCase {
    std::string BadLine;
    std::string Message;
  };
  // 1e39 overflows a float and nan is refused, so both count as invalid text like the letters.
  const std::vector<TCase> cases = {
      {"abc\t1", "'abc' is not a valid floating point value"},
      {"1\tx2", "'x2' is not a valid floating point value"},
      {"1\t", "'' is not a valid floating point value"}, // an X without a Y
      {"1e39\t1", "'1e39' is not a valid floating point value"},
      {"nan\t1", "'nan' is not a valid floating point value"},
      {"\xE9\t1", "'\xE9' is not a valid floating point value"},
  };
  for (const auto& c : cases) {
    TTransferData data;
    test::TScriptedUI user;
    // The first bad cell stops the read: FromText returns false, shows one message quoting the
    // cell, and keeps the series with the rows read before it.
    EXPECT_FALSE(data.FromText(1, {"1\t2", c.BadLine, "3\t4"}, "\t", &user)) << c.BadLine;
    EXPECT_EQ(user.Texts(), std::vector<std::string>{c.Message});
    ASSERT_EQ(data.GetTSCount(), 1);
    EXPECT_EQ(data.GetSeries(0)->GetY(0), 2.0f);
    EXPECT_EQ(data.GetSeries(0)->GetX(2), 0.0f); // never reached
  }
}

TEST(TransferSeriesTest, LoadFromStringsSkipsEmptyCellsAndAbortsOnBadText) {
  TTransferSeries series("s", 4);
  test::TScriptedUI user;
  // Cells are trimmed before conversion, and empty or blank cells leave that coordinate at zero
  // instead of failing.
  EXPECT_TRUE(series.LoadFromStrings({" 1 ", "", "3", "4"}, {"10", "20", " ", "40"}, &user));
  EXPECT_EQ(series.GetX(0), 1.0f);
  EXPECT_EQ(series.GetY(1), 0.0f);
  EXPECT_EQ(series.GetX(2), 0.0f);
  EXPECT_EQ(series.GetY(3), 40.0f);
  EXPECT_TRUE(user.Texts().empty());

  TTransferSeries bad("b", 3);
  // Here the message gains " Transfer Aborted", unlike FromText's; values before the bad cell stay
  // set, and those after it are never written.
  EXPECT_FALSE(bad.LoadFromStrings({"1", "2", "3"}, {"5", "oops", "7"}, &user));
  EXPECT_EQ(user.Texts(),
            std::vector<std::string>{"'oops' is not a valid floating point value Transfer Aborted"});
  EXPECT_EQ(bad.GetY(0), 5.0f);
  EXPECT_EQ(bad.GetX(2), 0.0f);
}

TEST(TransferSeriesTest, PointsTruncationAndBounds) {
  TTransferSeries series("s", 3);
  EXPECT_FALSE(series.HasPoints());
  EXPECT_EQ(series.GetX(0), 0.0f); // never set: zero
  // SetPoint ignores indexes outside 0 to count-1, and GetX returns 0 for them.
  series.SetPoint(-1, 9, 9);
  series.SetPoint(3, 9, 9);
  EXPECT_FALSE(series.HasPoints()); // ignored indexes make nothing
  series.SetPoint(1, 1.5f, 2.5f);
  EXPECT_EQ(series.GetX(-1), 0.0f);
  EXPECT_EQ(series.GetX(3), 0.0f);

  series.Truncate(5); // longer: points kept, new ones zero
  EXPECT_EQ(series.GetCount(), 5);
  // Every Truncate call closes the series, whether it grows, shrinks or keeps the count.
  EXPECT_TRUE(series.IsClosed());
  EXPECT_EQ(series.GetY(1), 2.5f);
  EXPECT_EQ(series.GetY(4), 0.0f);
  series.Truncate(1); // a closed series ignores further truncation
  EXPECT_EQ(series.GetCount(), 5);

  TTransferSeries shortened("t", 3);
  shortened.SetPoint(0, 1, 2);
  shortened.SetPoint(2, 5, 6);
  // Shrinking drops the points beyond the new count, which then read as 0 through the out-of-range
  // rule.
  shortened.Truncate(1);
  EXPECT_EQ(shortened.GetCount(), 1);
  EXPECT_EQ(shortened.GetY(0), 2.0f);
  EXPECT_EQ(shortened.GetX(2), 0.0f);

  TTransferSeries zero("z", 3);
  zero.Truncate(0); // closes without changing the count
  EXPECT_EQ(zero.GetCount(), 3);
  EXPECT_TRUE(zero.IsClosed());
}

TEST(TransferDataOwnershipTest, AddReleaseAndLookup) {
  TTransferData data;
  TTransferData other;
  // A null series is refused, and nothing is added.
  EXPECT_EQ(data.Add(nullptr), nullptr);
  EXPECT_EQ(data.GetTSCount(), 0);
  auto series = std::make_unique<TTransferSeries>(&other, "s", 2); // owner only recorded
  EXPECT_EQ(other.GetTSCount(), 0);
  // Add takes ownership and rebinds the owner to the receiving data.
  TTransferSeries* added = data.Add(std::move(series));
  EXPECT_EQ(added->GetOwner(), &data);
  EXPECT_EQ(data.GetSeries(0), added);
  EXPECT_EQ(data.GetSeries(1), nullptr);
  EXPECT_EQ(data.GetSeries(-1), nullptr);
  // Release succeeds only for a series this data lists; it returns the unique_ptr with the owner
  // cleared, so the series can be added elsewhere.
  EXPECT_EQ(other.Release(added), nullptr); // not listed there
  auto released = data.Release(added);
  EXPECT_EQ(released.get(), added);
  EXPECT_EQ(released->GetOwner(), nullptr);
  EXPECT_EQ(data.GetTSCount(), 0);
  other.Add(std::move(released));
  EXPECT_EQ(other.GetSeries(0)->GetOwner(), &other);
}

} // namespace
} // namespace vork
