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

constexpr int kDragDistance = 10;
constexpr int kBendGrab = 5;
constexpr int kArrowLength = 15;

QPixmap BoxIcon(const TDrawBlock* box) {
  static QHash<QString, QPixmap> cache;
  const QString file = ToQ(box->IconFileName);
  if (!file.isEmpty() && QFileInfo::exists(file)) {
    auto it = cache.find(file);
    if (it == cache.end()) it = cache.insert(file, QPixmap(file));
    if (!it->isNull()) return *it;
  }
  const bool start = box->ABlock && box->ABlock->IsStartBlock;
  return DefaultBlockIcon(start ? 0 : 1);
}

QPoint ToQ(const TPoint& p) { return {p.X, p.Y}; }
TPoint FromQPoint(QPoint p) { return {p.x(), p.y()}; }

// Where the segment from the rectangle's centre towards q leaves the rectangle.
QPoint EdgePoint(const QRect& r, QPoint c, QPoint q) {
  const double dx = q.x() - c.x(), dy = q.y() - c.y();
  const double hw = r.width() / 2.0, hh = r.height() / 2.0;
  if (dx == 0 && dy == 0) return c;
  if (dx == 0) return {c.x(), static_cast<int>(std::lround(c.y() + (dy > 0 ? hh : -hh)))};
  if (dy == 0) return {static_cast<int>(std::lround(c.x() + (dx > 0 ? hw : -hw))), c.y()};
  if (std::abs(dy) >= std::abs(dx)) {
    const double y = dy > 0 ? hh : -hh;
    return {static_cast<int>(std::lround(c.x() + dx * hh / std::abs(dy))), static_cast<int>(std::lround(c.y() + y))};
  }
  const double x = dx > 0 ? hw : -hw;
  return {static_cast<int>(std::lround(c.x() + x)), static_cast<int>(std::lround(c.y() + dy * hw / std::abs(dx)))};
}

} // namespace

bool OnSegment(QPoint p, QPoint a, QPoint b) {
  int left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
  int top = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
  if (right - left <= 9) {
    left -= 3;
    right += 3;
  }
  if (bottom - top <= 9) {
    top -= 3;
    bottom += 3;
  }
  if (p.x() < left || p.x() > right || p.y() < top || p.y() > bottom) return false;
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len == 0) return std::lround(std::hypot(p.x() - a.x(), p.y() - a.y())) < 10;
  const double dist = std::abs(dy * (p.x() - a.x()) - dx * (p.y() - a.y())) / len;
  return std::lround(dist) < 10;
}

TDrawBlockEditor::TDrawBlockEditor(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::ClickFocus);
  setAutoFillBackground(true);
  setObjectName(QStringLiteral("DrawBlockEditor"));
}

TDrawParts* TDrawBlockEditor::Parts() const { return FExperiment ? &FExperiment->Diagram() : nullptr; }

void TDrawBlockEditor::SetExperiment(TExperiment* experiment, bool addFirstBlock) {
  FExperiment = experiment;
  FMulti.clear();
  FDragPart = nullptr;
  FDragging = false;
  FConnectFrom = nullptr;
  if (FExperiment && addFirstBlock) {
    TDrawBlock* box = Parts()->AddBlock("Block " + std::to_string(Parts()->Count()), 0, 0);
    FExperiment->AddBlock(box);
  }
  Draw();
}

bool TDrawBlockEditor::Exists(const TDrawPart* part) const {
  TDrawParts* parts = Parts();
  if (!parts || !part) return false;
  for (int i = 0; i < parts->Count(); ++i)
    if (parts->Part(i) == part) return true;
  return false;
}

void TDrawBlockEditor::Prune() {
  FMulti.erase(std::remove_if(FMulti.begin(), FMulti.end(), [this](TDrawBlock* b) { return !Exists(b); }), FMulti.end());
  if (FDragPart && !Exists(FDragPart)) {
    FDragPart = nullptr;
    FDragging = false;
  }
  if (FConnectFrom && !Exists(FConnectFrom)) FConnectFrom = nullptr;
}

QRect TDrawBlockEditor::BoxRect(const TDrawBlock* box) const {
  const QPixmap icon = BoxIcon(box);
  const int h = icon.isNull() ? 32 : icon.height();
  const int w = icon.isNull() ? 32 : icon.width();
  const QFontMetrics fm(font());
  const int tw = fm.horizontalAdvance(ToQ(box->Title));
  const int th = fm.height();
  int side = std::max(std::max(w, tw) + 10, th + h + 15);
  if (side < 51) side = 50;
  if (side % 2 == 1) ++side;
  if (box->ABlock && box->ABlock->IsStartBlock) side += 10;
  return {box->X, box->Y, side, side};
}

QPoint TDrawBlockEditor::BoxCentre(const TDrawBlock* box) const {
  const QRect r = BoxRect(box);
  return {r.x() + r.width() / 2, r.y() + r.height() / 2};
}

QRect TDrawBlockEditor::PartsBounds() const {
  QRect bounds;
  TDrawParts* parts = Parts();
  if (!parts) return bounds;
  for (int i = 0; i < parts->Count(); ++i) {
    TDrawPart* part = parts->Part(i);
    if (part->PartType() == depBLOCK) {
      bounds = bounds.united(BoxRect(static_cast<TDrawBlock*>(part)));
    } else {
      for (const TPoint& pt : static_cast<TDrawLine*>(part)->Ppointslist) bounds = bounds.united(QRect(pt.X, pt.Y, 1, 1));
    }
  }
  return bounds;
}

QSize TDrawBlockEditor::sizeHint() const {
  const QRect b = PartsBounds();
  return {std::max(200, b.right() + 40), std::max(150, b.bottom() + 40)};
}

int TDrawBlockEditor::OutgoingLines(const TDrawBlock* box) const {
  return static_cast<int>(std::count_if(box->Plinelist.begin(), box->Plinelist.end(),
                                        [box](const TDrawLine* l) { return l->Pblk1 == box; }));
}

void TDrawBlockEditor::SyncLineEnds(TDrawLine* line) const {
  if (!line->Pblk1 || !line->Pblk2) return;
  auto& pts = line->Ppointslist;
  if (pts.size() < 2) pts = {FromQPoint(BoxCentre(line->Pblk1)), FromQPoint(BoxCentre(line->Pblk2))};
  pts.front() = FromQPoint(BoxCentre(line->Pblk1));
  pts.back() = FromQPoint(BoxCentre(line->Pblk2));
}

TDrawPart* TDrawBlockEditor::GetPartAt(int x, int y) const {
  TDrawParts* parts = Parts();
  if (!parts) return nullptr;
  const QPoint p(x, y);
  for (int i = parts->Count() - 1; i >= 0; --i) {
    TDrawPart* part = parts->Part(i);
    if (part->PartType() == depBLOCK) {
      if (BoxRect(static_cast<TDrawBlock*>(part)).contains(p)) return part;
    } else if (LineContains(static_cast<TDrawLine*>(part), p)) {
      return part;
    }
  }
  return nullptr;
}

TDrawPart* TDrawBlockEditor::GetSelectedDrawPart() const {
  TDrawParts* parts = Parts();
  if (!parts) return nullptr;
  for (int i = 0; i < parts->Count(); ++i)
    if (parts->Part(i)->Selected) return parts->Part(i);
  return nullptr;
}

std::vector<TDrawBlock*> TDrawBlockEditor::MultiSelection() const {
  std::vector<TDrawBlock*> out;
  for (TDrawBlock* b : FMulti)
    if (Exists(b)) out.push_back(b);
  return out;
}

bool TDrawBlockEditor::GetCursorPoint(QPoint& point) const {
  point = mapFromGlobal(QCursor::pos());
  return rect().contains(point);
}

int TDrawBlockEditor::LineBendPointAt(const TDrawLine* line, QPoint p) const {
  const auto& pts = line->Ppointslist;
  for (std::size_t i = 1; i + 1 < pts.size(); ++i)
    if (std::abs(pts[i].X - p.x()) <= kBendGrab && std::abs(pts[i].Y - p.y()) <= kBendGrab) return static_cast<int>(i);
  return -1;
}

int TDrawBlockEditor::LineSegmentAt(const TDrawLine* line, QPoint p) const {
  const auto& pts = line->Ppointslist;
  if (pts.size() < 2 || !line->Pblk1 || !line->Pblk2) return -1;
  const QRect r1 = BoxRect(line->Pblk1), r2 = BoxRect(line->Pblk2);
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    QPoint a = ToQ(pts[i]), b = ToQ(pts[i + 1]);
    if (i == 0) a = EdgePoint(r1, ToQ(pts.front()), ToQ(pts[1]));
    if (i + 2 == pts.size()) b = EdgePoint(r2, ToQ(pts.back()), ToQ(pts[pts.size() - 2]));
    if (OnSegment(p, a, b)) return static_cast<int>(i);
  }
  return -1;
}

bool TDrawBlockEditor::LineContains(const TDrawLine* line, QPoint p) const {
  if (!line->Pblk1 || !line->Pblk2) return false;
  if (BoxRect(line->Pblk1).contains(p) || BoxRect(line->Pblk2).contains(p)) return false;
  return LineBendPointAt(line, p) >= 0 || LineSegmentAt(line, p) >= 0;
}

void TDrawBlockEditor::DrawBox(QPainter& p, TDrawBlock* box) const {
  const QRect r = BoxRect(box);
  p.fillRect(r, palette().color(QPalette::Button));
  p.setPen(QPen(palette().color(QPalette::Dark), 1));
  p.drawRect(r.adjusted(0, 0, -1, -1));
  if (box->Selected) {
    p.save();
    p.setPen(QPen(palette().color(QPalette::Highlight), 5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawRect(r.adjusted(2, 2, -3, -3));
    p.restore();
  }
  const QFontMetrics fm(font());
  const int th = fm.height();
  const QString title = ToQ(box->Title);
  const int titleTop = r.height() - th - 5;
  p.setPen(palette().color(QPalette::ButtonText));
  p.drawText(QRect(r.x(), r.y() + titleTop, r.width(), th), Qt::AlignHCenter | Qt::AlignTop, title);
  const QPixmap icon = BoxIcon(box);
  if (!icon.isNull())
    p.drawPixmap(r.x() + (r.width() - icon.width()) / 2, r.y() + (titleTop - icon.height()) / 2, icon);
}

void TDrawBlockEditor::DrawLine(QPainter& p, TDrawLine* line) const {
  SyncLineEnds(line);
  const auto& pts = line->Ppointslist;
  if (pts.size() < 2) return;
  QPolygon poly;
  for (const TPoint& pt : pts) poly << ToQ(pt);
  poly[0] = EdgePoint(BoxRect(line->Pblk1), poly[0], poly[1]);
  const int last = poly.size() - 1;
  poly[last] = EdgePoint(BoxRect(line->Pblk2), ToQ(pts.back()), ToQ(pts[pts.size() - 2]));
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QColor heavy = line->Selected ? palette().color(QPalette::Highlight) : QColor(0, 0, 0);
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
      r.moveTopLeft(FDragPos - FStartVector);
      p.drawRect(r);
    } else {
      auto* line = static_cast<TDrawLine*>(FDragPart);
      const auto& pts = line->Ppointslist;
      if (FDragBend >= 0) {
        p.drawPolyline(QPolygon({ToQ(pts[static_cast<std::size_t>(FDragBend - 1)]), FDragPos,
                                 ToQ(pts[static_cast<std::size_t>(FDragBend + 1)])}));
      } else if (FDragSegment >= 0) {
        p.drawPolyline(QPolygon({ToQ(pts[static_cast<std::size_t>(FDragSegment)]), FDragPos,
                                 ToQ(pts[static_cast<std::size_t>(FDragSegment + 1)])}));
      }
    }
  }
  if (FConnectFrom) p.drawLine(BoxCentre(FConnectFrom), FConnectPos);
}

void TDrawBlockEditor::SelectPart(TDrawPart* part) {
  TDrawParts* parts = Parts();
  if (!parts) return;
  for (int i = 0; i < parts->Count(); ++i) parts->Part(i)->Selected = parts->Part(i) == part;
  update();
}

void TDrawBlockEditor::ClearMultiSelection() {
  for (TDrawBlock* b : MultiSelection()) b->Selected = false;
  FMulti.clear();
  update();
}

void TDrawBlockEditor::ToggleMultiSelect(TDrawPart* part) {
  Prune();
  if (!part || !part->CanMultiselect()) return;
  if (FMulti.empty())
    if (TDrawPart* current = GetSelectedDrawPart(); current && current->PartType() == depBLOCK && current != part)
      FMulti.push_back(static_cast<TDrawBlock*>(current));
  auto* box = static_cast<TDrawBlock*>(part);
  auto it = std::find(FMulti.begin(), FMulti.end(), box);
  if (it == FMulti.end()) {
    FMulti.push_back(box);
    box->Selected = true;
  } else {
    FMulti.erase(it);
    box->Selected = false;
  }
  update();
}

void TDrawBlockEditor::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  Prune();
  const QPoint pos = event->position().toPoint();
  if (FConnectFrom) {
    if (event->button() == Qt::LeftButton) FinishConnect(pos);
    else {
      FConnectFrom = nullptr;
      setMouseTracking(false);
      update();
    }
    return;
  }
  TDrawPart* part = GetPartAt(pos.x(), pos.y());
  if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
    ToggleMultiSelect(part);
    return;
  }
  if (!FMulti.empty() && event->button() != Qt::RightButton) ClearMultiSelection();
  if (part) {
    if (FMulti.empty()) SelectPart(part);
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
        FStartVector = pos - QPoint(box->X, box->Y);
      } else {
        auto* line = static_cast<TDrawLine*>(part);
        SyncLineEnds(line);
        if (line->Ppointslist.size() == 2) FDragSegment = 0;
        else if ((FDragBend = LineBendPointAt(line, pos)) < 0) FDragSegment = LineSegmentAt(line, pos);
      }
    }
    return;
  }
  if (TDrawPart* selected = GetSelectedDrawPart()) {
    selected->Selected = false;
    update();
  }
  if (event->button() == Qt::RightButton) emit PopupRequested(event->globalPosition().toPoint());
}

void TDrawBlockEditor::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (FConnectFrom) {
    FConnectPos = pos;
    update();
    return;
  }
  if (!FDragPart || !(event->buttons() & Qt::LeftButton) || Running()) return;
  if (!FDragging && (pos - FPressPos).manhattanLength() < kDragDistance) return;
  FDragging = true;
  FDragPos = pos;
  update();
}

void TDrawBlockEditor::mouseReleaseEvent(QMouseEvent* event) {
  if (FDragging && FDragPart && event->button() == Qt::LeftButton) EndPartDrag(event->position().toPoint());
  FDragging = false;
  FDragPart = nullptr;
  update();
}

void TDrawBlockEditor::EndPartDrag(QPoint pos) {
  Prune();
  if (!FDragPart) return;
  if (FDragPart->PartType() == depBLOCK) {
    auto* box = static_cast<TDrawBlock*>(FDragPart);
    const QPoint corner = pos - FStartVector;
    box->X = std::max(0, corner.x());
    box->Y = std::max(0, corner.y());
    for (TDrawLine* line : box->Plinelist) SyncLineEnds(line);
    emit Changed();
    updateGeometry();
    return;
  }
  auto* line = static_cast<TDrawLine*>(FDragPart);
  // A line cannot be dropped inside either of its boxes.
  if (BoxRect(line->Pblk1).contains(pos) || BoxRect(line->Pblk2).contains(pos)) return;
  auto& pts = line->Ppointslist;
  if (FDragBend > 0) {
    const auto i = static_cast<std::size_t>(FDragBend);
    pts[i] = FromQPoint(pos);
    if (OnSegment(pos, ToQ(pts[i - 1]), ToQ(pts[i + 1]))) pts.erase(pts.begin() + FDragBend);
  } else if (FDragSegment >= 0) {
    pts.insert(pts.begin() + FDragSegment + 1, FromQPoint(pos));
  } else {
    return;
  }
  emit Changed();
  updateGeometry();
}

void TDrawBlockEditor::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  TDrawPart* part = GetPartAt(pos.x(), pos.y());
  if (part && part->PartType() == depBLOCK) {
    auto* box = static_cast<TDrawBlock*>(part);
    if (box->ABlock) {
      FDragPart = nullptr;
      FDragging = false;
      box->ABlock->Edit();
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
    if (selected && GetPartAt(pointer.x(), pointer.y()) == selected) DeleteClick();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TDrawBlockEditor::AddBlockClick() {
  if (!FExperiment || Running()) return;
  QPoint at;
  if (!GetCursorPoint(at)) at = QPoint(0, 0);
  TDrawBlock* box = Parts()->AddBlock("Block " + std::to_string(Parts()->Count()), std::max(0, at.x()), std::max(0, at.y()));
  FExperiment->AddBlock(box);
  emit Changed();
  Draw();
}

void TDrawBlockEditor::ConnectBlockClick() {
  TDrawPart* selected = GetSelectedDrawPart();
  if (!selected || selected->PartType() != depBLOCK || Running()) return;
  FConnectFrom = static_cast<TDrawBlock*>(selected);
  FConnectPos = BoxCentre(FConnectFrom);
  setMouseTracking(true);
  update();
}

void TDrawBlockEditor::FinishConnect(QPoint pos) {
  TDrawBlock* from = FConnectFrom;
  FConnectFrom = nullptr;
  setMouseTracking(false);
  TDrawPart* target = GetPartAt(pos.x(), pos.y());
  if (from && target && target->PartType() == depBLOCK && target != from)
    ConnectBoxes(from, static_cast<TDrawBlock*>(target));
  update();
}

bool TDrawBlockEditor::ConnectBoxes(TDrawBlock* from, TDrawBlock* to) {
  if (!from || !to || from == to || Running() || OutgoingLines(from) >= 2) return false;
  TBlock* block = from->ABlock;
  TBlock* const nextBefore = block ? block->Pnextblock : nullptr;
  TDecScript* const decisionBefore = block ? block->PdecScript : nullptr;
  try {
    TDrawLine* line = Parts()->AddLine(from, to);
    SyncLineEnds(line);
    // The model links the blocks when its line does not do it by itself.
    if (block && to->ABlock && block->Pnextblock == nextBefore && block->PdecScript == decisionBefore)
      block->LinkTo(to->ABlock);
  } catch (const std::exception& e) {
    emit Message(QString::fromUtf8(e.what()));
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
      FMulti.erase(std::remove(FMulti.begin(), FMulti.end(), box), FMulti.end());
      if (TBlock* block = box->ABlock) block->Destroy(); // the block takes its box with it
      else Parts()->DeletePart(box);
    } else {
      Parts()->DeletePart(selected);
    }
  } catch (const std::exception& e) {
    emit Message(QString::fromUtf8(e.what()));
  }
  emit Changed();
  Draw();
}

void TDrawBlockEditor::EditBlockClick() {
  TDrawPart* selected = GetSelectedDrawPart();
  TBlock* block = selected && selected->PartType() == depBLOCK ? static_cast<TDrawBlock*>(selected)->ABlock : nullptr;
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
  const std::vector<TDrawBlock*> boxes = MultiSelection();
  if (boxes.size() < 2) {
    emit Message(QStringLiteral("Nothing to align"));
    return;
  }
  const QRect ref = BoxRect(boxes.front());
  for (std::size_t i = 1; i < boxes.size(); ++i) {
    TDrawBlock* box = boxes[i];
    const QRect own = BoxRect(box);
    switch (vertical) {
    case 1: box->Y = ref.y(); break;
    case 2: box->Y = ref.y() + ref.height() - own.height(); break;
    case 3:
      if (const int y = ref.y() + ref.height() / 2 - own.height() / 2; y >= 0) box->Y = y;
      break;
    default: break; // no change
    }
    switch (horizontal) {
    case 1: box->X = ref.x(); break;
    case 2: box->X = ref.x() + ref.width() - own.width(); break;
    case 3:
      if (const int x = ref.x() + ref.width() / 2 - own.width() / 2; x >= 0) box->X = x;
      break;
    default: break; // no change
    }
    if (box->X < 0) box->X = 0;
    if (box->Y < 0) box->Y = 0;
  }
  emit Changed();
  Draw();
}

} // namespace vork::gui
