#pragma once
// Comment: a line of text that documents the block and does nothing.

#include "clipboard/CopyScript.h"
#include "scripts/Script.h"

#include <memory>
#include <string>

namespace vork {

class TCommentScript : public TScript {
public:
  using TScript::TScript;

  std::string CommentText;

  void SetCommentText(const std::string& text);
  TScript* Execute() override { return Pnextscript; }
  TScript* ExecuteLogged(std::vector<std::string>&) override { return Pnextscript; }
  bool CanMakeCopyScript() override { return true; }
  void SetUp(TCopyScript& copy) override;
  std::unique_ptr<TCopyScript> MakeCopyScript() override;
  void WriteScript(TWriteFile& writer) override;
  void ReadScript(TReadFile& reader) override;
  std::string GetText() override { return "Comment: " + CommentText; }
  TScriptType GetScriptType() const override { return COMMENT; }
  bool CanCommentOut() override { return false; }
};

// The clipboard copy of a Comment: its text. It names nothing and pastes anywhere.
class TCopyComment : public TCopyScript {
public:
  explicit TCopyComment(std::string text) : CommentText(std::move(text)) {}
  std::string CommentText;
  bool CanPaste(const TTreeNode* /*node*/) const override { return true; }
  void Enable() override { Disabled = false; }
  TScriptType ScriptType() const override { return COMMENT; }
};

} // namespace vork
