#pragma once
// The text import dialog (caption "Import"): four pages over TImportPresenter that take
// text lines apart into columns and make data sets of them.

#include "dialogs/ImportPresenter.h"
#include "transfer/TransferData.h"

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace vork {
class TTransferData;
class TUserInterface;
}

namespace vork::gui {

class TFixedWidthView;

class TImportForm : public QDialog {
public:
  TImportForm(TUserInterface& ui, QWidget* parent = nullptr);
  ~TImportForm() override;

  // The lines become the source and the dialog is shown; true when closed with OK.
  bool ImportLines(const std::vector<std::string>& lines);
  // The clipboard's text as the source; without text a message and false.
  bool ImportClipboard();
  // The result after true; the caller imports it, then releases it.
  TTransferData* ATransferData() const { return FPresenter.ATransferData.get(); }
  void ReleaseTransferData() { FPresenter.ATransferData.reset(); }

  TImportPresenter& Presenter() { return FPresenter; }
  // Fills the first page from the presenter's source (ImportLines does this before showing).
  void Start(const std::vector<std::string>& lines);

private:
  void ShowPage();
  void FillPage1();
  void FillColumnsGrid(QTableWidget* grid, bool numberedHeadings);
  void FillSets();
  void StartRowChanged(int index);
  void NextClick();
  void PreviousClick();
  void DelimitClick();
  void MethodClick(int id);
  void AddClick();
  void OkClick();

  TUserInterface& FUi;
  TImportPresenter FPresenter;
  QStackedWidget* FPages = nullptr;
  // Page 1.
  QTableWidget* FSourceGrid = nullptr;
  QLabel* FTotalRows = nullptr;
  QComboBox* FStartRow = nullptr;
  QComboBox* FEndRow = nullptr;
  QRadioButton* FDelimited = nullptr;
  QRadioButton* FFixed = nullptr;
  // Page 2.
  QTableWidget* FDelimitGrid = nullptr;
  QButtonGroup* FDelimiters = nullptr;
  QLineEdit* FOther = nullptr;
  // Page 3.
  TFixedWidthView* FFixedView = nullptr;
  // Page 4.
  QTableWidget* FColumnsGrid = nullptr;
  QButtonGroup* FMethods = nullptr;
  QComboBox* FXColumn = nullptr;
  QComboBox* FYColumn = nullptr;
  QPushButton* FAdd = nullptr;
  QListWidget* FSets = nullptr;
  QPushButton* FPrevious = nullptr;
  QPushButton* FNext = nullptr;
  QPushButton* FOk = nullptr;
};

} // namespace vork::gui
