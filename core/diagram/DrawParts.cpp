#include "diagram/DrawParts.h"

#include "base/Assert.h"
#include "experiment/Block.h"

#include <algorithm>
#include <cstdlib>

namespace vork {

TDrawBlock::~TDrawBlock() {
  // Lines cannot outlive either of their boxes.
  while (!Plinelist.empty()) Pdrawparts->DeletePart(Plinelist.back());
}

bool TDrawBlock::Contains(std::int32_t x, std::int32_t y) const {
  return x >= X && x < X + kWidth && y >= Y && y < Y + kHeight;
}

bool TDrawBlock::BindBlock(TBlock* block) {
  if (Pblockid != -1 && Pblockid != block->ReadBlockID()) return false;
  ABlock = block;
  Pblockid = -1;
  return true;
}

void TDrawBlock::SetTitle(const std::string& title) {
  Title = title;
  if (ABlock) ABlock->SetBlockName(title);
}

TPoint TDrawBlock::Centre() const { return {X + kWidth / 2, Y + kHeight / 2}; }

bool TDrawBlock::HasPathsTo() const {
  return std::any_of(Plinelist.begin(), Plinelist.end(), [this](const TDrawLine* l) { return l->Pblk2 == this; });
}

void TDrawBlock::RelinkBlock() {
  VORK_ASSERT(ABlock);
  for (TDrawLine* line : Plinelist)
    if (line->Pblk1 == this && line->Pblk2->ABlock) ABlock->SetLinkFromFile(line->Pblk2->ABlock);
}

TDrawLine::TDrawLine(TDrawParts& parts, TDrawBlock* from, TDrawBlock* to)
    : TDrawPart(parts), Pblk1(from), Pblk2(to) {
  if (from && to) {
    VORK_ASSERT(from != to);
    from->Plinelist.push_back(this);
    to->Plinelist.push_back(this);
    Ppointslist = {from->Centre(), to->Centre()};
  }
}

TDrawLine::~TDrawLine() {
  for (TDrawBlock* box : {Pblk1, Pblk2}) {
    if (!box) continue;
    auto& l = box->Plinelist;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
  }
}

bool TDrawLine::Contains(std::int32_t x, std::int32_t y) const {
  // Within three pixels of a segment of the polyline.
  for (std::size_t i = 1; i < Ppointslist.size(); ++i) {
    const double x1 = Ppointslist[i - 1].X, y1 = Ppointslist[i - 1].Y;
    const double x2 = Ppointslist[i].X, y2 = Ppointslist[i].Y;
    const double dx = x2 - x1, dy = y2 - y1;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - x1) * dx + (y - y1) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = x1 + t * dx - x, py = y1 + t * dy - y;
    if (px * px + py * py <= 9.0) return true;
  }
  return false;
}

TDrawParts::~TDrawParts() { Clear(); }

TDrawBlock* TDrawParts::AddBlock(const std::string& title, std::int32_t x, std::int32_t y) {
  auto box = std::make_unique<TDrawBlock>(*this);
  box->Title = title;
  box->X = x;
  box->Y = y;
  TDrawBlock* raw = box.get();
  FParts.push_back(std::move(box));
  return raw;
}

TDrawLine* TDrawParts::AddLine(TDrawBlock* box1, TDrawBlock* box2) {
  auto line = std::make_unique<TDrawLine>(*this, box1, box2);
  TDrawLine* raw = line.get();
  FParts.push_back(std::move(line));
  return raw;
}

TDrawLine* TDrawParts::FindLine(const TDrawBlock* from, const TDrawBlock* to) const {
  for (const auto& p : FParts)
    if (p->PartType() == depLINE) {
      auto* l = static_cast<TDrawLine*>(p.get());
      if (l->Pblk1 == from && l->Pblk2 == to) return l;
    }
  return nullptr;
}

void TDrawParts::DeletePart(TDrawPart* part) {
  auto it = std::find_if(FParts.begin(), FParts.end(), [&](const auto& p) { return p.get() == part; });
  if (it == FParts.end()) return;
  std::unique_ptr<TDrawPart> owned = std::move(*it);
  FParts.erase(it);
  if (part->PartType() == depLINE) {
    auto* line = static_cast<TDrawLine*>(part);
    if (!FClearing && line->Pblk1 && line->Pblk2 && line->Pblk1->ABlock && line->Pblk2->ABlock)
      line->Pblk1->ABlock->Unlink(line->Pblk2->ABlock);
  }
  // `owned` destroys the part; a box takes its lines with it.
}

void TDrawParts::Clear() {
  FClearing = true;
  while (!FParts.empty()) DeletePart(FParts.back().get());
  FClearing = false;
}

} // namespace vork
