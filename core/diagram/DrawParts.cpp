/*
 * Geometry and ownership for the block diagram. TDrawParts owns every box and line in FParts, and
 * that order is also the hit-test order, last on top. Lines hold raw pointers to their two boxes,
 * and each box lists its lines in Plinelist. The line destructor takes the line off both lists,
 * and a box destructor deletes its lines through DeletePart, so neither side points at a destroyed
 * part. A line's Ppointslist runs from its first box's centre through its bends to the second
 * box's centre, while FStart and FEnd cache where the line crosses the box borders. Connecting and
 * deleting lines links and unlinks the underlying blocks, except while FClearing is set.
 */
#include "diagram/DrawParts.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "experiment/Block.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace vork {

namespace {

// The default block icons are 16 x 16; a box whose icon cannot be had counts 32 x 32.
constexpr std::int32_t kDefaultIconSide = 16;
// Used for a box that has an icon file, which the core never loads.
constexpr std::int32_t kMissingIconSide = 32;
// The width reported before Render has set FSide.
constexpr std::int32_t kUnrenderedSide = 50;

// lround rounds halves away from zero, so 112.5 becomes 113.
std::int32_t Round(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// Where the segment from the centre `c` of a w x h box towards `towards` crosses its border.
TPoint BorderPoint(TPoint c, std::int32_t w, std::int32_t h, TPoint towards) {
  // The direction is scaled to reach the nearer edge. For a centre of (100,100), a 50 x 50 box and
  // a target of (200,150): |dy| < |dx|, so x = 125 and y = 100 + 50*25/100 = 112.5, giving
  // (125,113).
  const double dx = towards.X - c.X, dy = towards.Y - c.Y;
  const double hw = w / 2.0, hh = h / 2.0;
  // A target at the centre itself yields the centre.
  if (dx == 0 && dy == 0) return c;
  if (dx == 0) return {c.X, Round(c.Y + (dy > 0 ? hh : -hh))};
  if (dy == 0) return {Round(c.X + (dx > 0 ? hw : -hw)), c.Y};
  if (std::abs(dy) >= std::abs(dx)) {
    const double y = dy > 0 ? hh : -hh;
    return {Round(c.X + dx * hh / std::abs(dy)), Round(c.Y + y)};
  }
  const double x = dx > 0 ? hw : -hw;
  return {Round(c.X + x), Round(c.Y + dy * hw / std::abs(dx))};
}

} // namespace

bool OnSegment(TPoint p, TPoint a, TPoint b) {
  std::int32_t left = std::min(a.X, b.X), right = std::max(a.X, b.X);
  std::int32_t top = std::min(a.Y, b.Y), bottom = std::max(a.Y, b.Y);
  // A segment narrower than 10 px in either direction gets 3 px of slack on each side for the box
  // test; otherwise horizontal and vertical lines could barely be hit.
  if (right - left <= 9) {
    left -= 3;
    right += 3;
  }
  if (bottom - top <= 9) {
    top -= 3;
    bottom += 3;
  }
  if (p.X < left || p.X > right || p.Y < top || p.Y > bottom) return false;
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const double len = std::sqrt(dx * dx + dy * dy);
  // For a zero-length segment the distance is to its single point. Otherwise it is the
  // perpendicular distance to the line through a and b, limited by the box test above.
  const double distance = len == 0 ? std::hypot(p.X - a.X, p.Y - a.Y)
                                   : std::abs(dx * (a.Y - p.Y) - (a.X - p.X) * dy) / len;
  // With a = (0,0) and b = (100,0), the box spans y -3 to 3: (50,3) hits at distance 3, but (50,5)
  // misses even though its distance is under 10.
  return Round(distance) < 10;
}

// ---- TDrawPart

void TDrawPart::SetSelected(bool flag) {
  // Selecting clears every other part's selection first; deselecting touches only this part.
  if (Selected == flag) return;
  if (flag)
    for (const auto& p : Pdrawparts->FParts) p->Selected = false;
  Selected = flag;
}

// ---- TDrawBlock

TDrawBlock::~TDrawBlock() {
  // Lines cannot outlive either of their boxes, and a block keeps no pointer to a box that
  // is gone (the whole diagram may be cleared before its blocks).
  while (!Plinelist.empty()) Pdrawparts->DeletePart(Plinelist.back());
  // The block forgets this box only if it still points here.
  if (ABlock && ABlock->Pdrawblock == this) ABlock->Pdrawblock = nullptr;
}

void TDrawBlock::Render() {
  // A missing icon file is dropped, so the box falls back to the default icon.
  if (!IconFileName.empty() && !std::filesystem::exists(IconFileName)) IconFileName.clear();
  // Without an icon file the box shows the default icon; an icon file counts as a full-size
  // icon since the core reads no pictures.
  const std::int32_t icon = IconFileName.empty() ? kDefaultIconSide : kMissingIconSide;
  const TPoint text = Pdrawparts->TextExtent(Title);
  // The side is the larger of the wider of icon and title plus 10, and the title height plus icon
  // plus 15. With 6 px per character, "Measure" on the default icon gives max(42+10, 13+16+15) =
  // 52, while "Loop" gives 44, which is then raised to 50.
  std::int32_t side = std::max(std::max(icon, text.X) + 10, text.Y + icon + 15);
  // Anything under 51 becomes 50, and odd sides are made even so the side halves exactly.
  if (side < 51) side = 50;
  if (side % 2 != 0) ++side;
  FSide = side;
}

std::int32_t TDrawBlock::Width() const {
  const std::int32_t side = FSide > 0 ? FSide : kUnrenderedSide;
  // Start blocks are 10 px wider.
  return ABlock && ABlock->IsStartBlock ? side + 10 : side;
}

TRect TDrawBlock::Bounds() const { return {X, Y, X + Width(), Y + Height()}; }

bool TDrawBlock::Contains(std::int32_t x, std::int32_t y) const {
  // A box that has not been rendered takes no hits.
  return Rendered() && Bounds().Contains({x, y});
}

bool TDrawBlock::BindBlock(TBlock* block) {
  VORK_ASSERT(block);
  // A box read from a file waits for the block with its stored id and refuses any other; once it
  // is bound, the id goes back to -1.
  if (Pblockid != -1 && Pblockid != block->ReadBlockID()) return false;
  ABlock = block;
  Pblockid = -1;
  Render();
  return true;
}

void TDrawBlock::SetTitle(const std::string& title) {
  Title = title;
  Render();
  // Changing the title also renames the block.
  if (ABlock) ABlock->SetBlockName(title);
}

void TDrawBlock::SetIconFile(const std::string& fileName) {
  // An empty or nonexistent name clears the icon.
  IconFileName = !fileName.empty() && std::filesystem::exists(fileName) ? fileName : std::string();
  Render();
}

// Integer halves: a 50-wide box at X 10 has its centre at X 35.
TPoint TDrawBlock::Centre() const { return {X + Width() / 2, Y + Height() / 2}; }

bool TDrawBlock::HasPathsTo() const {
  return std::any_of(Plinelist.begin(), Plinelist.end(), [this](const TDrawLine* l) { return l->Pblk2 == this; });
}

int TDrawBlock::OutgoingLines() const {
  return static_cast<int>(
      std::count_if(Plinelist.begin(), Plinelist.end(), [this](const TDrawLine* l) { return l->Pblk1 == this; }));
}

void TDrawBlock::RelinkBlock() {
  VORK_ASSERT(ABlock);
  // A copy of the list is walked, so the loop is unaffected if the list changes. Only lines
  // leaving this box whose far box has a block are linked.
  for (TDrawLine* line : std::vector<TDrawLine*>(Plinelist))
    if (line->Pblk1 == this && line->Pblk2->ABlock) ABlock->SetLinkFromFile(line->Pblk2->ABlock);
}

// Each DeletePart destroys a line, whose destructor takes it off Plinelist, so the loop ends; the
// blocks are also unlinked unless the diagram is clearing.
void TDrawBlock::DestroyLinesAndForgetBlock() {
  while (!Plinelist.empty()) Pdrawparts->DeletePart(Plinelist.back());
  ABlock = nullptr;
}

void TDrawBlock::Write(TWriteFile& writer) {
  VORK_ASSERT(ABlock);
  writer.WriteString(Title);
  // A flag byte, then the icon name only when there is one.
  writer.WriteByte(IconFileName.empty() ? 0 : 1);
  if (!IconFileName.empty()) writer.WriteString(IconFileName);
  writer.WriteInt32(X);
  writer.WriteInt32(Y);
  // The block is stored as the writer's object id; Read keeps it in Pblockid for BindBlock.
  writer.WriteInt32(writer.ObjectId(ABlock));
}

void TDrawBlock::Read(TReadFile& reader) {
  VORK_ASSERT(Pblockid == -1);
  reader.ReadString(Title);
  if (reader.ReadByte() == 1)
    reader.ReadString(IconFileName);
  else
    IconFileName.clear();
  reader.ReadInt32(X);
  reader.ReadInt32(Y);
  const std::int32_t id = reader.ReadInt32();
  // Negative ids are refused, since -1 means no pending block.
  if (id < 0) throw EReadError("Error reading block");
  Pblockid = id;
  Render();
}

// ---- TDrawLine

TDrawLine::TDrawLine(TDrawParts& parts, TDrawBlock* from, TDrawBlock* to) : TDrawPart(parts), Pblk1(nullptr), Pblk2(nullptr) {
  // Reading creates lines with null boxes: they get no points and no attachment until ReadSection
  // resolves them.
  if (from && to) {
    Ppointslist = {from->Centre(), to->Centre()};
    Attach(from, to);
  }
}

TDrawLine::~TDrawLine() {
  // Takes this line off both boxes' lists, skipping a side that was never attached.
  for (TDrawBlock* box : {Pblk1, Pblk2}) {
    if (!box) continue;
    auto& l = box->Plinelist;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
  }
}

void TDrawLine::Attach(TDrawBlock* from, TDrawBlock* to) {
  // A line joins two distinct boxes and is attached only once.
  VORK_ASSERT(from && to && from != to && !Pblk1 && !Pblk2);
  Pblk1 = from;
  Pblk2 = to;
  from->Plinelist.push_back(this);
  to->Plinelist.push_back(this);
  UpdateGeometry();
}

std::vector<TPoint> TDrawLine::BendPoints() const {
  // The first and last points are box centres, not bends.
  if (Ppointslist.size() <= 2) return {};
  return {Ppointslist.begin() + 1, Ppointslist.end() - 1};
}

void TDrawLine::UpdateGeometry() {
  if (!Pblk1 || !Pblk2 || Ppointslist.size() < 2) return;
  Ppointslist.front() = Pblk1->Centre();
  Ppointslist.back() = Pblk2->Centre();
  // Each border point aims at the neighbouring point, a bend or the far centre, so the drawn line
  // leaves the box along its first segment.
  FStart = BorderPoint(Ppointslist.front(), Pblk1->Width(), Pblk1->Height(), Ppointslist[1]);
  FEnd = BorderPoint(Ppointslist.back(), Pblk2->Width(), Pblk2->Height(), Ppointslist[Ppointslist.size() - 2]);
}

void TDrawLine::RemoveStraightBends() {
  // After an erase, i is not advanced, so the point that moved into slot i is tested against its
  // new neighbours.
  for (std::size_t i = 1; i + 1 < Ppointslist.size();) {
    if (OnSegment(Ppointslist[i], Ppointslist[i - 1], Ppointslist[i + 1]))
      Ppointslist.erase(Ppointslist.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}

void TDrawLine::MoveBendPoint(std::size_t index, TPoint to) {
  // index counts bends from 0, so the point is at index + 1 and may not be the final centre.
  VORK_ASSERT(index + 2 < Ppointslist.size());
  Ppointslist[index + 1] = to;
  const std::size_t i = index + 1;
  // A bend dragged onto the line between its neighbours is dropped.
  if (OnSegment(Ppointslist[i], Ppointslist[i - 1], Ppointslist[i + 1]))
    Ppointslist.erase(Ppointslist.begin() + static_cast<std::ptrdiff_t>(i));
  UpdateGeometry();
}

void TDrawLine::InsertBendPoint(std::size_t segment, TPoint at) {
  // Segment s runs from point s to point s + 1; the new bend goes between them.
  VORK_ASSERT(segment + 1 < Ppointslist.size());
  Ppointslist.insert(Ppointslist.begin() + static_cast<std::ptrdiff_t>(segment) + 1, at);
  UpdateGeometry();
}

bool TDrawLine::CanDropAt(std::int32_t x, std::int32_t y) const {
  // Points inside either end box belong to that box, not to the line.
  return !(Pblk1 && Pblk1->Contains(x, y)) && !(Pblk2 && Pblk2->Contains(x, y));
}

bool TDrawLine::Contains(std::int32_t x, std::int32_t y) const {
  if (!Pblk1 || !Pblk2 || !CanDropAt(x, y)) return false;
  const TPoint p{x, y};
  for (const TPoint& bend : BendPoints())
    if (std::abs(bend.X - x) <= 5 && std::abs(bend.Y - y) <= 5) return true;
  for (std::size_t i = 1; i < Ppointslist.size(); ++i) {
    // The first and last segments are tested from the border points, so the parts inside the boxes
    // do not count.
    const TPoint a = i == 1 ? FStart : Ppointslist[i - 1];
    const TPoint b = i + 1 == Ppointslist.size() ? FEnd : Ppointslist[i];
    if (OnSegment(p, a, b)) return true;
  }
  return false;
}

TRect TDrawLine::Bounds() const {
  // A line with no points gives an empty rectangle; otherwise the rectangle spans the centres and
  // bends, not the border points.
  if (Ppointslist.empty()) return {};
  TRect r{Ppointslist[0].X, Ppointslist[0].Y, Ppointslist[0].X, Ppointslist[0].Y};
  for (const TPoint& p : Ppointslist) {
    r.Left = std::min(r.Left, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::max(r.Bottom, p.Y);
  }
  return r;
}

void TDrawLine::Write(TWriteFile& writer) {
  VORK_ASSERT(Pblk1 && Pblk2 && Pblk1->ABlock && Pblk2->ABlock);
  writer.WriteInt32(writer.ObjectId(Pblk1->ABlock));
  writer.WriteInt32(writer.ObjectId(Pblk2->ABlock));
  // Only bends are written; the ends come from the boxes when the line is read.
  const std::vector<TPoint> bends = BendPoints();
  writer.WriteInt32(static_cast<std::int32_t>(bends.size()));
  for (const TPoint& p : bends) {
    writer.WriteInt32(p.X);
    writer.WriteInt32(p.Y);
  }
}

void TDrawLine::Read(TReadFile& reader) {
  // The block ids are held until ReadSection finds the boxes; until then Ppointslist holds only
  // the bends.
  reader.ReadInt32(Pblk1ID);
  reader.ReadInt32(Pblk2ID);
  const std::int32_t n = reader.ReadInt32();
  if (n < 0) throw EReadError("Error reading drawblocks");
  Ppointslist.clear();
  // Point by point: a count larger than the file runs out of bytes before it allocates much.
  for (std::int32_t i = 0; i < n; ++i) {
    TPoint p;
    reader.ReadInt32(p.X);
    reader.ReadInt32(p.Y);
    Ppointslist.push_back(p);
  }
}

// ---- TDrawParts

TDrawParts::TDrawParts() {
  // Without a toolkit: an average character width and a line height of a small dialog font.
  TextExtent = [](const std::string& text) { return TPoint{static_cast<std::int32_t>(text.size()) * 6, 13}; };
}

// Clear runs with FClearing set, so destroying the diagram leaves the block links intact.
TDrawParts::~TDrawParts() { Clear(); }

TDrawBlock* TDrawParts::AddBlock(const std::string& title, std::int32_t x, std::int32_t y) {
  auto box = std::make_unique<TDrawBlock>(*this);
  box->Title = title;
  box->X = x;
  box->Y = y;
  TDrawBlock* raw = box.get();
  FParts.push_back(std::move(box));
  raw->Render();
  return raw;
}

TDrawLine* TDrawParts::AddLine(TDrawBlock* box1, TDrawBlock* box2) {
  auto line = std::make_unique<TDrawLine>(*this, box1, box2);
  TDrawLine* raw = line.get();
  FParts.push_back(std::move(line));
  return raw;
}

TDrawLine* TDrawParts::Connect(TDrawBlock* box1, TDrawBlock* box2) {
  // The start box may already have at most one outgoing line, so it ends up with at most two.
  VORK_ASSERT(box1 && box2 && box1 != box2 && box1->OutgoingLines() < 2);
  TDrawLine* line = AddLine(box1, box2);
  // Blocks are linked only when both boxes are bound.
  if (box1->ABlock && box2->ABlock) box1->ABlock->LinkTo(box2->ABlock);
  return line;
}

int TDrawParts::IndexOf(const TDrawPart* part) const {
  for (std::size_t i = 0; i < FParts.size(); ++i)
    if (FParts[i].get() == part) return static_cast<int>(i);
  return -1;
}

TDrawLine* TDrawParts::FindLine(const TDrawBlock* from, const TDrawBlock* to) const {
  for (const auto& p : FParts)
    if (p->PartType() == depLINE) {
      auto* l = static_cast<TDrawLine*>(p.get());
      if (l->Pblk1 == from && l->Pblk2 == to) return l;
    }
  return nullptr;
}

TDrawPart* TDrawParts::GetPartAt(std::int32_t x, std::int32_t y) const {
  // The search runs from the end, so the part on top wins.
  for (auto it = FParts.rbegin(); it != FParts.rend(); ++it)
    if ((*it)->Contains(x, y)) return it->get();
  return nullptr;
}

TDrawPart* TDrawParts::Selected() const {
  for (const auto& p : FParts)
    if (p->Selected) return p.get();
  return nullptr;
}

void TDrawParts::BringToFront(TDrawPart* part) {
  const int i = IndexOf(part);
  if (i < 0) return;
  auto owned = std::move(FParts[static_cast<std::size_t>(i)]);
  FParts.erase(FParts.begin() + i);
  // Moving the part to the end puts it on top for GetPartAt.
  FParts.push_back(std::move(owned));
}

TRect TDrawParts::BoundingRect() const {
  // An empty diagram yields a default TRect.
  TRect r;
  bool first = true;
  for (const auto& p : FParts) {
    const TRect b = p->Bounds();
    if (first) {
      r = b;
      first = false;
      continue;
    }
    r.Left = std::min(r.Left, b.Left);
    r.Top = std::min(r.Top, b.Top);
    r.Right = std::max(r.Right, b.Right);
    r.Bottom = std::max(r.Bottom, b.Bottom);
  }
  return r;
}

void TDrawParts::DeletePart(TDrawPart* part) {
  auto it = std::find_if(FParts.begin(), FParts.end(), [&](const auto& p) { return p.get() == part; });
  if (it == FParts.end()) return;
  // The part is moved out first so it stays alive while its line links are read. It is destroyed
  // when owned leaves scope, and a box's destructor then calls DeletePart for each of its lines,
  // with the box already gone from FParts.
  std::unique_ptr<TDrawPart> owned = std::move(*it);
  FParts.erase(it);
  // Dropping the part from the multi-selection keeps FMulti free of destroyed boxes.
  FMulti.erase(std::remove(FMulti.begin(), FMulti.end(), part), FMulti.end());
  // Deleting a line also unlinks its blocks, unless the whole diagram is being cleared.
  if (part->PartType() == depLINE) {
    auto* line = static_cast<TDrawLine*>(part);
    if (!FClearing && line->Pblk1 && line->Pblk2 && line->Pblk1->ABlock && line->Pblk2->ABlock)
      line->Pblk1->ABlock->Unlink(line->Pblk2->ABlock);
  }
  // `owned` destroys the part; a box takes its lines with it.
}

void TDrawParts::Clear() {
  // FClearing keeps DeletePart from unlinking blocks during a full clear.
  FClearing = true;
  FMulti.clear();
  while (!FParts.empty()) DeletePart(FParts.back().get());
  FClearing = false;
}

void TDrawParts::ToggleMultiSelect(TDrawPart* part) {
  if (!part || !part->CanMultiselect()) return;
  auto* box = static_cast<TDrawBlock*>(part);
  // The first toggle also adds the part already selected, which makes it FMulti's first entry and
  // the alignment reference.
  if (FMulti.empty())
    if (TDrawPart* current = Selected(); current && current != part && current->CanMultiselect())
      FMulti.push_back(static_cast<TDrawBlock*>(current));
  auto it = std::find(FMulti.begin(), FMulti.end(), box);
  // A box not in the set joins it and is selected; a box already in it leaves and is deselected.
  if (it == FMulti.end()) {
    FMulti.push_back(box);
    box->Selected = true;
  } else {
    FMulti.erase(it);
    box->Selected = false;
  }
}

void TDrawParts::ClearMultiSelect() {
  for (TDrawBlock* b : FMulti) b->Selected = false;
  FMulti.clear();
}

bool TDrawParts::AlignSelection(TAlignV vertical, TAlignH horizontal) {
  // Alignment needs the reference box and at least one other.
  if (FMulti.size() < 2) return false;
  const TDrawBlock* ref = FMulti.front();
  const TPoint rc = ref->Centre();
  for (std::size_t i = 1; i < FMulti.size(); ++i) {
    TDrawBlock* b = FMulti[i];
    switch (vertical) {
    case alvNone: break;
    case alvTop: b->Y = ref->Y; break;
    case alvBottom: b->Y = ref->Y + ref->Height() - b->Height(); break;
    case alvCentre:
      // Centre alignment skips a move to a negative coordinate: a reference centre of Y 35 and a
      // box 80 high give -5, so Y stays as it is.
      if (const std::int32_t y = rc.Y - b->Height() / 2; y >= 0) b->Y = y;
      break;
    }
    switch (horizontal) {
    case alhNone: break;
    case alhLeft: b->X = ref->X; break;
    case alhRight: b->X = ref->X + ref->Width() - b->Width(); break;
    case alhCentre:
      if (const std::int32_t x = rc.X - b->Width() / 2; x >= 0) b->X = x;
      break;
    }
    // Only the moved box's lines are recomputed; their far ends keep their positions.
    for (TDrawLine* l : b->Plinelist) l->UpdateGeometry();
  }
  return true;
}

void TDrawParts::WriteSection(TWriteFile& writer) {
  // The count comes first, then each part in FParts order with its type tag and record.
  writer.WriteInt32(Count());
  for (const auto& p : FParts) {
    writer.WriteInt32(p->PartType());
    p->Write(writer);
  }
}

void TDrawParts::ReadSection(TReadFile& reader, std::vector<TDrawBlock*>& unbound) {
  // Records where this section's parts start, so a failure removes only those parts.
  const std::size_t firstNew = FParts.size();
  const std::size_t firstUnbound = unbound.size();
  try {
    const std::int32_t count = reader.ReadInt32();
    if (count < 0) throw EReadError("Error reading drawblocks");
    std::vector<TDrawBlock*> boxes;
    std::vector<TDrawLine*> lines;
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int32_t type = reader.ReadInt32();
      if (type == depBLOCK) {
        // The title and position are placeholders that Read overwrites; the box is also listed as
        // unbound for the caller to bind.
        TDrawBlock* box = AddBlock("nothing", 1, 1);
        box->Read(reader);
        boxes.push_back(box);
        unbound.push_back(box);
      } else if (type == depLINE) {
        auto line = std::make_unique<TDrawLine>(*this, nullptr, nullptr);
        lines.push_back(line.get());
        // The line enters FParts before its record is read, so the rollback deletes it too.
        FParts.push_back(std::move(line));
        lines.back()->Read(reader);
      } else {
        throw EReadError("Error reading drawblocks");
      }
    }
    // A section of exactly one part that is not a box is refused.
    if (count == 1 && boxes.empty()) throw EReadError("Error reading drawblocks");
    auto find = [&boxes](std::int32_t id) -> TDrawBlock* {
      // Ids resolve only against boxes from this section.
      for (TDrawBlock* b : boxes)
        if (b->Pblockid == id) return b;
      return nullptr;
    };
    for (TDrawLine* line : lines) {
      TDrawBlock* from = find(line->Pblk1ID);
      TDrawBlock* to = find(line->Pblk2ID);
      if (!from || !to || from == to) throw EReadError("Error reading drawblocks");
      // Centres are added around the stored bends, giving Attach and UpdateGeometry the full point
      // list.
      line->Ppointslist.insert(line->Ppointslist.begin(), from->Centre());
      line->Ppointslist.push_back(to->Centre());
      line->Attach(from, to);
      line->Pblk1ID = -1;
      line->Pblk2ID = -1;
    }
  } catch (const EFilerError&) {
    // Rollback: the unbound entries added here are dropped, and this section's parts are deleted
    // with FClearing set so no block links are undone; the caller sees a single EReadError.
    unbound.resize(firstUnbound);
    FClearing = true;
    while (FParts.size() > firstNew) DeletePart(FParts.back().get());
    FClearing = false;
    throw EReadError("Error reading drawblocks");
  }
}

} // namespace vork
