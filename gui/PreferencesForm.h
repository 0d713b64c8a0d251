#pragma once
// The Preferences dialog: the four folders (outputs, devices, experiments, blocks), each
// with a browse button. It holds them for the program's lifetime.

#include <QDialog>
#include <array>

class QLineEdit;

namespace vork::gui {

class TPreferencesForm : public QDialog {
  Q_OBJECT
public:
  enum TFolder { fOutput = 0, fDevice = 1, fExperiment = 2, fBlock = 3 };
  explicit TPreferencesForm(QWidget* parent = nullptr);

  QString Folder(TFolder which) const;
  void SetFolder(TFolder which, const QString& path);
  // The folder when it is set and exists, else empty (the file dialogs' initial folder).
  QString UsableFolder(TFolder which) const;

  int Execute();

private:
  std::array<QString, 4> FFolders;
  std::array<QLineEdit*, 4> FEdits{};
};

} // namespace vork::gui
