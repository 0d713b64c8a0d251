#pragma once
// The desktop table window: a thin view over the headless table model. The grid is a
// QTableView over a model of at most 200 data rows (the row window) with a scroll bar of
// its own that covers every row, so a million rows cost no more to show than two hundred.
// Plots only append to the model; the view catches up on the repaint timer, and
// auto-scroll follows the newest row every 500 ms.

#include "outputs/TableOutput.h"

#include <QAbstractTableModel>
#include <QFont>
#include <functional>
#include <memory>

class QAction;
class QPrinter;
class QScrollBar;
class QTableView;
class QTimer;
class QToolBar;
class QWidget;

namespace vork {
class TTablePrintJob;
class TUserInterface;
} // namespace vork

namespace vork::gui {

class TOutputWindowHost;
class TOutputWindowMenus;
class TRepaintTimer;

// The rows of the row window and the shown columns of the table, as a Qt model.
class TTableGridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit TTableGridModel(const TTableOutput& table, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Catches up with the table: new rows are inserted, a moved window or changed columns
  // reset the model.
  void Refresh(bool layout);
  // The data set and side of a model column.
  bool ColumnOf(int column, std::int32_t& set, bool& isX) const;

private:
  const TTableOutput& FTable;
  struct TColumn {
    std::int32_t Set;
    bool IsX;
  };
  std::vector<TColumn> FColumns;
  int FRows = 0;
  std::int32_t FStart = 0;
};

class TTableForm : public TTableOutput {
public:
  explicit TTableForm(TOutputWindowHost* host = nullptr);
  ~TTableForm() override;

  void SetTitle(const std::string& title) override;
  void ShowOutput() override;
  bool IsShowing() const override;
  void HideOutput() override;
  void BringToFront();
  void RunFinished() override;
  std::unique_ptr<TOutputForm> CopyForOutput() override;

  QWidget* Window() const { return FWindow.get(); }
  QTableView* GridView() const { return FGrid; }
  QScrollBar* ScrollBar() const { return FScroll; }
  TTableGridModel* Model() const { return FModel; }
  QAction* AutoScrollAction() const { return FAutoScroll; }
  TOutputWindowMenus* Menus() const { return FMenus; }
  // Brings the view up to the model now (the timer does this on its own).
  void Repaint();
  // Data rows that fit the grid's height.
  std::int32_t VisibleRows() const;

  // Chooses the printer; the print dialog unless a test puts a PDF file in its place.
  std::function<bool(QPrinter&, QWidget*)> ChoosePrinter;

  // The window's own items.
  void SaveDelimitedClick(bool comma);
  void CopyClick();
  void PasteClick();
  void ClearClick();
  void LabelsClick();
  void PrintClick();
  void SetAutoScrollSetting(bool on);

protected:
  void Changed(bool layout) override;

private:
  void BuildMenus(TOutputWindowHost* host);
  void SyncView();
  void ScrollTo(std::int32_t position, bool byUser);
  void UserScrolled();
  void AutoScrollTick();
  bool GridEvent(QEvent* event);
  void GridMenu(const QPoint& at);
  // Draws pages one at a time through the status window.
  void PrintTo(QPrinter& printer);
  TUserInterface* UI() const;

  std::unique_ptr<QWidget> FWindow;
  TOutputWindowMenus* FMenus = nullptr;
  QToolBar* FTools = nullptr;
  QTableView* FGrid = nullptr;
  QScrollBar* FScroll = nullptr;
  TTableGridModel* FModel = nullptr;
  QAction* FAutoScroll = nullptr;
  QTimer* FAutoTimer = nullptr;
  std::unique_ptr<TRepaintTimer> FRepaint;
  std::unique_ptr<QObject> FFilter;
  bool FLayoutDirty = true;
  bool FSyncing = false;
};

} // namespace vork::gui
