// Whatever a file holds where a Calculate's expression records are: they are read, or
// refused with a file error, and never crash, allocate without bound or recurse too deep.
// A list that reads whole evaluates (its references bound to a real variable) without
// undefined behaviour.

#include "FuzzExperiment.h"
#include "base/Errors.h"
#include "expressions/MathExpression.h"
#include "expressions/MathList.h"
#include "stream/ReadFile.h"
#include "stream/VORKVersion.h"
#include "variables/VariableData.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace vork;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::TFuzzExperiment e;
  TReadFile reader = TReadFile::FromBytes(std::string(reinterpret_cast<const char*>(data), size));
  reader.Version = VORKVersion.CurrentVersion();
  TMathExpression expression(nullptr);
  TVORKMathList list(nullptr);
  try {
    expression.Read(reader);
    list.Read(reader);
  } catch (const EFilerError&) {
    return 0;
  }
  // Bind every waiting reference to a variable of its kind, as the variables' records would.
  TData* single = e.X.DataSingleList->FindByName("T");
  TData* array = e.X.DataArrayList->FindByName("A");
  for (TVariable* ref : reader.VariableList()) {
    if (ref->PendingID < 0) continue;
    if (dynamic_cast<TVariableDataSingle*>(ref))
      ref->ResolveReference(single, ref->PendingID);
    else if (dynamic_cast<TVariableDataArray*>(ref))
      ref->ResolveReference(array, ref->PendingID);
    else if (dynamic_cast<TVariableArrayIndex*>(ref))
      ref->ResolveReference(e.X.DataSingleList->FindByName("I"), ref->PendingID);
  }
  try {
    list.CheckAfterLoad();
    expression.CheckAfterLoad("incomplete");
    (void)expression.GetText();
    (void)expression.GetTextWithValues();
    (void)list.EvaluateText();
  } catch (const EFilerError&) {
  } catch (const EExperimentError&) {
  }
  return 0;
}
