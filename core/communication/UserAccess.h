#pragma once
// How a channel reaches the user: a message box shown on the main thread while the calling
// thread (often the worker) waits. Both pointers are set by the channel's owner; without
// them nothing is shown.

#include "base/MainThread.h"
#include "base/UserInterface.h"

#include <string>

namespace vork {

struct TUserAccess {
  TUserInterface* UI = nullptr;
  TMainThread* MainThread = nullptr;

  void Message(const std::string& text) const {
    if (!UI)
      return;
    if (MainThread)
      MainThread->RunAndWait([this, &text] { UI->Message(text); });
    else
      UI->Message(text);
  }
};

} // namespace vork
