// Whatever a file holds where a Read command's record is: it is read, or refused with a file
// error, and never crashes or allocates without bound. A record that reads whole and binds to
// real variables then converts an arbitrary instrument answer exactly as a run does after the
// channel's read: the count taken once, the byte count checked, only the bytes received.
//
// Input: a 16-bit little-endian length, that many bytes of record, then the answer.

#include "FuzzExperiment.h"
#include "base/Errors.h"
#include "response/ReadData.h"
#include "scripts/ReadScript.h"
#include "stream/ReadFile.h"
#include "stream/VORKVersion.h"
#include "variables/VariableData.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace vork;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::TFuzzExperiment e;
  if (size < 2) return 0;
  const std::size_t length = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
  const std::string record(reinterpret_cast<const char*>(data) + 2, length);
  const std::string_view answer(reinterpret_cast<const char*>(data) + 2 + length, size - 2 - length);
  TReadFile reader = TReadFile::FromBytes(record);
  reader.Version = VORKVersion.CurrentVersion();
  auto* script = static_cast<TReadScript*>(e.B->AddScript(READ));
  try {
    script->ReadScript(reader);
  } catch (const EFilerError&) {
    script->Destroy();
    return 0;
  }
  // Bind every waiting reference to a variable of its kind, as the variables' records would.
  for (TVariable* ref : reader.VariableList()) {
    if (ref->PendingID < 0) continue;
    if (dynamic_cast<TVariableDataSingle*>(ref)) {
      static const char* const singles[] = {"T", "I", "N", "BIG", "S", "E"};
      ref->ResolveReference(e.X.DataSingleList->FindByName(singles[ref->PendingID % 6]), ref->PendingID);
    } else if (dynamic_cast<TVariableDataArray*>(ref)) {
      static const char* const arrays[] = {"A", "K", "TXT"};
      ref->ResolveReference(e.X.DataArrayList->FindByName(arrays[ref->PendingID % 3]), ref->PendingID);
    } else if (dynamic_cast<TVariableArrayIndex*>(ref)) {
      ref->ResolveReference(e.X.DataSingleList->FindByName("I"), ref->PendingID);
    }
  }
  try {
    script->VerifyRead();
    (void)script->GetText();
    TReadData& recipe = *script->Preaddata;
    if (recipe.CheckRecipe() && script->Pvariable->IsArray() == recipe.IsArray()) {
      recipe.AReadTerm1 = '\n';
      recipe.CreateMechanics(script->DoCleanString);
      const std::int32_t n = recipe.GetNumberPointsToRead();
      if (n <= script->Pvariable->GetSize()) {
        const std::int32_t count = recipe.CheckedByteCount(n);
        recipe.ConvertResponse(*script->Pvariable, n, answer.substr(0, static_cast<std::size_t>(count)));
      }
    }
  } catch (const EFilerError&) {
  } catch (const EExperimentError&) {
  }
  script->Destroy();
  return 0;
}
