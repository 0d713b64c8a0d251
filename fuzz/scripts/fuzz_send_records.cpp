// Whatever a file holds where a Send-type command's record is (the first byte picks Send,
// Send GPIB, Send RS232, Send Binary, Serial Poll or Clear Device Buffer): it is read, or
// refused with a file error, and never crashes or allocates without bound. A record that
// reads whole has its references bound to real variables of every kind, as the variables'
// records would bind them, and then gives its text, and for Send Binary its bytes, without
// undefined behaviour.

#include "FuzzExperiment.h"
#include "base/Errors.h"
#include "scripts/ClearDeviceBufferScript.h"
#include "scripts/SendBinaryScript.h"
#include "scripts/SendGpibScript.h"
#include "scripts/SendRs232Script.h"
#include "scripts/SendScript.h"
#include "scripts/SerialPollScript.h"
#include "stream/ReadFile.h"
#include "stream/VORKVersion.h"
#include "variables/VariableData.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace vork;

namespace {
constexpr std::array<TScriptType, 6> kTypes{SEND, SENDGPIB, SENDRS232, SENDBINARY, SERIALPOLL, CLEARDEVICEBUFFER};
constexpr std::array<const char*, 6> kSingles{"T", "I", "N", "BIG", "S", "E"};
constexpr std::array<const char*, 3> kArrays{"A", "K", "TXT"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::TFuzzExperiment e;
  if (size < 1) return 0;
  const TScriptType type = kTypes[data[0] % kTypes.size()];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  TReadFile reader = TReadFile::FromBytes(bytes);
  // Old versions lack fields; let the input pick one as well.
  reader.Version = (data[0] / kTypes.size()) % 2 ? 1 : VORKVersion.CurrentVersion();
  TScript* script = e.B->AddScript(type);
  try {
    script->ReadScript(reader);
  } catch (const EFilerError&) {
    script->Destroy();
    return 0;
  }
  for (TVariable* ref : reader.VariableList()) {
    if (ref->PendingID < 0) continue;
    const auto pick = static_cast<std::size_t>(ref->PendingID);
    if (dynamic_cast<TVariableDataSingle*>(ref) || dynamic_cast<TVariableArrayIndex*>(ref))
      ref->ResolveReference(e.X.DataSingleList->FindByName(kSingles[pick % kSingles.size()]), ref->PendingID);
    else if (dynamic_cast<TVariableDataArray*>(ref))
      ref->ResolveReference(e.X.DataArrayList->FindByName(kArrays[pick % kArrays.size()]), ref->PendingID);
  }
  try {
    script->VerifyRead();
  } catch (const EFilerError&) {
  }
  (void)script->GetText();
  if (auto* binary = dynamic_cast<TSendBinaryScript*>(script)) {
    try {
      std::int32_t points = 0;
      const std::string out = binary->MakeBytes(points);
      if (out.size() != static_cast<std::size_t>(points) * (binary->ABinaryType == sbSHORT ? 2u : 4u)) __builtin_trap();
    } catch (const EExperimentError&) {
    }
  }
  script->Destroy();
  return 0;
}
