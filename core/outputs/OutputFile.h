#pragma once
// Output files (.opt): one window's title and data, saved from the window and opened later
// as an offline window. The frame is "VORK Output", the version text, the Int32 kind, then
// the window's own body.

#include <memory>
#include <string>

namespace vork {

class TOutputForm;
class TReadFile;

inline constexpr const char* kOutputFileMagic = "VORK Output";
inline constexpr const char* kMsgInvalidOutputFile = "Invalid output file.";
inline constexpr const char* kMsgInvalidExtension = "Invalid Extention";

// Whether a name chosen in the save dialog may be written as an output file.
bool IsOutputFileName(const std::string& path);

// Writes the window to path through a file beside it that replaces path when complete, and
// remembers path as the window's last output file. Throws EFilerError on failure.
void SaveOutputFile(TOutputForm& form, const std::string& path);

// Reads an output file into a new window that belongs to no output. Throws EReadError with
// "Invalid output file." for a wrong magic, a kind outside the known ones or a body that
// makes no sense, "Cannot read this version number " + text for an unknown version, and
// EStreamError when the file cannot be opened.
std::unique_ptr<TOutputForm> ReadOutputFile(const std::string& path);
std::unique_ptr<TOutputForm> ReadOutputFile(TReadFile& reader);

} // namespace vork
