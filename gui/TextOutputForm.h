#pragma once
// The desktop text and big-number windows: thin views over the headless models, which keep
// the data. A Plot only appends to the model and marks the view dirty; a timer repaints it
// about 25 times a second, so a fast run never waits for the drawing of every value.

#include "outputs/TextOutput.h"

#include <QTimer>
#include <memory>

class QFont;
class QLabel;
class QPlainTextEdit;
class QPrinter;
class QStatusBar;
class QWidget;

namespace vork::gui {

class TOutputWindowHost;
class TOutputWindowMenus;

// The repaint clock every window shares the shape of: dirty marks start it, one tick paints.
class TRepaintTimer {
public:
  explicit TRepaintTimer(QWidget* owner);
  // Schedules a repaint within one period unless one is already pending.
  void MarkDirty();
  QTimer& Timer() { return *FTimer; }
  static constexpr int kPeriodMs = 40;

private:
  QTimer* FTimer;
};

// Prints a text window: the caption centred on the first line, the lines from the fifth
// line position, a new page after PrintLinesPerPage lines. Returns the pages printed.
int PrintTextLines(QPrinter& printer, const QString& caption, const std::vector<std::string>& lines, const QFont& font);

// (Named apart from the Wait, Label and Comment dialog TTextForm of the flow forms.)
class TTextOutputForm : public TTextOutput {
public:
  explicit TTextOutputForm(TOutputWindowHost* host = nullptr);
  ~TTextOutputForm() override;

  void SetTitle(const std::string& title) override;
  void ClearForRun() override;
  void ReadFromExperiment(TReadFile& reader) override;
  void ReadFromOutputFile(TReadFile& reader) override;
  void PlotValue(TPlotScript& script) override;
  void PlotArray(TPlotScript& script, TVariableData& y) override;
  void PlotArrayLogged(TPlotScript& script, TVariableData& y, std::vector<std::string>& lines) override;
  void ShowOutput() override;
  bool IsShowing() const override;
  void HideOutput() override;
  void BringToFront() override;
  void ClearOutput() override;

  QWidget* Window() const { return FWindow.get(); }
  QPlainTextEdit* Text() const { return FText; }
  TOutputWindowMenus* Menus() const { return FMenus; }
  // Brings the view up to the model now (the timer does this on its own).
  void Repaint();

  // The window's own items.
  void SaveAsTextClick();
  void PrintClick();
  void ClearClick();
  void CopyClick();
  void FontClick();

private:
  void Changed(bool cleared);
  void ApplyFont();

  std::unique_ptr<QWidget> FWindow;
  QPlainTextEdit* FText = nullptr;
  TOutputWindowMenus* FMenus = nullptr;
  std::unique_ptr<TRepaintTimer> FRepaint;
  std::size_t FShown = 0;   // model lines already in the view
  bool FCleared = false;    // the model dropped its lines since the last repaint
};

class TBigNumForm : public TBigNumOutput {
public:
  explicit TBigNumForm(TOutputWindowHost* host = nullptr);
  ~TBigNumForm() override;

  void SetTitle(const std::string& title) override;
  void ClearForRun() override;
  void ReadFromExperiment(TReadFile& reader) override;
  void ReadFromOutputFile(TReadFile& reader) override;
  void PlotValue(TPlotScript& script) override;
  void ShowOutput() override;
  bool IsShowing() const override;
  void HideOutput() override;
  void BringToFront() override;
  void ClearOutput() override;

  QWidget* Window() const { return FWindow.get(); }
  QLabel* Number() const { return FNumber; }
  QStatusBar* Status() const { return FStatus; }
  TOutputWindowMenus* Menus() const { return FMenus; }
  void Repaint();

  void CopyClick();
  void ClearClick();
  void FontClick();
  // "Enable Logging" / "Disable Logging".
  void ToggleLoggingClick();

private:
  void ShowLogState();
  void ApplyFont();

  std::unique_ptr<QWidget> FWindow;
  QLabel* FNumber = nullptr;
  QStatusBar* FStatus = nullptr;
  TOutputWindowMenus* FMenus = nullptr;
  std::unique_ptr<TRepaintTimer> FRepaint;
};

// The maker the desktop program installs: these windows for text and big numbers, the
// headless models for kinds that have no window of their own yet. host: the main window's
// services for the windows' menus (null: the menus say nothing and save nothing).
std::unique_ptr<TOutputForm> MakeDesktopOutputForm(TExpAttType kind, TOutputWindowHost* host = nullptr);

} // namespace vork::gui
