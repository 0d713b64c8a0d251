// Whatever a file holds where a Concatenate command's record is: it is read, or refused with
// a file error, and never crashes or allocates without bound. A record that reads whole and
// passes the after-load check runs (its references bound to real variables) without
// undefined behaviour.

#include "FuzzExperiment.h"
#include "base/Errors.h"
#include "scripts/ConcatenateScript.h"
#include "stream/ReadFile.h"
#include "stream/VORKVersion.h"
#include "variables/VariableData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace vork;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::TFuzzExperiment e;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TReadFile reader = TReadFile::FromBytes(bytes);
  reader.Version = VORKVersion.CurrentVersion();
  auto* script = static_cast<TConcatenateScript*>(e.B->AddScript(CONCATENATE));
  try {
    script->ReadScript(reader);
  } catch (const EFilerError&) {
    script->Destroy();
    return 0;
  }
  // Bind every waiting reference to a variable of its kind, as the variables' records would.
  for (TVariable* ref : reader.VariableList()) {
    if (ref->PendingID < 0) continue;
    if (dynamic_cast<TVariableDataSingle*>(ref))
      ref->ResolveReference(e.X.DataSingleList->FindByName(ref->PendingID % 2 ? "S" : "T"), ref->PendingID);
    else if (dynamic_cast<TVariableDataArray*>(ref))
      ref->ResolveReference(e.X.DataArrayList->FindByName("TXT"), ref->PendingID);
    else if (dynamic_cast<TVariableArrayIndex*>(ref))
      ref->ResolveReference(e.X.DataSingleList->FindByName("I"), ref->PendingID);
  }
  try {
    script->VerifyRead();
    (void)script->GetText();
    std::vector<std::string> lines;
    script->ExecuteLogged(lines);
  } catch (const EFilerError&) {
  } catch (const EExperimentError&) {
  }
  script->Destroy();
  return 0;
}
