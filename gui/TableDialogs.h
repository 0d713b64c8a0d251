#pragma once
// The table window's dialogs over their presenters: "Table Labels", "Print Table" and
// "Print Status", which prints a page at a time so that Cancel and the run go on meanwhile.

#include "dialogs/TablePresenters.h"

#include <QDialog>
#include <QFont>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;

namespace vork {
class TTablePrintJob;
}

namespace vork::gui {

class TTableLabelsForm : public QDialog {
  Q_OBJECT
public:
  TTableLabelsForm(TTableLabelsPresenter& presenter, TUserInterface& ui, const QFont& font, QWidget* parent);
  QFont TableFont() const { return FFont; }

private:
  void ShowSeries(int index);
  void TakeSeries();
  void UpdateEnabled();

  TTableLabelsPresenter& FPresenter;
  TUserInterface& FUI;
  QFont FFont;
  QLineEdit* FTitle;
  QListWidget* FSeries;
  QWidget* FSeriesPanel;
  QLineEdit* FName;
  QCheckBox* FShow;
  QCheckBox* FShowX;
  QCheckBox* FShowY;
  QLineEdit* FXLabel;
  QLineEdit* FYLabel;
};

class TPrintTableForm : public QDialog {
  Q_OBJECT
public:
  TPrintTableForm(TPrintTablePresenter& presenter, TUserInterface& ui, QWidget* parent);

private:
  void Fill();

  TPrintTablePresenter& FPresenter;
  QListWidget* FColumns;
};

// Shows "Printing " + title, then title + ": printing page " + n every 100 ms while
// printPage draws the next page (false when printing is over); Cancel stops the job after
// its current row.
class TPrintStatusForm : public QDialog {
  Q_OBJECT
public:
  TPrintStatusForm(const std::string& title, TTablePrintJob& job, std::function<bool()> printPage, QWidget* parent);

private:
  std::string FTitle;
  TTablePrintJob& FJob;
  QLabel* FStatus;
  QTimer* FPrint;
  QTimer* FPoll;
};

} // namespace vork::gui
