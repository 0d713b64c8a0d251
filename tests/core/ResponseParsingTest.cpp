// Instrument answers into values: the cleaning state machine, the split of text answers,
// binary words in both byte orders, the IEEE 488.2 block header, and the read recipe with
// its conversions, counts and record. Answers are cut, padded and garbled the way real
// instruments deliver them.

#include "ExpressionTestKit.h"
#include "base/Errors.h"
#include "response/ReadData.h"
#include "response/ReadMechanics.h"
#include "response/ResponseText.h"
#include "stream/ReadFile.h"
#include "stream/VORKVersion.h"
#include "stream/WriteFile.h"
#include "variables/VariableData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vork {
namespace {

using namespace std::string_literals;

// Cleaning turns a D exponent into E of the same case, while without cleaning the D ends the
// number, so +1.2345D-03 keeps +1.2345. An integer stops at its decimal point, so 12.5 gives 12,
// and it takes the first digits, so CH2 -40 dB gives 2. A sign with no digit after it stays alone,
// as +-3 gives +. A string passes through untouched.
TEST(ResponseText, CleaningKeepsTheFirstNumber) {
  struct Case {
    std::string Text;
    TExpAttType Type;
    bool Clean;
    std::string Expected;
  };
  const Case cases[] = {
      {"+1.2345D-03", eatFLOAT, true, "+1.2345E-03"},
      {"+1.2345D-03", eatFLOAT, false, "+1.2345"},
      {"+1.2345d-03", eatFLOAT, true, "+1.2345e-03"},
      {"VDC -12.5E+2 V", eatFLOAT, false, "-12.5E+2"},
      {".5", eatFLOAT, false, ".5"},
      {"-.5e3x", eatFLOAT, false, "-.5e3"},
      {"1.5E", eatFLOAT, false, "1.5E"},
      {"abc", eatFLOAT, false, ""},
      {"1.2.3", eatFLOAT, false, "1.2"},
      {"12.5", eatINTEGER, false, "12"},
      {"CH2 -40 dB", eatINTEGER, false, "2"},
      {"+-3", eatINTEGER, false, "+"},
      {"1D3", eatINTEGER, true, "1"},
      {"  as is D  ", eatSTRING, true, "  as is D  "},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanValueText(c.Text, c.Type, c.Clean), c.Expected) << c.Text;
}

// Leading blanks and trailing line ends are trimmed, a NUL or the given terminator ends the value,
// and a string keeps its inner blanks.
TEST(ResponseText, SingleValueStopsAtZeroAndTerminator) {
  EXPECT_EQ(SingleValueText(" 1.25\r\n"s, 0, eatFLOAT, false), "1.25");
  EXPECT_EQ(SingleValueText("4.5\0 9.9"s, 0, eatFLOAT, false), "4.5");
  EXPECT_EQ(SingleValueText("7;8;9"s, ';', eatSTRING, false), "7");
  EXPECT_EQ(SingleValueText("  text with blanks \n"s, -1, eatSTRING, false), "text with blanks");
}

TEST(ResponseText, SplittingSkipsEmptyValuesAndStopsAtTheCount) {
  struct Case {
    std::string Answer;
    char Delimiter;
    bool Whitespace;
    TExpAttType Type;
    std::int32_t Max;
    std::vector<std::string> Expected;
  };
  // An empty field between delimiters yields nothing. With whitespace on, blanks also split, so
  // two words become two values. Tab, CR, LF and DEL separate even with a comma delimiter. Float
  // fields with no number, such as abc and xyz, are dropped, and Max stops the split after two
  // values.
  const Case cases[] = {
      {"1;2;;3", ';', false, eatINTEGER, 4, {"1", "2", "3"}},
      {"1 2 3", ';', true, eatFLOAT, 10, {"1", "2", "3"}},
      {"two words;x", ';', false, eatSTRING, 10, {"two words", "x"}},
      {"two words;x", ';', true, eatSTRING, 10, {"two", "words", "x"}},
      {"1\t2\r\n3\x7f" "4", ',', false, eatINTEGER, 10, {"1", "2", "3", "4"}},
      {"abc,1.5,xyz,2", ',', false, eatFLOAT, 10, {"1.5", "2"}},
      {"1,2,3,4,5", ',', false, eatINTEGER, 2, {"1", "2"}},
      {"", ',', false, eatINTEGER, 2, {}},
      {",,,", ',', false, eatINTEGER, 2, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    const TValueSeparators separators(c.Whitespace, {std::string(1, c.Delimiter)});
    // The callback receives each kept text with its index, which must equal the count already
    // kept; SplitValues returns that count.
    const std::int32_t n = SplitValues(c.Answer, separators, c.Type, false, c.Max,
                                       [&](const std::string& text, std::int32_t i) {
                                         EXPECT_EQ(i, static_cast<std::int32_t>(got.size()));
                                         got.push_back(text);
                                       });
    EXPECT_EQ(got, c.Expected) << c.Answer;
    EXPECT_EQ(n, static_cast<std::int32_t>(got.size()));
  }
}

TEST(ResponseText, BinaryWordsInBothOrders) {
  const unsigned char bytes[] = {0x01, 0x02, 0x03, 0xff};
  // With true the first byte is least significant, so 01 02 gives 0x0201 = 513; with false the
  // same bytes give 0x0102 = 258.
  EXPECT_EQ(BinaryWord(bytes, 2, true), 513u);
  EXPECT_EQ(BinaryWord(bytes, 2, false), 258u);
  EXPECT_EQ(BinaryWord(bytes, 1, true), 1u);
  EXPECT_EQ(BinaryWord(bytes + 3, 1, false), 0xffu) << "no sign extension";
  EXPECT_EQ(BinaryWord(bytes, 4, true), 0xff030201u);
  EXPECT_EQ(BinaryWord(bytes, 4, false), 0x010203ffu);
  EXPECT_EQ(BinaryWord(bytes, 3, false), 0x010203u);
}

TEST(ResponseText, BlockHeaderIsRecognisedOnlyWhenWellFormed) {
  struct Case {
    std::string Answer;
    std::string Data;
  };
  // A header is # followed by one digit n and then n digits of length: #14 declares four bytes, so
  // ABCD is kept and the newline dropped. #0 takes the rest of the answer. A header that is too
  // short for its count, or has a non-digit where a digit belongs, leaves the answer unchanged.
  const Case cases[] = {
      {"#14ABCD\n", "ABCD"},
      {"#210" "0123456789XYZ", "0123456789"},
      {"#16ABC", "ABC"},             // cut short: only what arrived
      {"#0ABC\n", "ABC\n"},          // indefinite length: everything after the header
      {"#3", "#3"},                  // no room for the count
      {"#2x5AB", "#2x5AB"},          // not a count
      {"#A12", "#A12"},
      {"ABCD", "ABCD"},
      {"", ""},
      {"#9999999999ABC", "ABC"},     // a huge declared length takes only what arrived
  };
  for (const Case& c : cases) EXPECT_EQ(BlockData(c.Answer), c.Data) << c.Answer;
}

// ---------------------------------------------------------------------------------------

class ReadDataTest : public test::ExpressionFixture {
protected:
  // Owner is a comment command to which the references belong. INTS starts as six -1 values, so a
  // test can see which elements a read left untouched.
  ReadDataTest() {
    Owner = B->AddScript(COMMENT);
    INTS = Array("INTS", eatINTEGER, 6);
    FLOATS = Array("FLOATS", eatFLOAT, 4);
    for (int i = 0; i < 6; ++i) INTS->ValueArray().SetAsString("-1", i);
  }
  // This joins INTS with single spaces so a whole array can be compared as one string.
  std::string Ints() {
    std::string text;
    for (int i = 0; i < INTS->GetSize(); ++i) text += (i ? " " : "") + INTS->ValueArray().GetAsString(i);
    return text;
  }
  TScript* Owner = nullptr;
  TDataArray *INTS, *FLOATS;
};

TEST_F(ReadDataTest, ShortBinaryRepliesConvertOnlyWholeValues) {
  TReadDataArray data(Owner);
  data.AReadType = 1;
  data.ABytesPerPoint = 2;
  data.ANumPoints = 5;
  data.CreateMechanics(false);
  TVariableDataArray ref(Owner, INTS);
  // Five values asked, two and a half arrived before EOI: the rest keeps its values.
  EXPECT_EQ(data.ConvertResponse(ref, 5, "\x01\x00\x02\x00\x03"s), 2);
  EXPECT_EQ(Ints(), "1 2 -1 -1 -1 -1");

  // Reading right to left, 01 02 gives 258 and 05 00 gives 5; only three values are asked, so the
  // fourth pair is ignored.
  data.ALeftToRight = 0;
  data.CreateMechanics(false);
  EXPECT_EQ(data.ConvertResponse(ref, 3, "\x01\x02\x00\x05\x00\x06\x00\x07"s), 3);
  EXPECT_EQ(Ints(), "258 5 6 -1 -1 -1");

  // A waveform behind a definite-length block header: the header is not data.
  data.ABlockHeader = true;
  data.ALeftToRight = 1;
  data.CreateMechanics(false);
  // #16 declares six bytes, which give 9, 10 and 11; the newline after them lies outside the
  // block, so six values are asked and three arrive.
  EXPECT_EQ(data.ConvertResponse(ref, 6, "#16\x09\x00\x0a\x00\x0b\x00\n"s), 3);
  EXPECT_EQ(Ints(), "9 10 11 -1 -1 -1");
}

TEST_F(ReadDataTest, SingleValues) {
  TReadDataSingle data(Owner);
  data.ABytesPerPoint = 100;
  data.AReadTerm1 = '\n';
  data.CreateMechanics(true);
  TVariableDataSingle toFloat(Owner, F);
  data.ConvertResponse(toFloat, 1, "+1.2345D-03\r\n"s);
  // The result 1.2345e-3 shows that the D exponent was read, which happens only in the cleaned
  // form of CleanValueText.
  EXPECT_FLOAT_EQ(static_cast<TValueFloat&>(F->Value()).GetValue(), 1.2345e-3f);
  TVariableDataSingle toInt(Owner, N);
  // Into the integer N, 12.5 is cut to 12.
  data.ConvertResponse(toInt, 1, "12.5\n"s);
  EXPECT_EQ(N->Value().GetAsString(), "12");

  data.AReadType = 1;
  data.ABytesPerPoint = 4;
  data.CreateMechanics(false);
  EXPECT_EQ(data.ConvertResponse(toInt, 1, "\x01\x02\x03"s), 0) << "three of four bytes are no value";
  EXPECT_EQ(N->Value().GetAsString(), "12");
  // With the first byte least significant, 01 02 00 00 gives 0x0201 = 513.
  EXPECT_EQ(data.ConvertResponse(toInt, 1, "\x01\x02\x00\x00"s), 1);
  EXPECT_EQ(N->Value().GetAsString(), "513");
}

TEST_F(ReadDataTest, TextArraysAndTheirCounts) {
  TReadDataArray data(Owner);
  data.ABytesPerPoint = 10;
  data.ANumPoints = 4;
  data.CreateMechanics(false);
  TVariableDataArray ref(Owner, INTS);
  // The empty field between the two semicolons is skipped, so three values fill the first three
  // elements.
  EXPECT_EQ(data.ConvertResponse(ref, 4, "1;2;;3"s), 3);
  EXPECT_EQ(Ints(), "1 2 3 -1 -1 -1");
  try {
    // Seven points cannot fit the six elements of INTS, so the read is refused with a message
    // naming both numbers.
    data.ConvertResponse(ref, 7, "1"s);
    ADD_FAILURE() << "no error";
  } catch (const EExperimentError& e) {
    EXPECT_EQ(e.Message, "The number of points to read 7 exceeds the size of the variable INTS size 6");
  }

  // The count comes from a variable, read once by the caller.
  data.PDataNumPoints = std::make_unique<TVariableDataSingle>(Owner, N);
  N->Value().SetAsString("0");
  try {
    // A count of zero from N is refused as invalid rather than reading nothing.
    data.GetNumberPointsToRead();
    ADD_FAILURE() << "no error";
  } catch (const EExperimentError& e) {
    EXPECT_EQ(e.Message, "Number of values to read 0 is invalid");
  }
  N->Value().SetAsString("3");
  EXPECT_EQ(data.GetNumberPointsToRead(), 3);
  // With a variable count, the count text and the description name N instead of a number.
  EXPECT_EQ(data.GetCountText(), ",N");
  EXPECT_EQ(data.GetDescription(), "Reading as ASCII, 10 bytes//N values delimited by ; ");
}

TEST_F(ReadDataTest, ByteCountsAreCheckedIn64Bits) {
  TReadDataArray data(Owner);
  data.ABytesPerPoint = 4;
  // The byte count is the count times the bytes per value, so 100 × 4 = 400.
  EXPECT_EQ(data.GetByteCount(100), 400);
  EXPECT_EQ(data.GetByteCount(0), 0);
  data.ABytesPerPoint = 1000;
  // 5,000,000 × 1000 wraps in 32 bits to a small positive count; it is refused instead.
  EXPECT_EQ(data.GetByteCount(5000000), 5000000000);
  try {
    data.CheckedByteCount(5000000);
    ADD_FAILURE() << "no error";
  } catch (const EExperimentError& e) {
    EXPECT_EQ(e.Message, "Number of values to read 5000000 is invalid");
  }
  // 1,000,000 × 1000 = 1,000,000,000 stays below 2,147,483,647 and is accepted.
  EXPECT_EQ(data.CheckedByteCount(1000000), 1000000000);
}

TEST_F(ReadDataTest, DescriptionsAndTexts) {
  TReadDataSingle single(Owner);
  single.ABytesPerPoint = 100;
  // Descriptions are compared character for character, spacing included.
  EXPECT_EQ(single.GetDescription(), "Reading as  ASCII 100 bytes");
  EXPECT_EQ(single.GetReadTypeText(), "Read ASCII");
  single.AReadType = 1;
  single.ABytesPerPoint = 2;
  EXPECT_EQ(single.GetDescription(),
            "Reading as  Binary 2 bytes.  Read bytes from from left to right to convert to values");
  TReadDataArray array(Owner);
  array.AReadType = 1;
  array.ABytesPerPoint = 2;
  array.ALeftToRight = 0;
  array.ANumPoints = 100;
  // With a fixed count, the array description ends in //100 and the count text is ,100.
  EXPECT_EQ(array.GetDescription(), "Reading as Binary, 2 bytes//100. Read bytes from right to left  to convert to values.");
  EXPECT_EQ(array.GetCountText(), ",100");
}

// This writes the record through TWriteFile to a temporary file and returns its bytes, so tests
// can compare records or patch single offsets.
std::string RecordOf(TReadData& data, const std::string& name) {
  const std::string path = ::testing::TempDir() + "/" + name;
  {
    TWriteFile writer(path);
    data.Write(writer);
    writer.Commit();
  }
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(ReadDataTest, RecordsKeepTheirBytesAndRefuseWhatNoRunCouldUse) {
  TReadDataArray data(Owner);
  data.AReadType = 1;
  data.ABytesPerPoint = 2;
  data.ANumPoints = 100;
  const std::string plain = RecordOf(data, "readdata-plain.bin");
  // Int32 2, Byte 1, Int32 1, String ";" (Int32 length with its zero, bytes, zero), Byte 0,
  // Int32 100.
  const std::string expected = "\x02\0\0\0\x01\x01\0\0\0"s + "\x02\0\0\0;\0"s + "\0"s + "\x64\0\0\0"s;
  EXPECT_EQ(plain, expected) << "a read without the block header writes the byte order as 0 or 1";
  data.ABlockHeader = true;
  const std::string withHeader = RecordOf(data, "readdata-header.bin");
  // Offset 4 holds the byte order 1 in the plain record and becomes 3 with the header. Reading it
  // back yields both the header flag and order 1, and writing again reproduces the same bytes.
  EXPECT_EQ(withHeader[4], '\x03');

  TReadDataArray loaded(Owner);
  TReadFile reader = TReadFile::FromBytes(withHeader);
  reader.Version = VORKVersion.CurrentVersion();
  loaded.Read(reader);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_TRUE(loaded.ABlockHeader);
  EXPECT_EQ(loaded.ALeftToRight, 1);
  EXPECT_EQ(RecordOf(loaded, "readdata-again.bin"), withHeader);

  struct Case {
    const char* Name;
    std::size_t At;
    char Byte;
  };
  // Each case patches one byte of the plain record: offsets 0 to 3 are the bytes per value (0x80
  // at offset 3 makes it negative), 4 is the byte order, 5 the read type, 15 the byte before the
  // count, and 16 the count's low byte. Every patched record must be refused on read.
  const Case cases[] = {
      {"no bytes per value", 0, 0},
      {"negative bytes per value", 3, '\x80'},
      {"five bytes per binary value", 0, 5},
      {"byte order 4", 4, 4},
      {"read type 2", 5, 2},
      {"count 0", 16, 0},
      {"count variable byte 2", 15, 2},
  };
  for (const Case& c : cases) {
    std::string bytes = plain;
    bytes[c.At] = c.Byte;
    TReadDataArray broken(Owner);
    TReadFile r = TReadFile::FromBytes(bytes);
    r.Version = VORKVersion.CurrentVersion();
    EXPECT_THROW(broken.Read(r), EReadError) << c.Name;
  }
  // An ASCII array needs its delimiter.
  TReadDataArray text(Owner);
  text.ABytesPerPoint = 10;
  // An empty delimiter is written without complaint, and only reading refuses it.
  text.PDelimiter.clear();
  std::string bytes = RecordOf(text, "readdata-nodelimiter.bin");
  TReadDataArray broken(Owner);
  TReadFile r = TReadFile::FromBytes(bytes);
  r.Version = VORKVersion.CurrentVersion();
  EXPECT_THROW(broken.Read(r), EReadError);
}

} // namespace
} // namespace vork
