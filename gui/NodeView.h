#pragma once
// A tree view over a TTreeModel as the experiment and attribute views want it: every node
// is always expanded, the tree's own selection is shown as the current row, and nodes whose
// object draws itself (DrawNode) are painted from its TNodeDrawInfo.

#include <QStyledItemDelegate>
#include <QTreeView>
#include <functional>

namespace vork {
class TTreeNode;
}

namespace vork::gui {

class TTreeModel;

// What the window decides about moving nodes by drag and drop inside a view.
class TNodeDragHandler {
public:
  virtual ~TNodeDragHandler() = default;
  // target is null over empty space.
  virtual bool CanDrop(TTreeNode* dragged, TTreeNode* target) = 0;
  virtual void Drop(TTreeNode* dragged, TTreeNode* target) = 0;
};

class TNodeDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The view's image list: node image index -> picture.
  std::function<QPixmap(int)> Images;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TNodeView : public QTreeView {
  Q_OBJECT
public:
  explicit TNodeView(TTreeModel* model, QWidget* parent = nullptr);
  void SetImages(std::function<QPixmap(int)> images) { FDelegate->Images = std::move(images); }
  TTreeModel* TreeModel() const { return FModel; }
  TTreeNode* NodeAt(const QPoint& viewportPos) const;
  // True when pos (viewport coordinates) lies inside the row rectangle of node.
  bool PointInNode(const QPoint& viewportPos, const TTreeNode* node) const;
  // Shows the tree's selected node as the current row.
  void FollowSelection();
  // Enables dragging nodes (after 10 pixels of movement); not owned.
  void SetDragHandler(TNodeDragHandler* handler) { FDragHandler = handler; }
  TNodeDragHandler* DragHandler() const { return FDragHandler; }
  // A node is being dragged (the drag runs its own event loop).
  bool Dragging() const { return FDragging != nullptr; }

signals:
  // A press on a node (or on nothing: null) with the button that was pressed.
  void NodePressed(vork::TTreeNode* node, Qt::MouseButton button);
  void NodeDoubleClicked(vork::TTreeNode* node);
  // A key pressed while the view has the focus, with the pointer position in the viewport.
  void NodeKey(QKeyEvent* event, QPoint pointer);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  TTreeModel* FModel;
  TNodeDelegate* FDelegate;
  TNodeDragHandler* FDragHandler = nullptr;
  TTreeNode* FDragNode = nullptr;
  TTreeNode* FDragging = nullptr;
  QPoint FPressPos;
};

} // namespace vork::gui
