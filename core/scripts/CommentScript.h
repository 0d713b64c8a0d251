#pragma once
// Comment: a line of text that documents the block and does nothing.

#include "scripts/Script.h"

namespace vork {

class TCommentScript : public TScript {
public:
  using TScript::TScript;

  std::string CommentText;

  void SetCommentText(const std::string& text);
  TScript* Execute() override { return Pnextscript; }
  TScript* ExecuteLogged(std::vector<std::string>&) override { return Pnextscript; }
  bool CanMakeCopyScript() override { return true; }
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  std::string GetText() override { return "Comment: " + CommentText; }
  TScriptType GetScriptType() const override { return COMMENT; }
  bool CanCommentOut() override { return false; }
};

} // namespace vork
