#pragma once
// The block diagram as data: boxes (one per block) and lines (one per link). The editor
// window only draws these and forwards the user's edits.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TBlock;
class TDrawParts;
class TDrawLine;

enum TDrawPartType { depBLOCK = 0, depLINE = 1 };

struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  bool operator==(const TPoint&) const = default;
};

class TDrawPart {
public:
  explicit TDrawPart(TDrawParts& parts) : Pdrawparts(&parts) {}
  TDrawPart(const TDrawPart&) = delete;
  TDrawPart& operator=(const TDrawPart&) = delete;
  virtual ~TDrawPart() = default;
  virtual TDrawPartType PartType() const = 0;
  virtual bool Contains(std::int32_t x, std::int32_t y) const = 0;
  virtual bool CanMultiselect() const = 0;

  bool Selected = false;
  TDrawParts* Pdrawparts;
};

class TDrawBlock : public TDrawPart {
public:
  using TDrawPart::TDrawPart;
  ~TDrawBlock() override;
  TDrawPartType PartType() const override { return depBLOCK; }
  bool Contains(std::int32_t x, std::int32_t y) const override;
  bool CanMultiselect() const override { return true; }

  // Binds the box to its block; refused when the box waits for another block id.
  bool BindBlock(TBlock* block);
  void SetTitle(const std::string& title);
  TPoint Centre() const;
  // True when at least one line ends at this box.
  bool HasPathsTo() const;
  // Re-creates the block's links from the lines that start at this box.
  void RelinkBlock();

  TBlock* ABlock = nullptr;
  std::string IconFileName;
  std::int32_t Pblockid = -1;
  std::int32_t X = 1;
  std::int32_t Y = 1;
  std::string Title;
  std::vector<TDrawLine*> Plinelist;

  static constexpr std::int32_t kWidth = 64;
  static constexpr std::int32_t kHeight = 64;
};

class TDrawLine : public TDrawPart {
public:
  TDrawLine(TDrawParts& parts, TDrawBlock* from, TDrawBlock* to);
  ~TDrawLine() override;
  TDrawPartType PartType() const override { return depLINE; }
  bool Contains(std::int32_t x, std::int32_t y) const override;
  bool CanMultiselect() const override { return false; }

  TDrawBlock* Pblk1;
  TDrawBlock* Pblk2;
  std::vector<TPoint> Ppointslist; // centre of Pblk1, bend points, centre of Pblk2
  std::int32_t Pblk1ID = -1;
  std::int32_t Pblk2ID = -1;
};

class TDrawParts {
public:
  TDrawParts() = default;
  TDrawParts(const TDrawParts&) = delete;
  TDrawParts& operator=(const TDrawParts&) = delete;
  ~TDrawParts();

  TDrawBlock* AddBlock(const std::string& title, std::int32_t x, std::int32_t y);
  // A line from box1 to box2; also links box1's block to box2's.
  TDrawLine* AddLine(TDrawBlock* box1, TDrawBlock* box2);
  void DeletePart(TDrawPart* part);
  void Clear();
  int Count() const { return static_cast<int>(FParts.size()); }
  TDrawPart* Part(int index) const { return FParts[static_cast<std::size_t>(index)].get(); }
  TDrawLine* FindLine(const TDrawBlock* from, const TDrawBlock* to) const;

private:
  friend class TDrawBlock;
  void Remove(TDrawPart* part);
  std::vector<std::unique_ptr<TDrawPart>> FParts;
  bool FClearing = false;
};

} // namespace vork
