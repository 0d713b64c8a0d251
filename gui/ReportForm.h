#pragma once
// The Experiment Report dialog over TReportPresenter: the preview, the check boxes of what
// to report, and Print, Clipboard, Save, Done and Help.

#include "dialogs/ReportPresenter.h"

#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QPrinter;
class QTextEdit;

namespace vork::gui {

class TReportForm : public QDialog {
  Q_OBJECT
public:
  TReportForm(TExperiment& experiment, const TDeviceList* devices, TUserInterface& ui, QWidget* parent = nullptr);

  TReportPresenter& Presenter() { return FPresenter; }
  QTextEdit* Preview() const { return FPreview; }

  // The print dialog; tests set up the printer themselves (false: cancelled).
  std::function<bool(QPrinter& printer)> AskPrinter;
  // The save dialog: the chosen path (empty: cancelled) and the chosen filter's index.
  std::function<QString(const QString& proposed, int& filterIndex)> AskSaveName;

private:
  void Rebuild();
  void PrintClick();
  void ClipboardClick();
  void SaveClick();

  TReportPresenter FPresenter;
  QTextEdit* FPreview = nullptr;
  std::array<QCheckBox*, rbCOUNT> FBoxes{};
};

} // namespace vork::gui
