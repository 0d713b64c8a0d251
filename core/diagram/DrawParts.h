#pragma once
// The block diagram as data: boxes (one per block) and lines (one per link), their
// geometry, hit tests and file records. The editor window only draws these and forwards
// the user's edits; nothing here draws.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TBlock;
class TDrawParts;
class TDrawLine;
class TReadFile;
class TWriteFile;

enum TDrawPartType { depBLOCK = 0, depLINE = 1 };

struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
  bool operator==(const TRect&) const = default;
};

// P lies near the segment A-B: inside their bounding box (widened by 3 pixels where A and B
// differ by at most 9) and less than 10 pixels (rounded) from the line through them.
bool OnSegment(TPoint p, TPoint a, TPoint b);

class TDrawPart {
public:
  explicit TDrawPart(TDrawParts& parts) : Pdrawparts(&parts) {}
  TDrawPart(const TDrawPart&) = delete;
  TDrawPart& operator=(const TDrawPart&) = delete;
  virtual ~TDrawPart() = default;

  virtual bool Contains(std::int32_t x, std::int32_t y) const = 0;
  virtual bool CanDropAt(std::int32_t x, std::int32_t y) const = 0;
  virtual bool CanMultiselect() const = 0;
  virtual void Write(TWriteFile& writer) = 0;
  virtual void Read(TReadFile& reader) = 0;
  virtual TDrawPartType PartType() const = 0;
  virtual TRect Bounds() const = 0;

  // Selecting a part deselects every other part.
  void SetSelected(bool flag);

  bool Selected = false;
  TDrawParts* Pdrawparts;
};

class TDrawBlock : public TDrawPart {
public:
  using TDrawPart::TDrawPart;
  ~TDrawBlock() override;

  bool Contains(std::int32_t x, std::int32_t y) const override;
  bool CanDropAt(std::int32_t, std::int32_t) const override { return true; }
  bool CanMultiselect() const override { return true; }
  // Title, icon file (when set), corner, then the ObjectId of the block.
  void Write(TWriteFile& writer) override;
  void Read(TReadFile& reader) override;
  TDrawPartType PartType() const override { return depBLOCK; }
  TRect Bounds() const override;

  // Binds the box to its block; refused when the box waits for another block id.
  bool BindBlock(TBlock* block);
  // Sets the title, re-renders the box and names the block after it.
  void SetTitle(const std::string& title);
  // Keeps the icon file only when it exists.
  void SetIconFile(const std::string& fileName);
  // Recomputes the box's size from its title, icon and start state.
  void Render();
  bool Rendered() const { return FSide > 0; }
  std::int32_t Width() const;
  std::int32_t Height() const { return Width(); }
  TPoint Centre() const;
  // True when at least one line ends at this box.
  bool HasPathsTo() const;
  // Re-creates the block's links from the lines that start at this box.
  void RelinkBlock();
  int OutgoingLines() const;
  // Destroys every line of the box and forgets the block.
  void DestroyLinesAndForgetBlock();

  TBlock* ABlock = nullptr;
  std::string IconFileName;
  std::int32_t Pblockid = -1;
  std::int32_t X = 1;
  std::int32_t Y = 1;
  TPoint StartVector; // pointer offset from the corner while the box is dragged
  std::string Title;
  std::vector<TDrawLine*> Plinelist;

private:
  std::int32_t FSide = 0; // 0 until rendered
};

class TDrawLine : public TDrawPart {
public:
  // A line between two boxes registers with both; a line read from a file has no boxes until
  // its ids are resolved.
  TDrawLine(TDrawParts& parts, TDrawBlock* from, TDrawBlock* to);
  ~TDrawLine() override;

  bool Contains(std::int32_t x, std::int32_t y) const override;
  bool CanDropAt(std::int32_t x, std::int32_t y) const override;
  bool CanMultiselect() const override { return false; }
  // The two blocks' ObjectIds, then the bend points.
  void Write(TWriteFile& writer) override;
  void Read(TReadFile& reader) override;
  TDrawPartType PartType() const override { return depLINE; }
  TRect Bounds() const override;

  // Attaches the line read from a file to its two boxes.
  void Attach(TDrawBlock* from, TDrawBlock* to);
  std::vector<TPoint> BendPoints() const;
  // Moves bend point i (0-based among the bend points); it goes away when it then lies on
  // the straight way between its neighbours.
  void MoveBendPoint(std::size_t index, TPoint to);
  // Inserts a bend point into the segment that starts at polyline point `segment`.
  void InsertBendPoint(std::size_t segment, TPoint at);
  // Recomputes the centres and the points where the polyline leaves and enters the boxes.
  void UpdateGeometry();
  TPoint StartPoint() const { return FStart; }
  TPoint EndPoint() const { return FEnd; }

  TDrawBlock* Pblk1;
  TDrawBlock* Pblk2;
  std::vector<TPoint> Ppointslist; // centre of Pblk1, bend points, centre of Pblk2
  std::int32_t Pblk1ID = -1;
  std::int32_t Pblk2ID = -1;

private:
  void RemoveStraightBends();
  TPoint FStart;
  TPoint FEnd;
};

class TDrawParts {
public:
  TDrawParts();
  TDrawParts(const TDrawParts&) = delete;
  TDrawParts& operator=(const TDrawParts&) = delete;
  ~TDrawParts();

  TDrawBlock* AddBlock(const std::string& title, std::int32_t x, std::int32_t y);
  // A plain line between two boxes (the blocks are not linked).
  TDrawLine* AddLine(TDrawBlock* box1, TDrawBlock* box2);
  // The editor's Connect: adds the line and links box1's block to box2's.
  TDrawLine* Connect(TDrawBlock* box1, TDrawBlock* box2);
  // Removes and destroys a part; a box takes its lines along, a line unlinks its blocks.
  void DeletePart(TDrawPart* part);
  void Clear();
  int Count() const { return static_cast<int>(FParts.size()); }
  TDrawPart* Part(int index) const { return FParts[static_cast<std::size_t>(index)].get(); }
  int IndexOf(const TDrawPart* part) const;
  TDrawLine* FindLine(const TDrawBlock* from, const TDrawBlock* to) const;
  // Hit test, last part first.
  TDrawPart* GetPartAt(std::int32_t x, std::int32_t y) const;
  TDrawPart* Selected() const;
  // Moves a part to the end of the list (drawn on top).
  void BringToFront(TDrawPart* part);
  TRect BoundingRect() const;

  // The multi-selection (boxes only).
  void ToggleMultiSelect(TDrawPart* part);
  void ClearMultiSelect();
  const std::vector<TDrawBlock*>& MultiSelection() const { return FMulti; }
  enum TAlignH { alhNone, alhLeft, alhRight, alhCentre };
  enum TAlignV { alvNone, alvTop, alvBottom, alvCentre };
  // Aligns the multi-selection on its first box; false ("Nothing to align") with fewer than two.
  bool AlignSelection(TAlignV vertical, TAlignH horizontal);

  // The diagram section of the experiment file.
  void WriteSection(TWriteFile& writer);
  // Reads the section; the boxes read are appended to `unbound` for the blocks to take.
  // Any failure removes what was read and raises EReadError "Error reading drawblocks".
  void ReadSection(TReadFile& reader, std::vector<TDrawBlock*>& unbound);

  // Text size on the box canvas; the desktop program installs its font metrics.
  std::function<TPoint(const std::string&)> TextExtent;

private:
  friend class TDrawPart;
  std::vector<std::unique_ptr<TDrawPart>> FParts;
  std::vector<TDrawBlock*> FMulti;
  bool FClearing = false;
};

} // namespace vork
