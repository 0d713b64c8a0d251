/*
 * Exercises the binary stream layer: TWriteFile writes primitives, strings, component property
 * sets and icons, and TReadFile reads them back either from a file or from an in-memory byte
 * string given to FromBytes. Each fixture test gets its own temporary directory, and tests compare
 * the raw file bytes against hand-built expectations before reading them back. The written file
 * changes only on Commit, and a writer aimed at a missing directory fails only when it first
 * writes. A version table maps version texts to small numbers, which a reader keeps after
 * SetVersion.
 */
#include "base/Errors.h"
#include "stream/ReadFile.h"
#include "stream/VORKVersion.h"
#include "stream/WriteFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vork {
namespace {

namespace fs = std::filesystem;

class StreamTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id and the test name give each test its own directory, so parallel runs and
    // separate tests do not share files; TearDown removes it with everything inside.
    Dir = fs::temp_directory_path() / ("vork-stream-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Reads in binary mode so NUL and high bytes come back unchanged for byte comparison.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path Dir;
};

TEST_F(StreamTest, PrimitivesAreLittleEndianAndByteExact) {
  const fs::path f = Dir / "p.bin";
  {
    TWriteFile w(f.string());
    w.WriteString("");
    w.WriteString("abc");
    w.WriteInt32(-2);
    w.WriteFloat32(1.5f);
    w.WriteByte(7);
    w.Commit();
  }
  // Strings take a 4-byte little-endian count that includes a trailing NUL, so "" is count 1 plus
  // one zero byte and "abc" is count 4 plus four bytes; -2 is two's complement and 1.5f is the
  // IEEE-754 pattern 0x3FC00000, both low byte first: 5 + 8 + 4 + 4 + 1 = 22 bytes, with the
  // explicit length keeping the embedded NULs.
  const std::string expected("\x01\x00\x00\x00\x00"
                             "\x04\x00\x00\x00"
                             "abc\x00"
                             "\xFE\xFF\xFF\xFF"
                             "\x00\x00\xC0\x3F"
                             "\x07",
                             22);
  EXPECT_EQ(Bytes(f), expected);

  TReadFile r(f.string());
  EXPECT_EQ(r.ReadString(), "");
  EXPECT_EQ(r.ReadString(), "abc");
  EXPECT_EQ(r.ReadInt32(), -2);
  EXPECT_EQ(r.ReadFloat32(), 1.5f);
  EXPECT_EQ(r.ReadByte(), 7);
  EXPECT_TRUE(r.AtEnd());
  // Reading past the end throws EReadError rather than returning a default byte.
  EXPECT_THROW(r.ReadByte(), EReadError);
}

TEST(StreamRead, StringCountsAndTruncation) {
  struct Case {
    std::string Bytes;
    std::string Text;      // expected text when it reads
    std::size_t Consumed;  // bytes consumed
    bool Fails;
  };
  // Consumed is the reader's Position afterwards: a non-positive count consumes only the 4 count
  // bytes, while a count of 4 with a NUL inside yields the text up to the NUL yet still consumes
  // all 8 bytes.
  const Case cases[] = {
      {std::string("\x00\x00\x00\x00X", 5), "", 4, false},           // count 0: empty, nothing more
      {std::string("\xFF\xFF\xFF\xFFX", 5), "", 4, false},           // negative count: empty
      {std::string("\x04\x00\x00\x00" "a\x00" "bc", 8), "a", 8, false}, // embedded NUL: all n bytes go
      {std::string("\x05\x00\x00\x00" "ab", 6), "", 0, true},         // count beyond the end
      {std::string("\xFF\xFF\xFF\x7F" "ab", 6), "", 0, true},         // huge count: refused, no allocation
      {std::string("\x01\x00", 2), "", 0, true},                        // count cut short
  };
  for (const auto& c : cases) {
    TReadFile r = TReadFile::FromBytes(c.Bytes);
    if (c.Fails) {
      try {
        r.ReadString();
        ADD_FAILURE() << "no error for " << ::testing::PrintToString(c.Bytes);
      } catch (const EFilerError& e) {
        EXPECT_STREQ(e.what(), "Error reading string");
      }
      continue;
    }
    EXPECT_EQ(r.ReadString(), c.Text);
    EXPECT_EQ(r.Position(), c.Consumed);
  }
}

TEST(StreamRead, IconsAndComponentsAreLengthChecked) {
  // A 16-byte icon length with only 2 bytes behind it, and a negative component count, are both
  // refused with EReadError.
  TReadFile bad = TReadFile::FromBytes(std::string("\x10\x00\x00\x00" "ab", 6));
  std::vector<std::uint8_t> png;
  EXPECT_THROW(bad.ReadIcon(png), EReadError);
  TReadFile negative = TReadFile::FromBytes(std::string("\xFF\xFF\xFF\xFF", 4));
  EXPECT_THROW(negative.ReadComponent(), EReadError);
}

TEST_F(StreamTest, ComponentKeepsKnownKeysAndSkipsUnknown) {
  const fs::path f = Dir / "c.bin";
  TComponentProps props;
  props.SetString("FontName", "Arial \xE9\x80"); // Windows-1252 e-acute and euro sign
  props.SetNumber("FontSize", 10);
  props.SetBool("Bold", true);
  {
    TWriteFile w(f.string());
    w.WriteComponent(props);
    w.WriteIcon({});
    w.Commit();
  }
  TReadFile r(f.string());
  TComponentProps back = r.ReadComponent();
  // The vector starts non-empty, so the check shows that ReadIcon replaces its contents when an
  // empty icon was written.
  std::vector<std::uint8_t> icon{1};
  r.ReadIcon(icon);
  EXPECT_TRUE(icon.empty());
  EXPECT_EQ(back.GetString("FontName"), "Arial \xE9\x80");
  EXPECT_EQ(back.GetInt("FontSize"), 10);
  EXPECT_TRUE(back.GetBool("Bold"));
  // A key that was never written yields the supplied default.
  EXPECT_EQ(back.GetInt("Missing", 42), 42);

  // FromJson takes keys not set above, including nested arrays and nulls; a top-level array and
  // 1000 unclosed braces both throw EReadError.
  TComponentProps future =
      TComponentProps::FromJson(R"({"Color":255,"Nested":{"a":[1,2,{"b":null}]},"Title":"x"})");
  EXPECT_EQ(future.GetInt("Color"), 255);
  EXPECT_EQ(future.GetString("Title"), "x");
  EXPECT_TRUE(future.Has("Nested")); // carried for the records that use nesting
  EXPECT_THROW(TComponentProps::FromJson("[1]"), EReadError);
  EXPECT_THROW(TComponentProps::FromJson(std::string(1000, '{')), EReadError);
}

TEST(StreamWrite, ObjectIdsNumberInRequestOrder) {
  // Nothing here throws although the directory does not exist, since no data is written; ids start
  // at 100 in order of first request, and a repeated address gets its earlier id.
  TWriteFile w("/nonexistent/never-written");
  int a, b, c;
  EXPECT_EQ(w.ObjectId(&a), 100);
  EXPECT_EQ(w.ObjectId(&b), 101);
  EXPECT_EQ(w.ObjectId(&a), 100);
  EXPECT_EQ(w.ObjectId(&c), 102);
  // Only a writer constructed with true as its second argument has a block variable list.
  EXPECT_EQ(w.BlockVariableList(), nullptr);
  TWriteFile block("/nonexistent/never-written", true);
  EXPECT_NE(block.BlockVariableList(), nullptr);
}

TEST_F(StreamTest, FailedWriteKeepsThePreviousFile) {
  const fs::path f = Dir / "keep.vke";
  {
    TWriteFile w(f.string());
    w.WriteString("good");
    w.Commit();
  }
  const std::string good = Bytes(f);
  {
    TWriteFile w(f.string());
    // Without Commit the previously committed bytes stay in place, and afterwards the directory
    // holds only the committed file.
    w.WriteString("half");
    // destroyed without Commit, as after an error part-way
  }
  EXPECT_EQ(Bytes(f), good);
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1) << "temporary left behind";
  TWriteFile nowhere((Dir / "missing-dir" / "x.vke").string());
  // Construction succeeds for a missing directory; the failure surfaces as EStreamError on the
  // first write.
  EXPECT_THROW(nowhere.WriteInt32(1), EStreamError);
}

TEST(Version, TableAndVersionTexts) {
  // Known texts map to their table numbers and unknown ones to 0, which is also what an empty text
  // gives through SetVersion.
  EXPECT_EQ(VORKVersion.LookUp("VORK 1.3"), 4);
  EXPECT_EQ(VORKVersion.LookUp("VORK 1.5"), 6);
  EXPECT_EQ(VORKVersion.LookUp("VORK 2.0"), 0);
  EXPECT_EQ(VORKVersion.CurrentVersionText(), "VORK 1.5");
  EXPECT_TRUE(VORKVersion.IsVersionText("VORK 1.3"));
  // Any "VORK" followed by a number passes, with extra spaces tolerated, even for versions absent
  // from the table.
  EXPECT_TRUE(VORKVersion.IsVersionText("VORK  2.0 "));
  EXPECT_FALSE(VORKVersion.IsVersionText("VORK abc"));
  EXPECT_FALSE(VORKVersion.IsVersionText("VORK"));
  TReadFile r = TReadFile::FromBytes("");
  r.SetVersion("VORK 1.3");
  EXPECT_EQ(r.Version, 4);
  r.SetVersion("");
  EXPECT_EQ(r.Version, 0);
  // SetVersion trims surrounding spaces before the lookup and stores the trimmed text in
  // VersionText.
  r.SetVersion(" VORK 1.4 ");
  EXPECT_EQ(r.Version, 5);
  EXPECT_EQ(r.VersionText, "VORK 1.4");
}

} // namespace
} // namespace vork
