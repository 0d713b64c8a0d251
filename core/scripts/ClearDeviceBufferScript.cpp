/*
 * Runs the Clear Device Buffer command. Clear reads the device's channel up to 100 bytes at a time
 * and drops what it gets, until a read brings nothing, and asks the user again each time the total
 * passes a further 1000 bytes. Execute and ExecuteLogged both go through Clear, and only the
 * logged form passes its line list for tracing.
 */
#include "scripts/ClearDeviceBufferScript.h"

#include "base/Errors.h"
#include "base/MainThread.h"
#include "base/UserInterface.h"
#include "communication/Communication.h"
#include "devices/Device.h"
#include "experiment/ExperimentHost.h"
#include "scripts/DeviceChannel.h"

namespace vork {

namespace {
constexpr int kReadPiece = 100;
constexpr int kAskEvery = 1000;
} // namespace

std::string TClearDeviceBufferScript::ContinueQuestion(int total) {
  return "VRK has already read " + std::to_string(total) + " bytes.\r" +
         "Do you wish to continue reading (Yes), move on to the rest of the experiment(No) or\r" +
         "or abort the experiment(Cancel)";
}

bool TClearDeviceBufferScript::SetUpForRun() {
  if (!TScript::SetUpForRun()) return false;
  // A commented-out command skips the channel lookup, so it may have no device.
  if (!AbCommentedOut) ChannelOf(*this, kMsgClearDeviceNotDefined);
  return true;
}

void TClearDeviceBufferScript::Clear(std::vector<std::string>* log) {
  TCommunication& channel = ChannelOf(*this, kMsgClearDeviceNotDefined);
  const std::string device = Device->GetDisplayName();
  std::string scratch;
  // limit is the total at which the next question is asked, and each Yes moves it 1000 further.
  int limit = kAskEvery;
  int got = 0;
  channel.Read(scratch, kReadPiece, kBinaryRead, got);
  int total = got;
  // With full 100-byte reads, the tenth brings total to 1000, so the check below falls through to
  // the question. After a Yes, limit is 2000 and reading goes on.
  while (got > 0 && total < limit) {
    channel.Read(scratch, kReadPiece, kBinaryRead, got);
    total += got;
    if (total < limit) continue;
    // The worker never asks the user itself: the main thread shows the box and the worker
    // waits for the answer (in the debugger the main thread is this thread, and it asks at once).
    TAnswer answer = TAnswer::Cancel;
    TExperimentHost& host = Host();
    host.MainThread().RunAndWait([&] { answer = host.UI().YesNoCancel(kTitleWarning, ContinueQuestion(total)); });
    // Yes keeps reading and logs the total so far. No returns without the final trace line. Cancel
    // ends the experiment with kMsgUserAbortedClearDevice.
    switch (answer) {
    case TAnswer::Yes:
      limit += kAskEvery;
      if (log) log->push_back("Cleared " + std::to_string(total) + " from read buffer of " + device);
      break;
    case TAnswer::No:
      if (log) log->push_back("Skipping rest of bytes from" + device);
      return;
    case TAnswer::Cancel:
      if (log) log->push_back("Aborting experiment on Clear Buffer");
      throw EExperimentError(kMsgUserAbortedClearDevice);
    }
  }
  // Reached once a read brought no bytes, including a first read that found the buffer empty.
  if (log) log->push_back("Cleared " + std::to_string(total) + " bytes from read buffer of " + device);
}

TScript* TClearDeviceBufferScript::Execute() {
  if (AbCommentedOut) return Pnextscript;
  Clear(nullptr);
  return Pnextscript;
}

TScript* TClearDeviceBufferScript::ExecuteLogged(std::vector<std::string>& lines) {
  if (AbCommentedOut) {
    lines.push_back(CommentedOutTrace());
    return Pnextscript;
  }
  Clear(&lines);
  return Pnextscript;
}

std::string TClearDeviceBufferScript::GetText() {
  if (!Device) return "Clear Nothing";
  return "Clear Read Buffer: " + Device->GetDisplayName();
}

void TClearDeviceBufferScript::SetUp(TCopyScript& copy) {
  SetDevice(dynamic_cast<TCopyClearDeviceBuffer&>(copy).PDevice.Device);
  RefreshNodeText();
}

std::unique_ptr<TCopyScript> TClearDeviceBufferScript::MakeCopyScript() {
  return std::make_unique<TCopyClearDeviceBuffer>(Device);
}

} // namespace vork
