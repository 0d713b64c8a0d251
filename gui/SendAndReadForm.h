#pragma once
// The Send and Read dialog as a Qt view over TSendAndReadPresenter: the Send dialog and the
// Read dialog as its two pages (their own OK and Cancel hidden), one OK for both.

#include "dialogs/SendAndReadPresenter.h"

#include <QDialog>

class QTabWidget;

namespace vork::gui {

class TReadScriptForm;
class TSendScriptForm;

class TSendAndReadForm : public QDialog, public TSendAndReadView {
  Q_OBJECT
public:
  explicit TSendAndReadForm(QWidget* parent = nullptr);
  void ShowModal(TSendAndReadPresenter& presenter) override;
  void ShowPage(int page) override;
  TSendScriptForm* SendPage() const { return FSend; }
  TReadScriptForm* ReadPage() const { return FRead; }
  // Loads presenter's state without running the dialog (pictures of the dialog).
  void Preview(TSendAndReadPresenter& presenter);

private:
  TSendAndReadPresenter* FPresenter = nullptr;
  QTabWidget* FPages;
  TSendScriptForm* FSend;
  TReadScriptForm* FRead;
};

} // namespace vork::gui
