#pragma once
// The Edit Experiment Block dialog: the block's title, its icon (the default one or one of
// the program's icon files) and the start flag.

#include <QDialog>
#include <functional>
#include <QStringList>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vork::gui {

class TIconStrip;

class TEditBlockForm : public QDialog {
  Q_OBJECT
public:
  explicit TEditBlockForm(QWidget* parent = nullptr);

  // The program's icon files (kept in the settings).
  void SetIconFiles(const QStringList& files);
  QStringList IconFiles() const;

  // Loads the dialog; running disables OK and Add.
  void Load(const QString& title, const QString& iconFile, bool isStart, bool running);
  QString Title() const;
  QString IconFile() const; // empty: the default icon
  bool SetAsStart() const;

  // What OK would say, or empty when the input is accepted.
  QString Validate() const;
  // Adds an icon file as the Add button does after its file dialog.
  void AddIconFile(const QString& path);
  void DeleteSelectedIcon();
  void SelectIcon(int index);
  int SelectedIcon() const;

  // The dialog's messages; the window shows them through its user interface.
  std::function<void(const QString&)> ShowMessage;

private:
  void OkClick();
  void Refresh();

  QLineEdit* FTitle;
  QCheckBox* FStart;
  QCheckBox* FDefault;
  TIconStrip* FStrip;
  QPushButton* FAdd;
  QPushButton* FDelete;
  QPushButton* FOk;
  QWidget* FDefaultImage;
};

} // namespace vork::gui
