#pragma once
// The desktop text and big-number windows: thin views over the headless models, which keep
// the data. A Plot only appends to the model and marks the view dirty; a timer repaints it
// about 25 times a second, so a fast run never waits for the drawing of every value.

#include "outputs/TextOutput.h"

#include <QTimer>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QWidget;

namespace vork::gui {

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

// (Named apart from the Wait, Label and Comment dialog TTextForm of the flow forms.)
class TTextOutputForm : public TTextOutput {
public:
  TTextOutputForm();
  ~TTextOutputForm() override;

  void SetTitle(const std::string& title) override;
  void ClearForRun() override;
  void PlotValue(TPlotScript& script) override;
  void PlotArray(TPlotScript& script, TVariableData& y) override;
  void PlotArrayLogged(TPlotScript& script, TVariableData& y, std::vector<std::string>& lines) override;
  void ShowOutput() override;
  bool IsShowing() const override;
  void HideOutput() override;
  void ClearOutput() override;

  QWidget* Window() const { return FWindow.get(); }
  QPlainTextEdit* Text() const { return FText; }
  // Brings the view up to the model now (the timer does this on its own).
  void Repaint();

private:
  void Changed(bool cleared);

  std::unique_ptr<QWidget> FWindow;
  QPlainTextEdit* FText = nullptr;
  std::unique_ptr<TRepaintTimer> FRepaint;
  std::size_t FShown = 0;   // model lines already in the view
  bool FCleared = false;    // the model dropped its lines since the last repaint
};

class TBigNumForm : public TBigNumOutput {
public:
  TBigNumForm();
  ~TBigNumForm() override;

  void SetTitle(const std::string& title) override;
  void ClearForRun() override;
  void PlotValue(TPlotScript& script) override;
  void ShowOutput() override;
  bool IsShowing() const override;
  void HideOutput() override;
  void ClearOutput() override;

  QWidget* Window() const { return FWindow.get(); }
  QLabel* Number() const { return FNumber; }
  void Repaint();

private:
  std::unique_ptr<QWidget> FWindow;
  QLabel* FNumber = nullptr;
  std::unique_ptr<TRepaintTimer> FRepaint;
};

// The maker the desktop program installs: these windows for text and big numbers, the
// headless models for kinds that have no window of their own yet.
std::unique_ptr<TOutputForm> MakeDesktopOutputForm(TExpAttType kind);

} // namespace vork::gui
