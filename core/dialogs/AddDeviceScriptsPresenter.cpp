/*
 * Edits one device's command list through a working copy, FList, which holds pointers to the
 * device's own commands plus commands created here and owned by FNew until OK. Open must come
 * first, because it fills FList and sets the device every later call uses. AddClicked runs Check
 * and then Store, writing either into the entry chosen by EditEntry or into a new command.
 * DeleteEntry acts on the device at once. OkClicked takes every command out of the device and puts
 * the listed ones back in list order, while CancelClicked drops only the FNew commands.
 */
#include "dialogs/AddDeviceScriptsPresenter.h"

#include "base/UserInterface.h"
#include "devices/CoreDevice.h"
#include "devices/DeviceScript.h"
#include "experiment/ExperimentHost.h"

#include <algorithm>
#include <charconv>

namespace vork {

namespace {
// The whole text as an integer; false when it is not one.
bool ToInt(const std::string& text, long long& value) {
  // from_chars takes no leading spaces or '+', so "12 " and "+3" fail, and the end check rejects
  // trailing text such as "12a".
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}
} // namespace

TAddDeviceScriptsPresenter::TAddDeviceScriptsPresenter(TExperimentHost& host) : FHost(&host) {}

TAddDeviceScriptsPresenter::~TAddDeviceScriptsPresenter() = default;

bool TAddDeviceScriptsPresenter::Open(TCoreDevice& device) {
  if (FHost->ExperimentRunning) {
    FHost->UI().Message("Cannot edit these when the experiment is running");
    return false;
  }
  FDevice = &device;
  FList = device.Commands();
  FNew.clear();
  FEditing = -1;
  Defaults();
  return true;
}

std::vector<std::string> TAddDeviceScriptsPresenter::CommandList() const {
  std::vector<std::string> out;
  for (TDeviceScript* c : FList) out.push_back(c->DisplayText());
  return out;
}

// Returns the fields to a new text-only command with ASCII settings, used after each Add/UpDate
// and before loading an entry.
void TAddDeviceScriptsPresenter::Defaults() {
  Command.clear();
  IsResponse = false;
  SendEndChars = true;
  Binary = false;
  InterpretAs = 0;
  VariableCount = false;
  Size = "1";
  BytesPerPoint = "100";
  StoreByteCount = false;
  Delimiter = ";";
  LeftToRight = true;
}

void TAddDeviceScriptsPresenter::SetBinary(bool binary) {
  Binary = binary;
  // Binary points are at most 4 bytes (see Check), so the suggested width switches between 4 and
  // 100.
  BytesPerPoint = binary ? "4" : "100";
}

void TAddDeviceScriptsPresenter::SetVariableCount(bool variable) {
  VariableCount = variable;
  // A variable array must be larger than one (see Check), so "10" is offered instead of "1".
  Size = variable ? "10" : "1";
}

bool TAddDeviceScriptsPresenter::Check() {
  TUserInterface& ui = FHost->UI();
  auto fail = [&](const char* text) {
    ui.Message(text);
    return false;
  };
  if (Command.empty()) return fail("You must enter a command");
  // A command with no response needs only its text; the numeric fields are not checked then.
  if (!IsResponse) return true;
  long long size = 0;
  if (Size.empty())
    return fail(VariableCount ? "You must enter a Read Command array size." : "You must enter a number of points to read.");
  const bool sizeOk = ToInt(Size, size);
  if (!VariableCount && (!sizeOk || size <= 0)) return fail("The number of points must be an integer value greater than zero.");
  if (VariableCount && (!sizeOk || size <= 1))
    return fail("The Read command array size must be an integer value greater than one.");
  long long bytes = 0;
  if (BytesPerPoint.empty()) return fail("You must enter a number of bytes/point to read in");
  if (!ToInt(BytesPerPoint, bytes) || bytes <= 0) return fail("The number of bytes/point must be an integer greater than zero");
  if (Binary && bytes > 4) return fail("The number of bytes/point for binary data cannot be greater than 4");
  // The delimiter matters only when more than one ASCII value is read: a fixed Size of "1" skips
  // this check, while a variable count always needs one.
  if (!Binary && (VariableCount || size > 1)) {
    if (Delimiter.empty()) return fail("The delimiter cannot be blank when reading in an ASCII array.");
    if (Delimiter.size() >= 2) return fail("The delimiter cannot more than one character long.");
  }
  // Values above 2147483647 fail here without a message; this keeps Store's int32 casts in range.
  return size <= 0x7FFFFFFF && bytes <= 0x7FFFFFFF;
}

void TAddDeviceScriptsPresenter::Store(TDeviceScript& c) const {
  c.Command = Command;
  if (!IsResponse) {
    c.Response.reset();
    c.SendEndChars = SendEndChars ? 1 : 0;
    return;
  }
  // A command that reads a response always sends its end characters, whatever the checkbox says.
  c.SendEndChars = 1;
  auto r = std::make_unique<TReadResponse>();
  long long size = 0, bytes = 0;
  // The results are ignored because Check has already accepted both texts.
  ToInt(Size, size);
  ToInt(BytesPerPoint, bytes);
  r->AValueType = static_cast<std::uint8_t>(InterpretAs);
  r->AReadType = Binary ? rtBINARY : rtASCII;
  r->ABytesPerPoint = static_cast<std::int32_t>(bytes);
  if (VariableCount)
    r->SetArraySize(static_cast<std::int32_t>(size));
  else
    r->SetNumPoints(static_cast<std::int32_t>(size));
  r->SetStoreByteCount(StoreByteCount);
  r->ADelimiter = Delimiter;
  r->ALeftToRight = LeftToRight ? 1 : 0;
  c.Response = std::move(r);
}

bool TAddDeviceScriptsPresenter::AddClicked() {
  if (!Check()) return false;
  if (FEditing >= 0) {
    Store(*FList[static_cast<std::size_t>(FEditing)]);
  } else {
    auto command = std::make_unique<TDeviceScript>();
    Store(*command);
    FList.push_back(command.get());
    FNew.push_back(std::move(command));
  }
  FEditing = -1;
  Defaults();
  return true;
}

void TAddDeviceScriptsPresenter::EditEntry(int index) {
  if (index < 0 || index >= Count()) return;
  FEditing = index;
  const TDeviceScript& c = *FList[static_cast<std::size_t>(index)];
  // Defaults runs first so that a command without a response shows the default response fields
  // rather than those of the last entry.
  Defaults();
  Command = c.Command;
  IsResponse = c.Response != nullptr;
  SendEndChars = c.SendEndChars != 0;
  if (const TReadResponse* r = c.Response.get()) {
    Binary = r->AReadType == rtBINARY;
    InterpretAs = r->AValueType;
    VariableCount = r->AVariableNumPoints != 0;
    // GetPointCount fills Size in both modes, so the same field holds the array size or the point
    // count.
    Size = std::to_string(r->GetPointCount());
    BytesPerPoint = std::to_string(r->ABytesPerPoint);
    StoreByteCount = r->AStoreByteCount != 0;
    Delimiter = r->ADelimiter;
    LeftToRight = r->ALeftToRight != 0;
  }
}

void TAddDeviceScriptsPresenter::DeleteEntry(int index) {
  if (index < 0 || index >= Count()) return;
  TDeviceScript* c = FList[static_cast<std::size_t>(index)];
  FList.erase(FList.begin() + index);
  auto own = std::find_if(FNew.begin(), FNew.end(), [c](auto& n) { return n.get() == c; });
  if (own != FNew.end())
    FNew.erase(own);
  else
    FDevice->RemoveCommand(c); // destroyed on return
  // Keeps FEditing on the same command: while editing entry 3, deleting entry 1 moves it to 2, and
  // deleting the edited entry ends the edit.
  if (FEditing == index) FEditing = -1;
  if (FEditing > index) --FEditing;
}

void TAddDeviceScriptsPresenter::OkClicked() {
  // Everything out of the device, then back in list order.
  std::vector<std::unique_ptr<TDeviceScript>> held;
  // Each device command is taken back here, so the device ends up holding only what the loop below
  // adds.
  for (TDeviceScript* c : FDevice->Commands()) held.push_back(FDevice->RemoveCommand(c));
  for (TDeviceScript* c : FList) {
    auto take = [c](std::vector<std::unique_ptr<TDeviceScript>>& from) -> std::unique_ptr<TDeviceScript> {
      auto it = std::find_if(from.begin(), from.end(), [c](auto& n) { return n.get() == c; });
      if (it == from.end()) return nullptr;
      auto out = std::move(*it);
      from.erase(it);
      return out;
    };
    auto owned = take(held);
    // A listed command comes either from the device or from this session's additions. Any device
    // command that is not listed stays in held and is destroyed when OkClicked returns.
    if (!owned) owned = take(FNew);
    if (owned) FDevice->AddCommand(std::move(owned));
  }
  FNew.clear();
  FList.clear();
  FHost->ExperimentChanged(true);
}

void TAddDeviceScriptsPresenter::CancelClicked() {
  FNew.clear();
  FList.clear();
}

} // namespace vork
