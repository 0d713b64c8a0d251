/*
 * Owns the offline output windows and keeps a menu caption for each, at the same position in
 * FCaptions as its window in FForms. Windows come in through Add, either directly, from
 * OpenOutputFile, or from TakeOffline detaching a live output's window. They leave only through
 * Delete. Every change ends in Notify, so the menu can rebuild from Count, Caption and Form.
 */
#include "outputs/DeadOutputList.h"

#include "base/Errors.h"
#include "base/UserInterface.h"
#include "experiment/ExperimentHost.h"
#include "outputs/Output.h"
#include "outputs/OutputFile.h"
#include "outputs/OutputForm.h"

#include <algorithm>

namespace vork {

TDeadOutputList::TDeadOutputList(TUserInterface& ui, int firstIndex) : FUI(&ui), FFirstIndex(firstIndex) {}

TDeadOutputList::~TDeadOutputList() = default;

TOutputForm* TDeadOutputList::Form(int index) const {
  // Null for any index outside the list.
  return index >= 0 && index < Count() ? FForms[static_cast<std::size_t>(index)].get() : nullptr;
}

int TDeadOutputList::IndexOf(const TOutputForm* form) const {
  const auto it = std::find_if(FForms.begin(), FForms.end(), [form](const auto& f) { return f.get() == form; });
  // -1 when the window is not in the list; Delete and Rename then do nothing.
  return it == FForms.end() ? -1 : static_cast<int>(it - FForms.begin());
}

void TDeadOutputList::Notify() {
  if (Changed) Changed();
}

TOutputForm* TDeadOutputList::Add(std::unique_ptr<TOutputForm> form) {
  // A null window adds nothing and sends no notification.
  if (!form) return nullptr;
  form->Poutput = nullptr;
  form->Pdeadoutputlist = this;
  // Applied again after the output link is cleared, so the title takes on its offline form.
  form->SetTitle(form->Title);
  // The number is fixed when the window is added and is never renumbered. With firstIndex 2 and an
  // empty list, the caption is "&3 Title...".
  FCaptions.push_back("&" + std::to_string(FFirstIndex + Count() + 1) + " " + form->Title + "...");
  FForms.push_back(std::move(form));
  Notify();
  return FForms.back().get();
}

TOutputForm* TDeadOutputList::OpenOutputFile(const std::string& path) {
  std::unique_ptr<TOutputForm> form;
  try {
    // Only EFilerError is handled here; any other exception leaves this method.
    form = ReadOutputFile(path);
  } catch (const EFilerError& e) {
    // The half-made window has gone with the exception.
    FUI->Message("Error openning " + path + "\r\n" + e.what());
    return nullptr;
  }
  TOutputForm* added = Add(std::move(form));
  added->ShowOutput();
  return added;
}

TOutputForm* TDeadOutputList::TakeOffline(TOutputForm& live, TExperimentHost& host) {
  if (host.ExperimentRunning) {
    host.UI().Message(kMsgOfflineWhileRunning);
    return nullptr;
  }
  TOutput* output = live.Poutput;
  if (!output) return nullptr;
  // The live output gives up ownership here. A null result adds nothing.
  std::unique_ptr<TOutputForm> old = output->DetachWindow();
  return Add(std::move(old));
}

void TDeadOutputList::Delete(TOutputForm* form) {
  const int index = IndexOf(form);
  if (index < 0) return;
  // The window goes after it has left the list, so that nothing it calls on the way out
  // finds it half-listed.
  std::unique_ptr<TOutputForm> gone = std::move(FForms[static_cast<std::size_t>(index)]);
  FForms.erase(FForms.begin() + index);
  FCaptions.erase(FCaptions.begin() + index);
  // The window is hidden and destroyed only after both vectors have dropped it, so they stay the
  // same length throughout.
  gone->HideOutput();
  gone.reset();
  Notify();
}

void TDeadOutputList::Rename(TOutputForm* form) {
  const int index = IndexOf(form);
  if (index < 0) return;
  // The number prefix and the "..." are dropped.
  FCaptions[static_cast<std::size_t>(index)] = form->Title;
  Notify();
}

void TDeadOutputList::BringAllToFront() {
  // Hidden windows stay hidden.
  for (const auto& form : FForms)
    if (form->IsShowing()) form->BringToFront();
}

} // namespace vork
