#pragma once
// "Copy Data To Clipboard" (TCopyDataForm) and its "Row Select" dialog over their
// presenters; the table and graph windows open them.

#include "dialogs/CopyDataPresenter.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace vork::gui {

class TCopyDataForm : public QDialog {
  Q_OBJECT
public:
  TCopyDataForm(TCopyDataPresenter& presenter, TUserInterface& ui, QWidget* parent);

  QListWidget* AvailableList() const { return FAvailable; }
  QListWidget* ToCopyList() const { return FToCopy; }

private:
  void Fill();
  std::vector<std::int32_t> SelectedRows(QListWidget* list) const;
  void EditPoints(int row);
  void Accept();

  TCopyDataPresenter& FPresenter;
  TUserInterface& FUI;
  QListWidget* FAvailable;
  QListWidget* FToCopy;
  QRadioButton* FOutput;
  QRadioButton* FComma;
  QRadioButton* FTab;
};

class TCopyRowSelectForm : public QDialog {
  Q_OBJECT
public:
  TCopyRowSelectForm(TCopyRowSelectPresenter& presenter, TUserInterface& ui, QWidget* parent);

private:
  TCopyRowSelectPresenter& FPresenter;
  TUserInterface& FUI;
  QLineEdit* FStart;
  QComboBox* FEnd;
};

} // namespace vork::gui
