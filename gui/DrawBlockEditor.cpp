/*
 * Draws the experiment's diagram parts and turns mouse and keyboard input into edits of that
 * model. Every method reaches the model through Parts(), which is null until SetExperiment gives
 * an experiment. Paint, press and the drag and delete steps first call Prune, so a remembered drag
 * part or connect source that the model no longer holds is forgotten. A left press on a part
 * records a drag, moves beyond the drag distance show a dashed outline, and release commits it
 * through EndPartDrag. Connect mode starts from the selected box with mouse tracking on and ends
 * at the next press or Escape. Most edits are refused while the running query answers true.
 */
#include "DrawBlockEditor.h"

#include "AlignForm.h"
#include "NodeImages.h"
#include "QtText.h"
#include "diagram/DrawParts.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"

#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace vork::gui {

namespace {

// Manhattan distance in pixels from the press before a drag starts: a press at (10,10) and a move
// to (14,15) gives 4+5=9, which is still no drag.
constexpr int kDragDistance = 10;
// A bend point is grabbed when the press lies within 5 pixels of it on both axes.
constexpr int kBendGrab = 5;
constexpr int kArrowLength = 15;
constexpr int kDefaultIconSide = 16; // the default icons' size, which the box size assumes
constexpr int kIconSide = 32;        // icon files are drawn at this size

// Icon files are cached by name in a static hash and scaled once to 32 pixels, keeping their
// aspect ratio. An empty name, a missing file or an image that does not load falls back to the
// default icon at 16 pixels: index 0 for a start block, 1 otherwise.
QPixmap BoxIcon(const TDrawBlock* box) {
  static QHash<QString, QPixmap> cache;
  const QString file = ToQ(box->IconFileName);
  if (!file.isEmpty() && QFileInfo::exists(file)) {
    auto it = cache.find(file);
    if (it == cache.end())
      it = cache.insert(file, QPixmap(file).scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    if (!it->isNull()) return *it;
  }
  const bool start = box->ABlock && box->ABlock->IsStartBlock;
  return DefaultBlockIcon(start ? 0 : 1).scaled(kDefaultIconSide, kDefaultIconSide, Qt::KeepAspectRatio,
                                                Qt::SmoothTransformation);
}

QPoint ToQ(const TPoint& p) { return {p.X, p.Y}; }
TPoint FromQPoint(QPoint p) { return {p.x(), p.y()}; }
// QRect built from two corners includes both corners, so subtracting 1 keeps TRect's Right and
// Bottom exclusive: Left 0 and Right 10 give width 10.
QRect ToQ(const TRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)); }

// The polyline as drawn: start point, bend points, end point.
QPolygon DrawnPolyline(TDrawLine* line) {
  // The geometry is refreshed first so that the end points follow boxes that have moved.
  line->UpdateGeometry();
  QPolygon poly;
  poly << ToQ(line->StartPoint());
  for (const TPoint& p : line->BendPoints()) poly << ToQ(p);
  poly << ToQ(line->EndPoint());
  return poly;
}

} // namespace

TDrawBlockEditor::TDrawBlockEditor(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::ClickFocus);
  setAutoFillBackground(true);
  setObjectName(QStringLiteral("DrawBlockEditor"));
}

TDrawParts* TDrawBlockEditor::Parts() const { return FExperiment ? &FExperiment->Diagram() : nullptr; }

void TDrawBlockEditor::SetExperiment(TExperiment* experiment, bool addFirstBlock) {
  // The drag and connect pointers are cleared because they point into the previous experiment's
  // diagram.
  FExperiment = experiment;
  FDragPart = nullptr;
  FDragging = false;
  FConnectFrom = nullptr;
  if (TDrawParts* parts = Parts()) {
    // Box sizes follow the title as drawn with this widget's font.
    parts->TextExtent = [this](const std::string& text) {
      const QFontMetrics fm(font());
      return TPoint{fm.horizontalAdvance(vork::gui::ToQ(text)), fm.height()};
    };
    // Boxes are rendered again so that their sizes follow this widget's font through TextExtent.
    for (int i = 0; i < parts->Count(); ++i)
      if (parts->Part(i)->PartType() == depBLOCK) static_cast<TDrawBlock*>(parts->Part(i))->Render();
    if (addFirstBlock) {
      // The name counts every part, lines included: an empty diagram gives "Block 0".
      TDrawBlock* box = parts->AddBlock("Block " + std::to_string(parts->Count()), 0, 0);
      FExperiment->AddBlock(box);
    }
  }
  Draw();
}

bool TDrawBlockEditor::Exists(const TDrawPart* part) const {
  TDrawParts* parts = Parts();
  return parts && part && parts->IndexOf(part) >= 0;
}

void TDrawBlockEditor::Prune() {
  if (FDragPart && !Exists(FDragPart)) {
    FDragPart = nullptr;
    FDragging = false;
  }
  if (FConnectFrom && !Exists(FConnectFrom)) FConnectFrom = nullptr;
}

QRect TDrawBlockEditor::BoxRect(const TDrawBlock* box) const {
  // The box is rendered lazily on first use; const_cast is needed because rendering changes the
  // box.
  if (!box->Rendered()) const_cast<TDrawBlock*>(box)->Render();
  return ToQ(box->Bounds());
}

QPoint TDrawBlockEditor::BoxCentre(const TDrawBlock* box) const { return ToQ(box->Centre()); }

QRect TDrawBlockEditor::PartsBounds() const {
  TDrawParts* parts = Parts();
  if (!parts || parts->Count() == 0) return {};
  return ToQ(parts->BoundingRect());
}

QSize TDrawBlockEditor::sizeHint() const {
  const QRect b = PartsBounds();
  // Keeps a 40-pixel margin beyond the parts, with a minimum of 200x150. Parts reaching (300,100)
  // give (340,150).
  return {std::max(200, b.right() + 40), std::max(150, b.bottom() + 40)};
}

int TDrawBlockEditor::OutgoingLines(const TDrawBlock* box) const { return box->OutgoingLines(); }

void TDrawBlockEditor::SyncLineEnds(TDrawLine* line) const { line->UpdateGeometry(); }

TDrawPart* TDrawBlockEditor::GetPartAt(int x, int y) const {
  TDrawParts* parts = Parts();
  return parts ? parts->GetPartAt(x, y) : nullptr;
}

TDrawPart* TDrawBlockEditor::GetSelectedDrawPart() const {
  TDrawParts* parts = Parts();
  return parts ? parts->Selected() : nullptr;
}

std::vector<TDrawBlock*> TDrawBlockEditor::MultiSelection() const {
  TDrawParts* parts = Parts();
  return parts ? parts->MultiSelection() : std::vector<TDrawBlock*>();
}

bool TDrawBlockEditor::GetCursorPoint(QPoint& point) const {
  point = mapFromGlobal(QCursor::pos());
  return rect().contains(point);
}

int TDrawBlockEditor::LineBendPointAt(const TDrawLine* line, QPoint p) const {
  // Returns the index in the bend list of the first bend within the grab square, or -1.
  const std::vector<TPoint> bends = line->BendPoints();
  for (std::size_t i = 0; i < bends.size(); ++i)
    if (std::abs(bends[i].X - p.x()) <= kBendGrab && std::abs(bends[i].Y - p.y()) <= kBendGrab) return static_cast<int>(i);
  return -1;
}

int TDrawBlockEditor::LineSegmentAt(const TDrawLine* line, QPoint p) const {
  // Returns the index of the segment's first point in the drawn polyline, so segment 0 starts at
  // the line's start point.
  const QPolygon poly = DrawnPolyline(const_cast<TDrawLine*>(line));
  for (int i = 0; i + 1 < poly.size(); ++i)
    if (OnSegment(FromQPoint(p), FromQPoint(poly[i]), FromQPoint(poly[i + 1]))) return i;
  return -1;
}

bool TDrawBlockEditor::LineContains(const TDrawLine* line, QPoint p) const { return line->Contains(p.x(), p.y()); }

void TDrawBlockEditor::DrawBox(QPainter& p, TDrawBlock* box) const {
  const QRect r = BoxRect(box);
  p.fillRect(r, palette().color(QPalette::Button));
  p.setPen(QPen(palette().color(QPalette::Dark), 1));
  // A 1-pixel pen draws a rectangle one pixel wider and taller than the rectangle itself, so the
  // outline is shrunk to stay inside r.
  p.drawRect(r.adjusted(0, 0, -1, -1));
  if (box->Selected) {
    p.save();
    p.setPen(QPen(palette().color(QPalette::Highlight), 5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The highlight frame is 5 pixels wide and sits inside the border.
    p.drawRect(r.adjusted(2, 2, -3, -3));
    p.restore();
  }
  const QFontMetrics fm(font());
  const int th = fm.height();
  const QString title = vork::gui::ToQ(box->Title);
  // The title sits 5 pixels above the bottom of the box; the icon is centred in the space above
  // it.
  const int titleTop = r.height() - th - 5;
  p.setPen(palette().color(QPalette::ButtonText));
  p.drawText(QRect(r.x(), r.y() + titleTop, r.width(), th), Qt::AlignHCenter | Qt::AlignTop, title);
  const QPixmap icon = BoxIcon(box);
  if (!icon.isNull())
    p.drawPixmap(r.x() + (r.width() - icon.width()) / 2, r.y() + (titleTop - icon.height()) / 2, icon);
}

void TDrawBlockEditor::DrawLine(QPainter& p, TDrawLine* line) const {
  // A line that lacks either end box is not drawn.
  if (!line->Pblk1 || !line->Pblk2) return;
  const QPolygon poly = DrawnPolyline(line);
  const int last = static_cast<int>(poly.size()) - 1;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QColor heavy = line->Selected ? palette().color(QPalette::Highlight) : QColor(0, 0, 0);
  // A heavy 3-pixel line is drawn first and a 1-pixel grey line over it. Polyline points 1 to
  // last-1 are the bend points, and they get square handles when the line is selected.
  p.setPen(QPen(heavy, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(poly);
  if (line->Selected)
    for (int i = 1; i < last; ++i) p.fillRect(QRect(poly[i].x() - 5, poly[i].y() - 5, 10, 10), Qt::black);
  p.setPen(QPen(QColor(128, 128, 128), 1));
  p.drawPolyline(poly);
  // The arrow head: two triangles about the base point 15 pixels back from the end.
  const QPointF end = poly[last], prev = poly[last - 1];
  const double dx = end.x() - prev.x(), dy = end.y() - prev.y();
  const double len = std::hypot(dx, dy);
  // If the end coincides with the previous point, there is no direction, so no head is drawn.
  if (len > 0) {
    const QPointF base(end.x() - dx / len * kArrowLength, end.y() - dy / len * kArrowLength);
    const QPointF v = end - base;
    auto rotate = [&](double angle) {
      const double c = std::cos(angle), s = std::sin(angle);
      return QPointF(base.x() + v.x() * c - v.y() * s, base.y() + v.x() * s + v.y() * c);
    };
    const double third = 2.0 * M_PI / 3.0;
    const QPointF side1 = rotate(third), side2 = rotate(-third);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF({end, side1, base}));
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor(128, 128, 128));
    p.drawPolygon(QPolygonF({end, side2, base}));
  }
  p.restore();
}

void TDrawBlockEditor::paintEvent(QPaintEvent*) {
  Prune();
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Base));
  TDrawParts* parts = Parts();
  if (!parts) return;
  for (int i = 0; i < parts->Count(); ++i) {
    TDrawPart* part = parts->Part(i);
    if (part->PartType() == depBLOCK)
      DrawBox(p, static_cast<TDrawBlock*>(part));
    else
      DrawLine(p, static_cast<TDrawLine*>(part));
  }
  // The outline of a drag in progress, and the rubber line of Connect.
  p.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  if (FDragging && FDragPart) {
    if (FDragPart->PartType() == depBLOCK) {
      QRect r = BoxRect(static_cast<TDrawBlock*>(FDragPart));
      // The outline keeps the press offset: its top-left is the pointer minus the start vector.
      r.moveTopLeft(FDragPos - FStartVector);
      p.drawRect(r);
    } else {
      const QPolygon poly = DrawnPolyline(static_cast<TDrawLine*>(FDragPart));
      // The two neighbours of the bend point or of the segment being changed.
      const int first = FDragBend >= 0 ? FDragBend : FDragSegment;
      const int second = FDragBend >= 0 ? FDragBend + 2 : FDragSegment + 1;
      // When neither a bend nor a segment was found, both indices are -1 and nothing is drawn.
      if (first >= 0 && second < poly.size()) p.drawPolyline(QPolygon({poly[first], FDragPos, poly[second]}));
    }
  }
  if (FConnectFrom) p.drawLine(BoxCentre(FConnectFrom), FConnectPos);
}

void TDrawBlockEditor::SelectPart(TDrawPart* part) {
  // A null part clears the current selection.
  if (part) part->SetSelected(true);
  else if (TDrawPart* selected = GetSelectedDrawPart()) selected->SetSelected(false);
  update();
}

void TDrawBlockEditor::ClearMultiSelection() {
  if (TDrawParts* parts = Parts()) parts->ClearMultiSelect();
  update();
}

void TDrawBlockEditor::ToggleMultiSelect(TDrawPart* part) {
  TDrawParts* parts = Parts();
  // Parts that cannot be multi-selected are ignored.
  if (!parts || !part || !part->CanMultiselect()) return;
  parts->ToggleMultiSelect(part);
  update();
}

void TDrawBlockEditor::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  Prune();
  const QPoint pos = event->position().toPoint();
  // In connect mode every press ends the mode: the left button tries the connection and any other
  // button cancels it.
  if (FConnectFrom) {
    if (event->button() == Qt::LeftButton) {
      FinishConnect(pos);
    } else {
      FConnectFrom = nullptr;
      setMouseTracking(false);
      update();
    }
    return;
  }
  TDrawPart* part = GetPartAt(pos.x(), pos.y());
  // Ctrl with the left button only toggles the multi-selection, with no drag and no single
  // selection.
  if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
    ToggleMultiSelect(part);
    return;
  }
  // A right press keeps the multi-selection for the pop-up; a single part is selected only when no
  // multi-selection is left.
  if (!MultiSelection().empty() && event->button() != Qt::RightButton) ClearMultiSelection();
  if (part) {
    if (MultiSelection().empty()) SelectPart(part);
    if (event->button() == Qt::RightButton) {
      emit PopupRequested(event->globalPosition().toPoint());
      return;
    }
    if (event->button() == Qt::LeftButton) {
      FDragPart = part;
      FPressPos = pos;
      FDragPos = pos;
      FDragging = false;
      FDragBend = FDragSegment = -1;
      if (part->PartType() == depBLOCK) {
        auto* box = static_cast<TDrawBlock*>(part);
        // The start vector is the press's offset from the box's corner, so the box can be placed
        // back under the pointer at the drop.
        FStartVector = pos - QPoint(box->X, box->Y);
        box->StartVector = FromQPoint(FStartVector);
      } else {
        auto* line = static_cast<TDrawLine*>(part);
        // On a line with no bends, the drag adds a bend on segment 0. Otherwise a bend under the
        // press is moved, or else the segment under the press gets a new bend. When neither is
        // found, both stay -1 and the drop does nothing.
        if (line->BendPoints().empty()) FDragSegment = 0;
        else if ((FDragBend = LineBendPointAt(line, pos)) < 0) FDragSegment = LineSegmentAt(line, pos);
      }
    }
    return;
  }
  SelectPart(nullptr);
  if (event->button() == Qt::RightButton) emit PopupRequested(event->globalPosition().toPoint());
}

void TDrawBlockEditor::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (FConnectFrom) {
    FConnectPos = pos;
    update();
    return;
  }
  // Moves are ignored without a left-button drag or while a run is going on.
  if (!FDragPart || !(event->buttons() & Qt::LeftButton) || Running()) return;
  if (!FDragging && (pos - FPressPos).manhattanLength() < kDragDistance) return;
  FDragging = true;
  FDragPos = pos;
  update();
}

void TDrawBlockEditor::mouseReleaseEvent(QMouseEvent* event) {
  // Release always ends the drag, even when EndPartDrag refuses the drop.
  if (FDragging && FDragPart && event->button() == Qt::LeftButton) EndPartDrag(event->position().toPoint());
  FDragging = false;
  FDragPart = nullptr;
  update();
}

void TDrawBlockEditor::EndPartDrag(QPoint pos) {
  Prune();
  // A drop the part refuses leaves the model unchanged and emits nothing.
  if (!FDragPart || !FDragPart->CanDropAt(pos.x(), pos.y())) return;
  if (FDragPart->PartType() == depBLOCK) {
    auto* box = static_cast<TDrawBlock*>(FDragPart);
    Parts()->BringToFront(box);
    const QPoint corner = pos - FStartVector;
    // The corner is clamped to zero: pointer (5,20) with start vector (12,8) gives (-7,12), which
    // becomes (0,12).
    box->X = std::max(0, corner.x());
    box->Y = std::max(0, corner.y());
    // Lines attached to the box are recomputed so their ends follow it.
    for (TDrawLine* line : box->Plinelist) line->UpdateGeometry();
  } else {
    auto* line = static_cast<TDrawLine*>(FDragPart);
    if (FDragBend >= 0) line->MoveBendPoint(static_cast<std::size_t>(FDragBend), FromQPoint(pos));
    else if (FDragSegment >= 0) line->InsertBendPoint(static_cast<std::size_t>(FDragSegment), FromQPoint(pos));
    else return;
  }
  emit Changed();
  // Tells the layout that the size hint may have grown with the moved part.
  updateGeometry();
}

void TDrawBlockEditor::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  TDrawPart* part = GetPartAt(pos.x(), pos.y());
  if (part && part->PartType() == depBLOCK) {
    auto* box = static_cast<TDrawBlock*>(part);
    if (box->ABlock) {
      // The drag state the press recorded is cleared so that it does not become a drag after the
      // edit.
      FDragPart = nullptr;
      FDragging = false;
      try {
        box->ABlock->Edit();
      } catch (const std::exception& e) {
        // Errors from Edit are shown through Message instead of leaving the event handler.
        emit Message(QString::fromUtf8(e.what()));
      }
      update();
    }
  }
}

void TDrawBlockEditor::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && FConnectFrom) {
    FConnectFrom = nullptr;
    setMouseTracking(false);
    update();
    return;
  }
  if (event->key() == Qt::Key_Delete && !Running()) {
    TDrawPart* selected = GetSelectedDrawPart();
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    // Delete acts only while the pointer is over the selected part: a box is tested against its
    // drawn square, a line against its bounds.
    if (selected && selected->PartType() == depBLOCK ? BoxRect(static_cast<TDrawBlock*>(selected)).contains(pointer)
                                                      : selected && ToQ(selected->Bounds()).contains(pointer))
      DeleteClick();
    return;
  }
  // Other keys go to QWidget's default handling.
  QWidget::keyPressEvent(event);
}

void TDrawBlockEditor::AddBlockClick() {
  QPoint at;
  // A pointer outside the editor places the new box at (0,0).
  if (!GetCursorPoint(at)) at = QPoint(0, 0);
  AddBlockAt(at);
}

void TDrawBlockEditor::AddBlockAt(QPoint at) {
  if (!FExperiment || Running()) return;
  TDrawBlock* box = Parts()->AddBlock("Block " + std::to_string(Parts()->Count()), std::max(0, at.x()), std::max(0, at.y()));
  FExperiment->AddBlock(box);
  emit Changed();
  Draw();
}

void TDrawBlockEditor::ConnectBlockClick() {
  TDrawPart* selected = GetSelectedDrawPart();
  // Connect starts only from a selected box and only when no run is going on.
  if (!selected || selected->PartType() != depBLOCK || Running()) return;
  FConnectFrom = static_cast<TDrawBlock*>(selected);
  FConnectPos = BoxCentre(FConnectFrom);
  setMouseTracking(true);
  update();
}

void TDrawBlockEditor::FinishConnect(QPoint pos) {
  TDrawBlock* from = FConnectFrom;
  // Connect mode ends before the target is checked, so a drop on empty space or on the source box
  // simply cancels it.
  FConnectFrom = nullptr;
  setMouseTracking(false);
  TDrawPart* target = GetPartAt(pos.x(), pos.y());
  if (from && target && target->PartType() == depBLOCK && target != from)
    ConnectBoxes(from, static_cast<TDrawBlock*>(target));
  update();
}

bool TDrawBlockEditor::ConnectBoxes(TDrawBlock* from, TDrawBlock* to) {
  // A box with two outgoing lines already is refused; errors from the model are shown through
  // Message and return false.
  if (!from || !to || from == to || Running() || from->OutgoingLines() >= 2) return false;
  try {
    Parts()->Connect(from, to);
  } catch (const std::exception& e) {
    emit Message(QString::fromUtf8(e.what()));
    return false;
  }
  emit Changed();
  Draw();
  return true;
}

void TDrawBlockEditor::DeleteClick() {
  Prune();
  TDrawPart* selected = GetSelectedDrawPart();
  if (!selected || Running()) return;
  try {
    if (selected->PartType() == depBLOCK) {
      auto* box = static_cast<TDrawBlock*>(selected);
      if (TBlock* block = box->ABlock) block->Destroy(); // the block takes its box with it
      else Parts()->DeletePart(box);
    } else {
      Parts()->DeletePart(selected);
    }
  } catch (const std::exception& e) {
    emit Message(QString::fromUtf8(e.what()));
  }
  // Changed is emitted even when the deletion threw.
  emit Changed();
  Draw();
}

void TDrawBlockEditor::EditBlockClick() {
  TDrawPart* selected = GetSelectedDrawPart();
  TBlock* block = selected && selected->PartType() == depBLOCK ? static_cast<TDrawBlock*>(selected)->ABlock : nullptr;
  // When the selection is not a box, the experiment's selected block is edited instead.
  if (!block && FExperiment) block = FExperiment->SelectedBlock();
  if (block) block->Edit();
  update();
}

void TDrawBlockEditor::AlignBlocksClick() {
  TAlignForm form(this);
  if (form.exec() != QDialog::Accepted) return;
  AlignSelection(form.Horizontal(), form.Vertical());
}

void TDrawBlockEditor::AlignSelection(int horizontal, int vertical) {
  TDrawParts* parts = Parts();
  if (!parts) return;
  const TDrawParts::TAlignH h[] = {TDrawParts::alhNone, TDrawParts::alhLeft, TDrawParts::alhRight, TDrawParts::alhCentre};
  const TDrawParts::TAlignV v[] = {TDrawParts::alvNone, TDrawParts::alvTop, TDrawParts::alvBottom, TDrawParts::alvCentre};
  // The codes are clamped to 0..3 and mapped through the tables: horizontal 5 becomes 3 (centres)
  // and -1 becomes 0 (no change). A false result from the model means nothing was aligned, so
  // Changed is not emitted.
  if (!parts->AlignSelection(v[std::clamp(vertical, 0, 3)], h[std::clamp(horizontal, 0, 3)])) {
    emit Message(QStringLiteral("Nothing to align"));
    return;
  }
  emit Changed();
  Draw();
}

} // namespace vork::gui
