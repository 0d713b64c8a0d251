/*
 * Paints and drives the experiment and attribute trees. The delegate draws a row with the style's
 * ordinary item drawing: with the node's own image, or, when the row's experiment object fills a
 * TNodeDrawInfo, with that info's text, image, italic font, color and optional dotted frame. Qt
 * never picks a row itself. A press is reported through NodePressed, and FollowSelection then
 * copies the tree's Selected node back as the current row. A drag begins in mouseMoveEvent and
 * runs inside QDrag::exec, with FDragging set for that nested loop. The drag handler decides each
 * drop and performs it later through a queued call.
 */
#include "NodeView.h"

#include "NodeImages.h"
#include "QtText.h"
#include "TreeModel.h"
#include "experiment/ExperimentObject.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vork::gui {

namespace {

// TColor is read with red in bits 16..23, green in 8..15 and blue in 0..7, and the top byte is
// dropped. For example, 0x00FF8000 gives (255, 128, 0).
QColor ToColor(TColor c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Null when the index has no node or when the node's data is not a TExperimentObject.
TExperimentObject* ObjectOf(const QModelIndex& index) {
  TTreeNode* node = TTreeModel::NodeOf(index);
  return node ? dynamic_cast<TExperimentObject*>(node->Data()) : nullptr;
}

// Uses the application style when the option carries no widget.
void DrawItem(QPainter* painter, const QStyleOptionViewItem& opt) {
  QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

} // namespace

void TNodeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  TTreeNode* node = TTreeModel::NodeOf(index);
  TExperimentObject* object = ObjectOf(index);
  TNodeDrawInfo info;
  // The info is used only when an object exists and DrawNode returns true. Otherwise the row is
  // drawn from the model alone.
  const bool custom = object && object->DrawNode(info);
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  // A node without a drawing object and with ImageIndex 1 is drawn with picture 1. A missing node
  // gives -1, which NodeImage turns into a null pixmap, so the row has no decoration.
  const int imageIndex = custom ? info.ImageIndex : (node ? node->ImageIndex : -1);
  // A list set through SetImages replaces the built-in tree images, and it gets the same index.
  const QPixmap image = Images ? Images(imageIndex) : NodeImage(imageIndex);
  if (!custom) {
    if (!image.isNull()) {
      opt.features |= QStyleOptionViewItem::HasDecoration;
      opt.icon = QIcon(image);
      opt.decorationSize = image.size();
    }
    DrawItem(painter, opt);
    return;
  }
  opt.text = ToQ(info.Text);
  if (!image.isNull()) {
    opt.features |= QStyleOptionViewItem::HasDecoration;
    opt.icon = QIcon(image);
    opt.decorationSize = image.size();
  }
  if (info.Italic) opt.font.setItalic(true);
  // The color goes to both text roles, so a selected row keeps it.
  if (info.UseColor) {
    opt.palette.setColor(QPalette::Text, ToColor(info.Color));
    opt.palette.setColor(QPalette::HighlightedText, ToColor(info.Color));
  }
  DrawItem(painter, opt);
  if (info.Frame) {
    // The current block: a frame around its row's text.
    painter->save();
    painter->setPen(QPen(QColor(0, 0, 0), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    const QFontMetrics fm(opt.font);
    // The frame is placed from fixed offsets, not from the style's layout. With a 16-pixel image
    // the text is taken to start at rect.left + 22, and the frame starts 2 pixels before that and
    // is 6 pixels wider than the text.
    const int left = opt.rect.left() + (image.isNull() ? 2 : image.width() + 6);
    const QRect frame(left - 2, opt.rect.top() + 1, fm.horizontalAdvance(opt.text) + 6, opt.rect.height() - 3);
    painter->drawRect(frame);
    painter->restore();
  }
}

// A custom row is as wide as its own text in its own (possibly italic) font plus 30 pixels, so
// rows whose drawn text differs from the model text still size right. Every row is at least 18
// pixels high.
QSize TNodeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  TExperimentObject* object = ObjectOf(index);
  TNodeDrawInfo info;
  if (object && object->DrawNode(info)) {
    QFont f = option.font;
    f.setItalic(info.Italic);
    s.setWidth(QFontMetrics(f).horizontalAdvance(ToQ(info.Text)) + 30);
  }
  return s.expandedTo(QSize(0, 18));
}

// The view relies on these settings: no header, no collapsing, one selected row, no in-place
// editing, and drops accepted on the viewport.
TNodeView::TNodeView(TTreeModel* model, QWidget* parent) : QTreeView(parent), FModel(model) {
  setModel(model);
  FDelegate = new TNodeDelegate(this);
  setItemDelegate(FDelegate);
  // Nodes are always expanded, so the branch marks carry no information.
  setStyleSheet(QStringLiteral("QTreeView::branch { image: none; border-image: none; }"));
  setHeaderHidden(true);
  setItemsExpandable(false);
  setExpandsOnDoubleClick(false);
  setRootIsDecorated(false);
  setIndentation(16);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  header()->setStretchLastSection(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  // Nodes can never be collapsed: whatever arrives is expanded.
  connect(model, &QAbstractItemModel::rowsInserted, this, [this] { expandAll(); });
  connect(model, &QAbstractItemModel::rowsMoved, this, [this] { expandAll(); });
  connect(model, &QAbstractItemModel::modelReset, this, [this] { expandAll(); });
  // The current row is resynced with the tree's selection before the viewport is repainted.
  connect(model, &TTreeModel::RepaintRequested, this, [this] {
    FollowSelection();
    viewport()->update();
  });
}

TTreeNode* TNodeView::NodeAt(const QPoint& viewportPos) const { return TTreeModel::NodeOf(indexAt(viewportPos)); }

bool TNodeView::PointInNode(const QPoint& viewportPos, const TTreeNode* node) const {
  const QModelIndex i = FModel->IndexOf(node);
  // A node that the model cannot find gives an invalid index, so the answer is false.
  return i.isValid() && visualRect(i).contains(viewportPos);
}

void TNodeView::FollowSelection() {
  TTreeNodes* nodes = FModel->Nodes();
  TTreeNode* selected = nodes ? nodes->Selected() : nullptr;
  const QModelIndex i = FModel->IndexOf(selected);
  // No nodes list or no selected node clears Qt's selection, so no stale row stays highlighted.
  if (!i.isValid()) {
    selectionModel()->clear();
    return;
  }
  // The index is set only when it changed, to avoid a redundant selection-changed round.
  if (selectionModel()->currentIndex() != i)
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
}

// The base handler is not called, so Qt neither selects nor starts its own drag. NodePressed
// listeners set the tree's selection, and FollowSelection shows it right after. A press on empty
// space sends a null node.
void TNodeView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const QPoint pos = event->position().toPoint();
  TTreeNode* node = NodeAt(pos);
  // Qt's own selection handling is left out: the tree's selection is the only selection.
  emit NodePressed(node, event->button());
  FollowSelection();
  // Only a left press arms a drag, and then only over a node.
  FDragNode = event->button() == Qt::LeftButton ? node : nullptr;
  FPressPos = pos;
}

void TNodeView::mouseMoveEvent(QMouseEvent* event) {
  // A drag needs a handler, an armed node and a held left button. It starts once the pointer has
  // moved 10 pixels (Manhattan distance) from the press point.
  if (!FDragNode || !FDragHandler || !(event->buttons() & Qt::LeftButton)) return;
  if ((event->position().toPoint() - FPressPos).manhattanLength() < 10) return;
  TTreeNode* dragged = FDragNode;
  // Disarmed at once, so one press starts at most one drag.
  FDragNode = nullptr;
  auto* drag = new QDrag(this);
  auto* mime = new QMimeData;
  mime->setData(QStringLiteral("application/x-vork-node"), QByteArray());
  drag->setMimeData(mime);
  // Set before exec, because the enter, move and drop events of this drag arrive inside exec's own
  // loop and test this field.
  FDragging = dragged;
  const QString label = ToQ(dragged->Text()).trimmed();
  QFontMetrics fm(font());
  // A blank or whitespace-only node text is shown as "New Script".
  const QString text = label.isEmpty() ? QStringLiteral("New Script") : label;
  // The label is the text's width plus 10 pixels wide and the font's height plus 5 pixels high. It
  // gets a tooltip-colored fill and border.
  QPixmap pm(fm.horizontalAdvance(text) + 10, fm.height() + 5);
  pm.fill(palette().color(QPalette::ToolTipBase));
  {
    QPainter p(&pm);
    p.setPen(palette().color(QPalette::ToolTipText));
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    p.drawText(pm.rect(), Qt::AlignCenter, text);
  }
  drag->setPixmap(pm);
  // A negative hot spot puts the label 5 pixels below and to the right of the pointer.
  drag->setHotSpot(QPoint(-5, -5));
  // Blocks until the drop or the cancel. FDragging is cleared afterwards in both cases.
  drag->exec(Qt::MoveAction);
  FDragging = nullptr;
}

void TNodeView::dragEnterEvent(QDragEnterEvent* event) {
  // Drags that come from elsewhere, or that arrive while this view runs none, get Qt's default
  // handling.
  if (FDragging && event->source() == this) event->acceptProposedAction();
  else QTreeView::dragEnterEvent(event);
}

void TNodeView::dragMoveEvent(QDragMoveEvent* event) {
  if (!FDragging || event->source() != this) {
    QTreeView::dragMoveEvent(event);
    return;
  }
  TTreeNode* target = NodeAt(event->position().toPoint());
  // The handler is asked again at every position. Over empty space the target is null.
  if (FDragHandler->CanDrop(FDragging, target)) event->acceptProposedAction();
  else event->ignore();
}

void TNodeView::dropEvent(QDropEvent* event) {
  if (!FDragging || event->source() != this) {
    QTreeView::dropEvent(event);
    return;
  }
  TTreeNode* target = NodeAt(event->position().toPoint());
  TTreeNode* dragged = FDragging;
  // The drop is checked once more here, because the target may differ from the last move event.
  if (!FDragHandler->CanDrop(dragged, target)) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
  // The move happens after Qt's drag has finished with this event.
  QMetaObject::invokeMethod(this, [this, dragged, target] { FDragHandler->Drop(dragged, target); },
                            Qt::QueuedConnection);
}

// The base handler is not called, so a double click neither expands nor edits. It is reported only
// over a node.
void TNodeView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (TTreeNode* node = NodeAt(event->position().toPoint())) emit NodeDoubleClicked(node);
}

void TNodeView::keyPressEvent(QKeyEvent* event) {
  // The event is ignored first, so a NodeKey listener claims a key by accepting it. Unclaimed keys
  // keep the default keyboard navigation.
  event->ignore();
  emit NodeKey(event, viewport()->mapFromGlobal(QCursor::pos()));
  if (!event->isAccepted()) QTreeView::keyPressEvent(event);
}

} // namespace vork::gui
