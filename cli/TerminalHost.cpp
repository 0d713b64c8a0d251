/*
 * Terminal versions of the user interface and the run controller. Each text goes through
 * TerminalText, which turns Windows-1252 into UTF-8 and normalises line breaks, and is then
 * printed and flushed at once. Questions print the question with their fixed answer and return No
 * or Cancel without reading any input.
 */
#include "TerminalHost.h"

#include "base/Cp1252.h"

namespace vork {

std::string TerminalText(const std::string& text) {
  std::string out = Cp1252ToUtf8(text);
  // A "\r\n" pair loses its '\r' and a lone '\r' becomes '\n'; for example "a\r\nb\rc" becomes
  // "a\nb\nc". After the erase, out[i] is the '\n', which the next step moves past.
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '\r') continue;
    if (i + 1 < out.size() && out[i + 1] == '\n')
      out.erase(i, 1);
    else
      out[i] = '\n';
  }
  return out;
}

void TTerminalUI::Message(const std::string& text) {
  std::fprintf(FOut, "%s\n", TerminalText(text).c_str());
  // Flushing makes each message appear at once, even when FOut is a buffered pipe or file.
  std::fflush(FOut);
}

void TTerminalUI::Warning(const std::string& title, const std::string& text) {
  std::fprintf(FOut, "%s: %s\n", TerminalText(title).c_str(), TerminalText(text).c_str());
  std::fflush(FOut);
}

bool TTerminalUI::YesNo(const std::string& title, const std::string& text) {
  std::fprintf(FOut, "%s: %s [answered No]\n", TerminalText(title).c_str(), TerminalText(text).c_str());
  std::fflush(FOut);
  return false;
}

TAnswer TTerminalUI::YesNoCancel(const std::string& title, const std::string& text) {
  std::fprintf(FOut, "%s: %s [answered Cancel]\n", TerminalText(title).c_str(), TerminalText(text).c_str());
  std::fflush(FOut);
  return TAnswer::Cancel;
}

void TTerminalRunController::ShowRunMessage(const std::string& message, TRunOutcome outcome) {
  // Complete and Aborted are normal ends and go to standard output; Error, NoBlocks, Refused and
  // None go to standard error.
  const bool normalEnd = outcome == TRunOutcome::Complete || outcome == TRunOutcome::Aborted;
  std::FILE* out = normalEnd ? stdout : stderr;
  std::fprintf(out, "%s\n", TerminalText(message).c_str());
  std::fflush(out);
}

} // namespace vork
