// The block diagram as data: box sizes, line geometry and hit tests, the diagram section and
// its read errors.

#include "HeadlessHost.h"
#include "base/Errors.h"
#include "diagram/DrawParts.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace vork {
namespace {

// Each test gets its own headless host and experiment, with the diagram starting empty.
class DiagramTest : public ::testing::Test {
protected:
  // The box is made in the diagram first, then the block bound to it is added to the experiment.
  TBlock* AddBlock(const std::string& title, int x, int y) { return X.AddBlock(X.Diagram().AddBlock(title, x, y)); }
  test::THeadlessHost Host;
  TExperiment X{Host};
};

TEST_F(DiagramTest, BoxSizes) {
  TBlock* start = AddBlock("Block 0", 0, 0);
  TBlock* other = AddBlock("b", 100, 0);
  start->Pdrawblock->SetTitle("S");
  // Short titles and the default icon: 50 x 50, the start block 10 more each way.
  EXPECT_EQ(start->Pdrawblock->Bounds(), (TRect{0, 0, 60, 60}));
  EXPECT_EQ(other->Pdrawblock->Bounds(), (TRect{100, 0, 150, 50}));
  // A long title widens the box (to an even side).
  other->Pdrawblock->SetTitle("A rather long block title");
  EXPECT_EQ(other->BlockName, "A rather long block title");
  // The width is six per title character plus ten: 25 characters give 6*25+10 = 160, and 26 give
  // 166.
  EXPECT_EQ(other->Pdrawblock->Width(), 6 * 25 + 10);
  other->Pdrawblock->SetTitle("A rather long block title!");
  EXPECT_EQ(other->Pdrawblock->Width(), 6 * 26 + 10);
  start->Pdrawblock->SetTitle("S1");
  // Making "b" the start block takes the start status from the first box, which shrinks back to
  // 50.
  other->MakeStartBlock();
  EXPECT_EQ(start->Pdrawblock->Width(), 50);
}

TEST_F(DiagramTest, LineGeometryBendPointsAndHits) {
  TBlock* a = AddBlock("a", 0, 0);
  TBlock* b = AddBlock("b", 200, 5);
  a->Pdrawblock->SetTitle("a"); // the start block: 60 x 60, centre 30,30; b: 50 x 50, centre 225,30
  TDrawLine* line = X.Diagram().Connect(a->Pdrawblock, b->Pdrawblock);
  // Both centres are at y = 30, so the line runs from the right edge of a (x 60) to the left edge
  // of b (x 200).
  EXPECT_EQ(line->StartPoint(), (TPoint{60, 30}));
  EXPECT_EQ(line->EndPoint(), (TPoint{200, 30}));
  // One pixel off the line still hits it. Inside box a, the box is found; 50 pixels below the
  // line, nothing is found.
  EXPECT_EQ(X.Diagram().GetPartAt(100, 31), line);
  EXPECT_EQ(X.Diagram().GetPartAt(30, 30), a->Pdrawblock);
  EXPECT_EQ(X.Diagram().GetPartAt(100, 80), nullptr);
  EXPECT_FALSE(line->CanDropAt(10, 10));
  // A bend point off the straight way stays; moved back onto it, it goes.
  line->InsertBendPoint(0, {120, 150});
  EXPECT_EQ(line->BendPoints().size(), 1u);
  EXPECT_EQ(X.Diagram().GetPartAt(122, 148), line);
  EXPECT_EQ(line->StartPoint(), (TPoint{53, 60}));
  // 128,32 lies within two pixels of the straight line between the centres at y = 30, so the bend
  // point is removed.
  line->MoveBendPoint(0, {128, 32});
  EXPECT_TRUE(line->BendPoints().empty());
  // A box may have two outgoing lines; the second makes the Decision.
  TBlock* c = AddBlock("c", 200, 200);
  X.Diagram().Connect(a->Pdrawblock, c->Pdrawblock);
  EXPECT_EQ(a->Pdrawblock->OutgoingLines(), 2);
  EXPECT_NE(a->PdecScript, nullptr);
  // The segment from 0,0 to 0,100 counts as hit at x = 2 but not at x = 5 or x = 14.
  EXPECT_TRUE(OnSegment({2, 12}, {0, 0}, {0, 100}));
  EXPECT_FALSE(OnSegment({5, 12}, {0, 0}, {0, 100})); // a vertical segment is 3 pixels wide each way
  EXPECT_FALSE(OnSegment({14, 50}, {0, 0}, {0, 100}));
}

TEST_F(DiagramTest, AlignAndMultiSelection) {
  TBlock* a = AddBlock("a", 10, 10);
  TBlock* b = AddBlock("b", 200, 77);
  X.Diagram().ToggleMultiSelect(a->Pdrawblock);
  // With only one box selected, there is nothing to align.
  EXPECT_FALSE(X.Diagram().AlignSelection(TDrawParts::alvTop, TDrawParts::alhNone)); // "Nothing to align"
  X.Diagram().ToggleMultiSelect(b->Pdrawblock);
  EXPECT_TRUE(b->Pdrawblock->Selected);
  // Left alignment moves b to x 10, and vertical centring gives b the same centre height as a.
  EXPECT_TRUE(X.Diagram().AlignSelection(TDrawParts::alvCentre, TDrawParts::alhLeft));
  EXPECT_EQ(b->Pdrawblock->X, 10);
  EXPECT_EQ(b->Pdrawblock->Centre().Y, a->Pdrawblock->Centre().Y);
  X.Diagram().ClearMultiSelect();
  EXPECT_FALSE(b->Pdrawblock->Selected);
}

TEST_F(DiagramTest, SectionRecordsAndReadErrors) {
  TBlock* a = AddBlock("a", 10, 20);
  TBlock* b = AddBlock("b", 300, 20);
  X.Diagram().Connect(a->Pdrawblock, b->Pdrawblock)->InsertBendPoint(0, {150, 200});
  // The process id makes the temporary path unique, so parallel test runs do not share a file.
  const std::string path = (std::filesystem::temp_directory_path() / ("vork-diagram-" + std::to_string(::getpid()))).string();
  {
    TWriteFile w(path);
    X.Diagram().WriteSection(w);
    // Commit is what finishes the file; the read follows only after the writer's scope has closed.
    w.Commit();
  }
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove(path);
  // 3 parts; box "Start Block" at 10,20 with block id 100; ...; line 100 -> 101, one bend.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x03\0\0\0\0\0\0\0", 8));
  // Only the start and end of the written section are compared.
  EXPECT_EQ(bytes.substr(bytes.size() - 24),
            std::string("\x01\0\0\0\x64\0\0\0\x65\0\0\0\x01\0\0\0\x96\0\0\0\xC8\0\0\0", 24));

  struct TCase {
    const char* Name;
    std::string Bytes;
  };
  // A small box record reused as the first part in the malformed cases below.
  const std::string box = std::string("\0\0\0\0", 4) + std::string("\x02\0\0\0x\0", 6) + '\0' +
                          std::string("\x01\0\0\0\x01\0\0\0", 8);
  const TCase cases[] = {
      {"truncated", bytes.substr(0, bytes.size() - 3)},
      {"unknown part", std::string("\x01\0\0\0\x07\0\0\0", 8)},
      {"a lone line", std::string("\x01\0\0\0\x01\0\0\0", 8) + std::string(12, '\0')},
      {"negative block id", std::string("\x01\0\0\0", 4) + box + "\xFF\xFF\xFF\xFF"},
      {"line to a missing box", std::string("\x02\0\0\0", 4) + box + std::string("\x64\0\0\0", 4) +
                                    std::string("\x01\0\0\0", 4) + std::string("\x64\0\0\0\x65\0\0\0\0\0\0\0", 12)},
      {"line from a box to itself", std::string("\x02\0\0\0", 4) + box + std::string("\x64\0\0\0", 4) +
                                        std::string("\x01\0\0\0", 4) + std::string("\x64\0\0\0\x64\0\0\0\0\0\0\0", 12)},
      {"huge bend count", std::string("\x02\0\0\0", 4) + box + std::string("\x64\0\0\0", 4) +
                              std::string("\x01\0\0\0", 4) + std::string("\x64\0\0\0\x65\0\0\0\xFF\xFF\xFF\x7F", 12)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDrawParts parts;
    std::vector<TDrawBlock*> unbound;
    TReadFile r = TReadFile::FromBytes(c.Bytes);
    try {
      parts.ReadSection(r, unbound);
      ADD_FAILURE() << "read";
    } catch (const EReadError& e) {
      EXPECT_STREQ(e.what(), "Error reading drawblocks");
    }
    // After a failed read, neither the parts nor the unbound list keep anything: the read is all
    // or nothing.
    EXPECT_EQ(parts.Count(), 0);
    EXPECT_TRUE(unbound.empty());
  }
  TDrawParts parts;
  std::vector<TDrawBlock*> unbound;
  TReadFile r = TReadFile::FromBytes(bytes);
  // The good section reads back with its two boxes, not yet bound to blocks, in the order written,
  // each with its block id.
  parts.ReadSection(r, unbound);
  ASSERT_EQ(unbound.size(), 2u);
  EXPECT_EQ(unbound[0]->Title, "Start Block");
  EXPECT_EQ(unbound[0]->Pblockid, 100);
  // The two boxes come first, so the line is part 2. Its start box must be the same object as the
  // first unbound box.
  auto* line = static_cast<TDrawLine*>(parts.Part(2));
  EXPECT_EQ(line->Pblk1, unbound[0]);
  EXPECT_EQ(line->BendPoints(), (std::vector<TPoint>{{150, 200}}));
}

} // namespace
} // namespace vork
