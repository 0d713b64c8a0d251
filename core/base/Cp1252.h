#pragma once
// Text inside the core is Windows-1252 bytes, as stored in files. These convert at the
// boundaries that speak UTF-8 (JSON in files, the desktop toolkit, the terminal).

#include <string>
#include <string_view>

namespace vork {

std::string Cp1252ToUtf8(std::string_view text);
// Appends one code point (below U+10000) as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);
// Characters that Windows-1252 cannot hold become '?'; malformed UTF-8 bytes likewise.
std::string Utf8ToCp1252(std::string_view text);
// A file name (file-system bytes, UTF-8 here) as text for a message or a caption.
inline std::string PathText(std::string_view fileSystemPath) { return Utf8ToCp1252(fileSystemPath); }

} // namespace vork
