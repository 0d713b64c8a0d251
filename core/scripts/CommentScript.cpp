/*
 * A Comment holds only its text: running it moves straight on, and its copy, paste and file record
 * carry just that text.
 */
#include "scripts/CommentScript.h"

#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

namespace vork {

void TCommentScript::SetCommentText(const std::string& text) {
  CommentText = text;
  // Refreshed so the tree node shows the new text.
  RefreshNodeText();
}

void TCommentScript::SetUp(TCopyScript& copy) { SetCommentText(dynamic_cast<TCopyComment&>(copy).CommentText); }

std::unique_ptr<TCopyScript> TCommentScript::MakeCopyScript() { return std::make_unique<TCopyComment>(CommentText); }

void TCommentScript::WriteScript(TWriteFile& writer) {
  writer.WriteString(CommentText);
  TScript::WriteScript(writer);
}

void TCommentScript::ReadScript(TReadFile& reader) {
  // Read in the same order WriteScript writes: the text first, then the common record.
  reader.ReadString(CommentText);
  TScript::ReadScript(reader);
}

} // namespace vork
