/*
 * Declares three Qt dialogs, each a QDialog that also implements its presenter's view interface.
 * ShowModal receives the presenter. Load copies the presenter's state into the widgets, and
 * StoreTyped copies typed text back. The Focus methods let the presenter move the cursor to a
 * particular field.
 */
#pragma once
// The dialogs of the data-file commands as thin views over their presenters: Output To File,
// Create a New File and Read From File.

#include "dialogs/FileCommandPresenters.h"
#include "dialogs/ReadFilePresenter.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vork::gui {

class TOutputToFileForm : public QDialog, public TOutputToFileView {
  Q_OBJECT
public:
  explicit TOutputToFileForm(QWidget* parent = nullptr);
  void ShowModal(TOutputToFilePresenter& presenter) override;
  // Refresh has no logic of its own: it reruns Load, so the widgets show whatever the presenter
  // holds after it changes its own state.
  void Refresh() override { Load(); }
  void FocusFile() override;
  void FocusDecimals() override;
  void FocusVariable() override;

private:
  void Load();
  void StoreTyped();
  // Starts null and is the presenter given to ShowModal, which Load and StoreTyped read from and
  // write to.
  TOutputToFilePresenter* FPresenter = nullptr;
  QComboBox* FFile;
  QCheckBox* FLongNames;
  QCheckBox* FTimeStamp;
  QCheckBox* FDateStamp;
  QLineEdit* FDelimiter;
  QComboBox* FNotation;
  QLabel* FDecimalsLabel;
  QLineEdit* FDecimals;
  QComboBox* FVariable;
  QComboBox* FIndex;
  QListWidget* FList;
  QPushButton* FOk;
  std::vector<QWidget*> FEdits; // disabled while a run goes on
};

class TCreateNewFileForm : public QDialog, public TCreateNewFileView {
  Q_OBJECT
public:
  explicit TCreateNewFileForm(QWidget* parent = nullptr);
  void ShowModal(TCreateNewFilePresenter& presenter) override;
  void FocusFile() override;

private:
  void Load();
  TCreateNewFilePresenter* FPresenter = nullptr;
  QCheckBox* FLongNames;
  QComboBox* FFile;
  QPushButton* FOk;
};

class TReadFromFileForm : public QDialog, public TReadFileView {
  Q_OBJECT
public:
  explicit TReadFromFileForm(QWidget* parent = nullptr);
  void ShowModal(TReadFilePresenter& presenter) override;
  void Refresh() override { Load(); }
  void FocusFileName() override;
  void FocusDelimiter(int which) override;
  std::string AskFileName() override;

private:
  void Load();
  void StoreTyped();
  TReadFilePresenter* FPresenter = nullptr;
  QLineEdit* FFileName;
  QPushButton* FBrowse;
  QComboBox* FVariable;
  QPushButton* FNewArray;
  QComboBox* FSize;
  QPushButton* FNewCount;
  QLineEdit* FIgnore1;
  QLineEdit* FIgnore2;
  QLabel* FWhiteLabel;
  QCheckBox* FClean;
  QCheckBox* FWhitespace;
  QPushButton* FOk;
};

} // namespace vork::gui
