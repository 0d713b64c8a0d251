#pragma once
// The MATLAB export dialog (caption "Export to MATLAB File") over TExportMatLabPresenter.
// A graph or table window hands it its series as named X and Y columns of doubles.

#include "matlab/ExportMatLab.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace vork {
class TUserInterface;
}

namespace vork::gui {

class TExportMatLabDataForm : public QDialog {
public:
  TExportMatLabDataForm(TUserInterface& ui, QWidget* parent = nullptr);

  // Lists the entries and shows the dialog; "No data to copy" and nothing opens without any.
  void ExportSeries(std::vector<std::unique_ptr<TExportEntry>> entries);
  // Fills the lists without showing the dialog (ExportSeries does this first).
  bool Load(std::vector<std::unique_ptr<TExportEntry>> entries);

  TExportMatLabPresenter& Presenter() { return FPresenter; }
  // The save-file question of "..."; tests answer it themselves. Empty: cancelled.
  std::function<std::string()> AskFileName;
  // The Row Select question of "Edit Points": 0-based first and last row, false when
  // cancelled. onlyFirst: the end row follows from the start.
  std::function<bool(const TExportEntry&, bool onlyFirst, std::int32_t& first, std::int32_t& last)> AskRows;

  // Shows the presenter's lists again after changes made to it directly.
  void Fill();

protected:
  void hideEvent(QHideEvent* event) override;

private:
  std::vector<std::int32_t> Selected(QListWidget* list) const;
  void EditPoints(QListWidget* list, const QPoint& at);

  TExportMatLabPresenter FPresenter;
  QListWidget* FSeries = nullptr;
  QListWidget* FToSave = nullptr;
  QLineEdit* FArrayName = nullptr;
  QLineEdit* FFileName = nullptr;
  QPushButton* FSave = nullptr;
};

} // namespace vork::gui
