#pragma once
// The MATLAB import dialog (caption "Import MATLAB Data") over TImportMatLabPresenter.

#include "matlab/ImportMatLab.h"
#include "transfer/TransferData.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QListWidget;
class QTableWidget;

namespace vork {
class TTransferData;
class TUserInterface;
}

namespace vork::gui {

class TImportMatLabDataForm : public QDialog {
public:
  TImportMatLabDataForm(TUserInterface& ui, QWidget* parent = nullptr);

  // Asks for a MAT-file, lists its matrices and shows the dialog; true when closed with OK.
  bool OpenMatFile();
  // The data of the last OK, built once.
  std::unique_ptr<TTransferData> TakeTransferData() { return FPresenter.TakeTransferData(); }

  // The open-file question; tests answer it themselves. Empty: cancelled.
  std::function<std::string()> AskFileName;
  TImportMatLabPresenter& Presenter() { return FPresenter; }
  // Fills the dialog from fileName without showing it; false as OpenMatFile.
  bool Load(const std::string& fileName);

private:
  void ArrayChosen(int index);
  void StartRowChosen(int index);
  void ReadAsChosen(int index);
  void FillSets();

  TImportMatLabPresenter FPresenter;
  QComboBox* FArrays = nullptr;
  QTableWidget* FPreview = nullptr;
  QComboBox* FReadAs = nullptr;
  QComboBox* FXColumn = nullptr;
  QComboBox* FYColumn = nullptr;
  QComboBox* FStartRow = nullptr;
  QComboBox* FEndRow = nullptr;
  QWidget* FColumnsBox = nullptr;
  QWidget* FEndBox = nullptr;
  QListWidget* FSets = nullptr;
};

} // namespace vork::gui
