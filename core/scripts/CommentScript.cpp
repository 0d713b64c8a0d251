#include "scripts/CommentScript.h"

#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

namespace vork {

void TCommentScript::SetCommentText(const std::string& text) {
  CommentText = text;
  RefreshNodeText();
}

void TCommentScript::WriteScript(TWriteFile& writer) {
  writer.WriteString(CommentText);
  TScript::WriteScript(writer);
}

void TCommentScript::ReadScript(TReadFile& reader) {
  reader.ReadString(CommentText);
  TScript::ReadScript(reader);
}

} // namespace vork
