// The experiment report: what the boxes put in it, its rich-text and plain forms with text
// that means something to RTF or HTML, and saving it.

#include "HeadlessHost.h"
#include "TestScript.h"
#include "devices/DeviceList.h"
#include "dialogs/ReportPresenter.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "experiment/Listing.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace vork {
namespace {

namespace fs = std::filesystem;

// Binary mode returns the bytes exactly as Save wrote them, line ends included.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each case pairs a text with the RTF it must become: a backslash and braces are escaped, a tab
// becomes \tab, and control bytes and bytes from 0x80 up become \'hh escapes. HTML-like text
// passes through unchanged.
TEST(ListingRtf, EscapesWhatRtfReadsAsMarkupAndEveryByteOutsideAscii) {
  struct TCase {
    std::string Text;
    std::string Rtf;
  };
  const TCase cases[] = {
      {"plain", "plain"},
      {"a\\b", "a\\\\b"},
      {"{x}", "\\{x\\}"},
      {"<b>&amp;</b>", "<b>&amp;</b>"},
      {"\t5 \xb5" "A", "\\tab 5 \\'b5A"},          // micro sign
      {"\x80 \xff", "\\'80 \\'ff"},               // euro sign, y diaeresis
      {"\\'41", "\\\\'41"},                         // looks like an escape, is text
      {std::string("a\rb\x01", 4), "a\\'0db\\'01"}, // control bytes cannot break the line
  };
  for (const TCase& c : cases) {
    TListing listing;
    listing.AddLine(c.Text);
    const std::string rtf = listing.Rtf();
    // The escaped text must stand whole between a newline and \par, so each line is emitted as one
    // RTF line ending in \par.
    EXPECT_NE(rtf.find("\n" + c.Rtf + "\\par\n"), std::string::npos) << c.Text << "\n" << rtf;
    // Only ASCII reaches the file: the code page is declared, not assumed.
    for (char ch : rtf) EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << c.Text;
  }
}

TEST(ListingRtf, HeadingsAreGroupedAndTheDocumentIsBalanced) {
  TListing listing;
  listing.AddHeading("Devices", true);
  listing.AddHeading("Bold");
  listing.AddLine("{ unbalanced");
  const std::string rtf = listing.Rtf();
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u);
  EXPECT_NE(rtf.find("{\\b\\ul Devices}\\par"), std::string::npos);
  EXPECT_NE(rtf.find("{\\b Bold}\\par"), std::string::npos);
  // This counts brace depth and skips the character after each backslash, so escaped braces are
  // not counted; the depth may never drop below zero and must end at zero.
  int depth = 0;
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\\') {
      ++i;
      continue;
    }
    if (rtf[i] == '{') ++depth;
    if (rtf[i] == '}') --depth;
    ASSERT_GE(depth, 0);
  }
  EXPECT_EQ(depth, 0);
}

// The lines' text is kept in a few shared blocks: lines that fill a block, one larger than a
// block, empty ones and NUL bytes keep their text, and so does a listing moved elsewhere,
// while the one it was moved from takes new lines into storage of its own.
TEST(Listing, LinesKeepTheirTextAcrossBlocksAndMoves) {
  std::vector<std::string> texts;
  // Line i repeats one letter i%40 times and then adds its index. For example, i=41 gives one 'p'
  // followed by 41, so the lengths vary across block boundaries.
  for (int i = 0; i < 5000; ++i) texts.push_back(std::string(static_cast<std::size_t>(i % 40), 'a' + i % 26) + std::to_string(i));
  texts.push_back(std::string(200000, 'x'));
  texts.push_back("");
  // The length 10 is passed so that the string keeps its NUL and the bytes after it.
  texts.push_back(std::string("nul\0inside", 10));
  TListing listing;
  for (const std::string& t : texts) listing.AddLine(t);
  // The source listing is reused after the move; the checks below expect it to hold only the
  // heading added next.
  TListing moved = std::move(listing);
  listing.AddHeading("after the move");
  moved.AddLine("last");
  ASSERT_EQ(moved.Lines().size(), texts.size() + 1);
  for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(moved.Lines()[i].Text, texts[i]) << i;
  EXPECT_EQ(moved.Lines().back().Text, "last");
  ASSERT_EQ(listing.Lines().size(), 1u);
  EXPECT_EQ(listing.Lines()[0].Text, "after the move");
  // AddHeading with no second argument still makes a bold line.
  EXPECT_TRUE(listing.Lines()[0].Bold);
}

// The members are declared in dependency order: the experiment and device list take the host, and
// the presenter takes all three, so reordering them would hand the presenter members that are not
// yet constructed.
class ReportTest : public ::testing::Test {
protected:
  // The test command's text mixes RTF braces and a backslash, HTML characters and a non-ASCII
  // byte, so every section that quotes it exercises escaping.
  void SetUp() override {
    TBlock* b = X.AddBlock(X.Diagram().AddBlock("b", 10, 10));
    test::AddTestScript(*b, test::TTestScript::TAction::Count, "Send \"<V&{1}\\\xb5\"");
    Report.Show();
  }
  // Text is called again after each box change so that the plain text reflects the current choice.
  std::string Text() const { return Report.Report().PlainText(); }
  test::THeadlessHost Host;
  TExperiment X{Host};
  TDeviceList Devices{Host};
  TReportPresenter Report{X, &Devices, Host.User};
};

TEST_F(ReportTest, OpensWithEveryListingButTheDeviceCommands) {
  for (int i = 0; i < rbCOUNT; ++i)
    EXPECT_EQ(Report.Checked(static_cast<TReportBox>(i)), i != rbDEVICECOMMANDS) << i;
  EXPECT_TRUE(Report.Visible(rbDEVICECOMMANDS));
  const std::string text = Text();
  // The plain form keeps the command text unescaped, the non-ASCII byte included, and opens with
  // the experiment name and the Command Listing heading.
  EXPECT_EQ(text.rfind("Experiment: Experiment 1\n\nCommand Listing\nStart Block\n\tSend \"<V&{1}\\\xb5\"\n", 0), 0u)
      << text;
  EXPECT_TRUE(Report.Report().Lines()[0].Bold);
  EXPECT_NE(text.find("\nMultiple File Listings\nNo multiple files\n\nDevices\nNo devices\n"), std::string::npos);
  EXPECT_EQ(text.find("Device Command Table"), std::string::npos);
  EXPECT_TRUE(Host.User.Texts().empty());
}

TEST_F(ReportTest, BoxesChooseTheSectionsAndDeviceCommandsFollowDeviceListing) {
  Report.SetChecked(rbDEVICECOMMANDS, true);
  // Ticking Device Commands adds the header definitions table to the device section.
  EXPECT_NE(Text().find("Device Command Table Header Definitions:\n\tRT:\tResponse Type\n"), std::string::npos);
  EXPECT_NE(Text().find("\tColumn LtoR (Read Binary Left To Right: Y=yes, N=read right to left, NA=ASCII data, "
                        "not applicable\n"),
            std::string::npos);
  Report.SetChecked(rbCOMMANDS, false);
  EXPECT_EQ(Text().find("Command Listing"), std::string::npos);
  // Unticking Device Listing hides Device Commands and drops both sections, even though Device
  // Commands stays ticked.
  Report.SetChecked(rbDEVICES, false);
  EXPECT_FALSE(Report.Visible(rbDEVICECOMMANDS));
  EXPECT_EQ(Text().find("Devices"), std::string::npos);
  EXPECT_EQ(Text().find("Device Command Table"), std::string::npos);
}

TEST_F(ReportTest, NothingCheckedIsNothingToReportAndNothingToPrint) {
  // Device Listing is still on, so turning off the other six listings leaves something to report
  // and shows no message yet.
  for (TReportBox box : {rbCOMMANDS, rbOUTPUTS, rbSINGLES, rbARRAYS, rbSINGLEFILES, rbMULTIFILES})
    Report.SetChecked(box, false);
  EXPECT_TRUE(Host.User.Texts().empty());
  // Device Commands still ticked but hidden with Device Listing: it reports nothing.
  Report.SetChecked(rbDEVICECOMMANDS, true);
  Report.SetChecked(rbDEVICES, false);
  // The message Nothing to report comes once, when the last section goes. CanPrint then refuses
  // with its own message, and re-ticking Device Listing makes the report printable again.
  EXPECT_TRUE(Report.Empty());
  EXPECT_EQ(Host.User.Texts(), std::vector<std::string>{"Nothing to report"});
  EXPECT_FALSE(Report.CanPrint());
  EXPECT_EQ(Host.User.Texts().back(), "Nothing to print");
  Report.SetChecked(rbDEVICES, true);
  EXPECT_TRUE(Report.CanPrint());
}

// The last extension of the file name decides, in any letter case, and it must be exactly rtf. A
// dot in a directory name or a leading dot alone does not count as an extension. Only then does
// the filter decide: 0 gives RTF, and 1 or 2 give text.
TEST(ReportFormat, TheLastExtensionDecidesAndTheFilterOnlyWithoutOne) {
  struct TCase {
    const char* Path;
    int Filter;
    TReportFormat Format;
  };
  const TCase cases[] = {
      {"/d/report.rtf", 1, TReportFormat::Rtf},     {"/d/report.RTF", 2, TReportFormat::Rtf},
      {"/d/report.Rtf", 0, TReportFormat::Rtf},     {"/d/report.txt", 0, TReportFormat::Text},
      {"/d/report.rtf.txt", 0, TReportFormat::Text}, {"/d/my.rtf.notes", 0, TReportFormat::Text},
      {"/d/report.rtfx", 0, TReportFormat::Text},   {"/d/x.rtf/report", 1, TReportFormat::Text},
      {"/d/x.rtf/report", 0, TReportFormat::Rtf},   {"/d/report", 2, TReportFormat::Text},
      {"/d/.rtf", 1, TReportFormat::Text},
  };
  for (const TCase& c : cases) EXPECT_EQ(TReportPresenter::FormatFor(c.Path, c.Filter), c.Format) << c.Path;
}

TEST_F(ReportTest, SavesRichTextOrPlainTextReplacingTheFileAndSaysWhenItCannot) {
  const fs::path dir = fs::temp_directory_path() / ("vork-report-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path rtf = dir / "r.RTF";
  const fs::path txt = dir / "r.txt";
  // The text file already holds a longer report, so an exact match after saving shows that Save
  // replaces the file and leaves no tail behind.
  std::ofstream(txt) << "an older and much longer report that must not leave a tail behind\n";
  ASSERT_TRUE(Report.Save(rtf.string(), 1));
  ASSERT_TRUE(Report.Save(txt.string(), 0));
  EXPECT_EQ(ReadAll(rtf), Report.Report().Rtf());
  EXPECT_EQ(ReadAll(txt), Report.Report().PlainText());
  // Only the two reports are in the directory afterwards, so saving leaves no other file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);

  // A path into a missing directory fails with exactly one message, which begins with the path.
  EXPECT_FALSE(Report.Save((dir / "missing" / "r.txt").string(), 0));
  ASSERT_EQ(Host.User.Texts().size(), 1u);
  EXPECT_EQ(Host.User.Texts()[0].rfind("Error writing to file " + (dir / "missing" / "r.txt").string(), 0), 0u);
  fs::remove_all(dir);
}

TEST_F(ReportTest, ProposesTheExperimentNameCutAtItsFirstDot) {
  // The name is cut at its first dot, so scan.v2.vke proposes scan and not scan.v2; a name with no
  // dot is kept whole.
  X.ExperimentName = "scan.v2.vke";
  EXPECT_EQ(Report.ProposedName(), "scan");
  X.ExperimentName = "scan";
  EXPECT_EQ(Report.ProposedName(), "scan");
}

} // namespace
} // namespace vork
