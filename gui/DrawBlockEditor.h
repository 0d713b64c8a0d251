#pragma once
// The block-diagram editor: draws core's diagram parts (boxes and lines) and turns the
// user's mouse and keyboard into edits of that model. It keeps no parts of its own; the
// multi-selection is a list of boxes that is checked against the model before every use.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace vork {
class TExperiment;
class TDrawParts;
class TDrawPart;
class TDrawBlock;
class TDrawLine;
struct TPoint;
} // namespace vork

namespace vork::gui {

class TDrawBlockEditor : public QWidget {
  Q_OBJECT
public:
  explicit TDrawBlockEditor(QWidget* parent = nullptr);

  // Remembers the experiment; with addFirstBlock a first box is added at (0, 0).
  void SetExperiment(TExperiment* experiment, bool addFirstBlock);
  TExperiment* Experiment() const { return FExperiment; }
  // Run state, for the editing refusals.
  void SetRunningQuery(std::function<bool()> running) { FRunning = std::move(running); }

  void Draw() { update(); updateGeometry(); }
  TDrawPart* GetPartAt(int x, int y) const;
  TDrawPart* GetSelectedDrawPart() const;
  std::vector<TDrawBlock*> MultiSelection() const;
  // The pointer in editor coordinates, and whether it lies inside the editor.
  bool GetCursorPoint(QPoint& point) const;

  // The box's square as drawn (its bitmap's rectangle).
  QRect BoxRect(const TDrawBlock* box) const;
  QPoint BoxCentre(const TDrawBlock* box) const;
  // Bounding rectangle of every part.
  QRect PartsBounds() const;
  int OutgoingLines(const TDrawBlock* box) const;

  // Commands of the pop-up menu.
  void AddBlockClick();
  // Add Block with the box's corner at a point of the editor (the pop-up's right-click).
  void AddBlockAt(QPoint at);
  void ConnectBlockClick();
  void DeleteClick();
  void AlignBlocksClick();
  void EditBlockClick();
  // Align without the dialog: horizontal 0 no change, 1 left sides, 2 right sides,
  // 3 centres; vertical 0 no change, 1 tops, 2 bottoms, 3 centres.
  void AlignSelection(int horizontal, int vertical);
  // Selection as the mouse would make it (tests, the experiment view).
  void SelectPart(TDrawPart* part);
  void ToggleMultiSelect(TDrawPart* part);
  void ClearMultiSelection();
  // Connects two boxes as Connect followed by a drop on `to` does.
  bool ConnectBoxes(TDrawBlock* from, TDrawBlock* to);
  bool Connecting() const { return FConnectFrom != nullptr; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

signals:
  // An edit changed the experiment (the window sets "Modified").
  void Changed();
  // A right-button press: the pop-up menu belongs to the window.
  void PopupRequested(QPoint globalPos);
  // A user-facing message (the window shows it through the user interface).
  void Message(const QString& text);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  TDrawParts* Parts() const;
  bool Running() const { return FRunning && FRunning(); }
  bool Exists(const TDrawPart* part) const;
  void Prune();
  void DrawBox(QPainter& p, TDrawBlock* box) const;
  void DrawLine(QPainter& p, TDrawLine* line) const;
  // Keeps the polyline's first and last points on the boxes' centres.
  void SyncLineEnds(TDrawLine* line) const;
  int LineBendPointAt(const TDrawLine* line, QPoint p) const;
  int LineSegmentAt(const TDrawLine* line, QPoint p) const;
  bool LineContains(const TDrawLine* line, QPoint p) const;
  void EndPartDrag(QPoint pos);
  void FinishConnect(QPoint pos);

  TExperiment* FExperiment = nullptr;
  std::function<bool()> FRunning;
  // Part drag in progress.
  TDrawPart* FDragPart = nullptr;
  QPoint FPressPos;
  QPoint FStartVector;
  QPoint FDragPos;
  bool FDragging = false;
  int FDragBend = -1;    // the bend point being moved (polyline index), or -1
  int FDragSegment = -1; // the segment that gets a new bend point (index of its first point)
  // Connect in progress.
  TDrawBlock* FConnectFrom = nullptr;
  QPoint FConnectPos;
};

} // namespace vork::gui
