/*
 * Adapts a core node tree to Qt's item model without copying it. index and parent read rows
 * straight from the nodes, whose pointers ride in each index's internal pointer. The observer
 * callbacks wrap each tree change in the matching begin/end call. SetNodes resets the model and
 * moves the observer registration.
 */
#include "TreeModel.h"

#include "QtText.h"
#include "base/Assert.h"

namespace vork::gui {

TTreeModel::TTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

TTreeModel::~TTreeModel() {
  // Clears the observer only if this model is still the registered one, so a tree since handed to
  // another model keeps that model.
  if (FNodes && FNodes->Observer() == this) FNodes->SetObserver(nullptr);
}

void TTreeModel::SetNodes(TTreeNodes* nodes) {
  // The reset begins before the pointer changes, so views drop every index into the old tree while
  // its nodes still exist.
  beginResetModel();
  if (FNodes && FNodes->Observer() == this) FNodes->SetObserver(nullptr);
  FNodes = nodes;
  if (FNodes) FNodes->SetObserver(this);
  endResetModel();
}

TTreeNode* TTreeModel::NodeOf(const QModelIndex& index) {
  return index.isValid() ? static_cast<TTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TTreeModel::IndexOf(const TTreeNode* node) const {
  if (!node || !FNodes) return {};
  // The row is the node's own position among its siblings. A top node has a null Parent, so
  // parent() gives an invalid index for it.
  return createIndex(node->Index(), 0, const_cast<TTreeNode*>(node));
}

QModelIndex TTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (!FNodes || column != 0 || row < 0) return {};
  TTreeNode* p = NodeOf(parent);
  // An invalid parent means the top level, served by Top(row). A row past the end gives a null
  // child and so an invalid index.
  TTreeNode* child = p ? p->Item(row) : FNodes->Top(row);
  return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex TTreeModel::parent(const QModelIndex& child) const {
  TTreeNode* node = NodeOf(child);
  return node ? IndexOf(node->Parent()) : QModelIndex();
}

int TTreeModel::rowCount(const QModelIndex& parent) const {
  // Only column 0 has children: a parent index in column 1 reports 0 rows.
  if (!FNodes || parent.column() > 0) return 0;
  TTreeNode* p = NodeOf(parent);
  return p ? p->Count() : FNodes->TopCount();
}

int TTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TTreeModel::data(const QModelIndex& index, int role) const {
  TTreeNode* node = NodeOf(index);
  if (!node) return {};
  switch (role) {
  case Qt::DisplayRole:
  case Qt::ToolTipRole: return ToQ(node->Text());
  case NodeRole: return QVariant::fromValue(static_cast<void*>(node));
  default: return {}; // Qt's roles, of which only these are answered
  }
}

void TTreeModel::BeforeInsert(TTreeNode* parent, int row) { beginInsertRows(IndexOf(parent), row, row); }

void TTreeModel::AfterInsert(TTreeNode*) { endInsertRows(); }

void TTreeModel::BeforeRemove(TTreeNode* node) {
  // Announced while the node is still in place, so its row and its parent's index can still be
  // read.
  beginRemoveRows(IndexOf(node->Parent()), node->Index(), node->Index());
}

void TTreeModel::AfterRemove() { endRemoveRows(); }

void TTreeModel::BeforeMove(TTreeNode* node, TTreeNode* newParent, int newRow) {
  // The tree reports no-op moves as nothing, and never a move into the node's own subtree,
  // so Qt accepts every move it is told about.
  FMoving = beginMoveRows(IndexOf(node->Parent()), node->Index(), node->Index(), IndexOf(newParent), newRow);
  VORK_ASSERT(FMoving);
}

void TTreeModel::AfterMove(TTreeNode*) {
  // endMoveRows runs only after an accepted beginMoveRows. The flag is cleared so a second
  // AfterMove does nothing.
  if (FMoving) endMoveRows();
  FMoving = false;
}

void TTreeModel::NodeChanged(TTreeNode* node) {
  const QModelIndex i = IndexOf(node);
  emit dataChanged(i, i);
}

void TTreeModel::Repaint() { emit RepaintRequested(); }

} // namespace vork::gui
