#pragma once
// The Single File and Multiple File dialogs over their presenters, and the two calls the
// main window makes for data files: add (the tool bar's Add Single File / Add Multiple File)
// and edit (a double click on a file in the attribute view).

#include "dialogs/DataFilePresenters.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vork {
class TExperiment;
class TExperimentFile;
} // namespace vork

namespace vork::gui {

class TSingleExpFileForm : public QDialog, public TSingleExpFileView {
  Q_OBJECT
public:
  explicit TSingleExpFileForm(QWidget* parent = nullptr);
  void ShowModal(TSingleExpFilePresenter& presenter) override;
  void FocusFileName() override;

private:
  void Load();
  TSingleExpFilePresenter* FPresenter = nullptr;
  QLineEdit* FFileName;
  QCheckBox* FOverwrite;
  QCheckBox* FClose;
  QCheckBox* FWriteName;
  QPushButton* FOk;
  QPushButton* FAdd;
};

class TMultiExpFileForm : public QDialog, public TMultiExpFileView {
  Q_OBJECT
public:
  explicit TMultiExpFileForm(QWidget* parent = nullptr);
  void ShowModal(TMultiExpFilePresenter& presenter) override;
  void FocusDirectory() override;
  void FocusBaseName() override;
  void FocusExtension() override;
  void Refresh(TMultiExpFilePresenter& presenter) override;

private:
  void Load();
  TMultiExpFilePresenter* FPresenter = nullptr;
  QLineEdit* FDirectory;
  QLineEdit* FBase;
  QLineEdit* FExtension;
  QLineEdit* FStart;
  QRadioButton* FActions[3];
  QCheckBox* FClose;
  QCheckBox* FWriteName;
  QPushButton* FOk;
  QPushButton* FAdd;
};

// list: SINGLEEXPFILE or MULTIEXPFILE. Returns the dialog's result.
int AddDataFile(QWidget* parent, TExperiment& experiment, int list, bool many);
int EditDataFile(QWidget* parent, TExperimentFile& file);

} // namespace vork::gui
