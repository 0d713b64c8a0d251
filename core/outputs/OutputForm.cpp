/*
 * Base defaults for the output-file hooks: saving throws EFilerError naming the kind, and reading
 * throws EReadError with the invalid-file message.
 */
#include "outputs/OutputForm.h"

#include "base/Errors.h"
#include "outputs/OutputFile.h"
#include "outputs/OutputKind.h"

namespace vork {

void TOutputForm::WriteToOutputFile(TWriteFile& /*writer*/) {
  throw EFilerError("An output of kind " + ExpAttTypeName(GetOutputType()) + " cannot be saved to an output file");
}

void TOutputForm::ReadFromOutputFile(TReadFile& /*reader*/) { throw EReadError(kMsgInvalidOutputFile); }

} // namespace vork
