#pragma once
// An item model over one of core's node trees. The model keeps no copy of the structure:
// indexes carry the node pointers and the tree's observer notifications become Qt's
// begin/end signals. The tree is not owned; SetNodes(nullptr) before it goes away.

#include "tree/TreeNode.h"

#include <QAbstractItemModel>

namespace vork::gui {

class TTreeModel : public QAbstractItemModel, public TTreeObserver {
  Q_OBJECT
public:
  // The node behind an index, for views and delegates.
  static constexpr int NodeRole = Qt::UserRole + 1;

  explicit TTreeModel(QObject* parent = nullptr);
  ~TTreeModel() override;

  void SetNodes(TTreeNodes* nodes);
  TTreeNodes* Nodes() const { return FNodes; }
  QModelIndex IndexOf(const TTreeNode* node) const;
  static TTreeNode* NodeOf(const QModelIndex& index);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // TTreeObserver
  void BeforeInsert(TTreeNode* parent, int row) override;
  void AfterInsert(TTreeNode* node) override;
  void BeforeRemove(TTreeNode* node) override;
  void AfterRemove() override;
  void BeforeMove(TTreeNode* node, TTreeNode* newParent, int newRow) override;
  void AfterMove(TTreeNode* node) override;
  void NodeChanged(TTreeNode* node) override;
  void Repaint() override;

signals:
  // The tree's selection or drawing state changed.
  void RepaintRequested();

private:
  TTreeNodes* FNodes = nullptr;
  bool FMoving = false;
};

} // namespace vork::gui
