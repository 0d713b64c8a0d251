/*
 * Writes and reads standalone output files: a magic string, the current version text, the window's
 * kind code, then the window's own body. Reading checks each header field in turn and makes a
 * window of the stored kind that belongs to no output.
 */
#include "outputs/OutputFile.h"

#include "base/Errors.h"
#include "outputs/OutputForm.h"
#include "outputs/OutputKind.h"
#include "stream/ReadFile.h"
#include "stream/VORKVersion.h"
#include "stream/WriteFile.h"

namespace vork {

// True whenever ".opt" appears anywhere in path.
bool IsOutputFileName(const std::string& path) { return path.find(".opt") != std::string::npos; }

void SaveOutputFile(TOutputForm& form, const std::string& path) {
  TWriteFile writer(path);
  writer.WriteString(kOutputFileMagic);
  writer.WriteString(VORKVersion.CurrentVersionText());
  writer.WriteInt32(form.GetOutputType());
  form.WriteToOutputFile(writer);
  writer.Commit();
  // The name is remembered only after Commit has returned.
  form.LastFileName = path;
}

std::unique_ptr<TOutputForm> ReadOutputFile(TReadFile& reader) {
  if (reader.ReadString() != kOutputFileMagic) throw EReadError(kMsgInvalidOutputFile);
  const std::string version = reader.ReadString();
  if (!VORKVersion.IsVersionText(version)) throw EReadError("Cannot read this version number " + version);
  // The version is set before the body, so the window reads the body under the file's version.
  reader.SetVersion(version);
  const std::int32_t kind = reader.ReadInt32();
  if (!IsOutputKind(kind)) throw EReadError(kMsgInvalidOutputFile);
  std::unique_ptr<TOutputForm> form = MakeOutputForm(static_cast<TExpAttType>(kind));
  if (!form) throw EReadError(kMsgInvalidOutputFile);
  form->ReadFromOutputFile(reader);
  // The opened window remembers the file it came from, as a saved one does.
  form->LastFileName = reader.FileName();
  return form;
}

std::unique_ptr<TOutputForm> ReadOutputFile(const std::string& path) {
  TReadFile reader(path);
  return ReadOutputFile(reader);
}

} // namespace vork
