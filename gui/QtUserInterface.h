#pragma once
// The user as message boxes. Every call comes on the main thread (the worker reaches it
// through TMainThread::RunAndWait), so each box is modal and the caller waits for the answer.

#include "base/UserInterface.h"

#include <QPointer>
#include <QWidget>

namespace vork::gui {

class TQtUserInterface : public TUserInterface {
public:
  // Boxes are centred on parent (may be null until the window exists).
  void SetParent(QWidget* parent) { FParent = parent; }

  void Message(const std::string& text) override;
  void Warning(const std::string& title, const std::string& text) override;
  bool YesNo(const std::string& title, const std::string& text) override;
  TAnswer YesNoCancel(const std::string& title, const std::string& text) override;

private:
  QPointer<QWidget> FParent;
};

} // namespace vork::gui
