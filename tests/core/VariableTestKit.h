/*
 * Supplies the doubles and the fixture that the variable tests build on. TVarUser is a command
 * that holds variable references and answers the type, write and delete questions from fields the
 * test sets, and TCondUser does the same for a condition. The scripted dialog views run queued
 * lambdas against their presenters each time they are shown, and TVarHost hands those views out.
 * TVarFixture owns the host and an experiment built on it, adds blocks and named variables, and
 * writes and reads a small experiment file: blocks with their commands first, then the variable
 * sections. The reader mirrors the writer field by field, so a change to one record layout needs
 * the same change on the other side.
 */
#pragma once
// Doubles for the variable, condition and dialog tests: a command that uses variables through
// references with configurable answers, scripted views of the variable dialogs, and a host
// that hands those views out.

#include "HeadlessHost.h"
#include "dialogs/ChangeVarPresenter.h"
#include "dialogs/DataFormPresenter.h"
#include "files/FileSections.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/AttributeScript.h"
#include "scripts/BlankScript.h"
#include "scripts/ConditionAttributeScript.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "variables/ArrayReadCount.h"
#include "variables/DataList.h"
#include "variables/VariableData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vork::test {

// A command that uses variables. Accepts: the only type it works with (eatNOTDEFINED: any).
class TVarUser : public TAttributeScript, public TArrayReadCount {
public:
  // Type defaults to CALCULATE and is what GetScriptType reports.
  TVarUser(TTreeNode* node, TBlock* block, TScriptType type = CALCULATE)
      : TAttributeScript(node, block), Type(type) {}

  // Refs owns the references; its order is the order GetText and WriteScript use.
  std::vector<std::unique_ptr<TVariableData>> Refs;
  TScriptType Type;
  TExpAttType Accepts = eatNOTDEFINED;
  bool Writes = false;
  bool KeepOnDelete = false; // like a Decision: loses its references and stays
  // ReadCount is returned as is by ValuesReadCount.
  std::int32_t ReadCount = 0;

  // Makes the reference class that fits the variable, keeps it, and refreshes the node so the tree
  // shows the new text. The pointer returned stays valid while Refs holds the reference.
  TVariableData* Use(TData* variable) {
    Refs.push_back(MakeVariableReference(this, variable));
    RefreshNodeText();
    return Refs.back().get();
  }
  // The static cast relies on the caller passing an array, so the reference made is a
  // TVariableDataArray.
  TVariableDataArray* UseArray(TDataArray* array) { return static_cast<TVariableDataArray*>(Use(array)); }

  // With Accepts at eatNOTDEFINED every type passes; otherwise only that one does, so eatINTEGER
  // refuses eatSTRING.
  bool CanAcceptType(TVariable*, TExpAttType type) override { return Accepts == eatNOTDEFINED || type == Accepts; }
  // True only for a data reference whose type differs from a set Accepts; a reference that is not
  // a TVariableData gives false.
  bool TypeChanged(TVariable* ref) override {
    auto* data = dynamic_cast<TVariableData*>(ref);
    return Accepts != eatNOTDEFINED && data && data->GetDataType() != Accepts;
  }
  bool WritesVariable(TVariable*) override { return Writes; }
  // Returning true lets the command be destroyed with the variable. With KeepOnDelete it drops
  // every reference, including those to other variables, and returns false so it stays.
  bool AttributeDeleted(TVariable*) override {
    if (!KeepOnDelete) return true;
    Refs.clear();
    RefreshNodeText();
    return false;
  }
  // Without KeepOnDelete the command destroys itself; otherwise it stays with an empty reference
  // list.
  void DropAfterTypeChange() override {
    if (!KeepOnDelete) return Destroy();
    Refs.clear();
    RefreshNodeText();
  }
  std::int32_t ValuesReadCount() override { return ReadCount; }

  // Running only passes control to the next script.
  TScript* Execute() override { return Pnextscript; }
  TScript* ExecuteLogged(std::vector<std::string>&) override { return Pnextscript; }
  bool CanMakeCopyScript() override { return false; }
  // The text is "use" followed by each reference's display name, so an empty list gives just
  // "use".
  std::string GetText() override {
    std::string text = "use";
    for (auto& r : Refs) text += " " + r->GetDisplayName();
    return text;
  }
  TScriptType GetScriptType() const override { return Type; }

  // Record: Int32 count, then per reference Byte is-array and its record.
  void WriteScript(TWriteFile& writer) override {
    writer.WriteInt32(static_cast<std::int32_t>(Refs.size()));
    for (auto& r : Refs) {
      // The flag lets ReadScript build the matching reference class before it reads the
      // reference's record.
      writer.WriteByte(r->IsArray() ? 1 : 0);
      r->Write(writer);
    }
    // The base part follows the references, and ReadScript reads them in the same order.
    TScript::WriteScript(writer);
  }
  void ReadScript(TReadFile& reader) override {
    const std::int32_t n = reader.ReadInt32();
    for (std::int32_t i = 0; i < n; ++i) {
      std::unique_ptr<TVariableData> r;
      // Any nonzero byte is read as an array reference.
      if (reader.ReadByte())
        r = std::make_unique<TVariableDataArray>(this);
      else
        r = std::make_unique<TVariableDataSingle>(this);
      r->Read(reader);
      Refs.push_back(std::move(r));
    }
    TScript::ReadScript(reader);
  }
};

// A command with a condition; Keep makes it behave like a Decision (it loses only its
// condition when a variable of it goes).
class TCondUser : public TConditionAttributeScript {
public:
  // Keep selects the Decision behaviour; WriteExperiment writes it as kind 2 so the reader can
  // restore it.
  TCondUser(TTreeNode* node, TBlock* block, bool keep = false) : TConditionAttributeScript(node, block), Keep(keep) {}
  bool Keep;
  bool AttributeDeleted(TVariable*) override {
    if (!Keep) return true;
    ClearCondition();
    return false;
  }
  void DropAfterTypeChange() override {
    if (!Keep) return Destroy();
    ClearCondition();
  }
  TScript* Execute() override { return Pnextscript; }
  TScript* ExecuteLogged(std::vector<std::string>&) override { return Pnextscript; }
  bool CanMakeCopyScript() override { return false; }
  // After ClearCondition the text is "none".
  std::string GetText() override { return HasCondition() ? "If " + ConditionText() : std::string("none"); }
  TScriptType GetScriptType() const override { return Keep ? DECISION : IFTHEN; }
  void WriteScript(TWriteFile& writer) override {
    WriteConditionPart(writer);
    TScript::WriteScript(writer);
  }
  void ReadScript(TReadFile& reader) override {
    ReadConditionPart(reader);
    TScript::ReadScript(reader);
  }
};

// The node goes at the blank line's position when the block has one, and otherwise is appended
// under the block node. Extra arguments go to the command's constructor after the node and the
// block.
template <class Cmd, class... Args>
Cmd* AddCommand(TBlock& block, Args&&... args) {
  TTreeNodes& view = block.Powner->ExperimentView();
  TTreeNode* node = block.Pblankscript ? view.Insert(block.Pblankscript->AExpNode, "none")
                                       : view.AddChild(block.AExpNode, "none");
  return CreateOnNode<Cmd>(node, &block, std::forward<Args>(args)...);
}

// This is the same placement as AddCommand, made for TVarUser with a script type.
inline TVarUser* AddUser(TBlock& block, TScriptType type = CALCULATE) {
  TTreeNodes& view = block.Powner->ExperimentView();
  TTreeNode* node = block.Pblankscript ? view.Insert(block.Pblankscript->AExpNode, "none")
                                       : view.AddChild(block.AExpNode, "none");
  return CreateOnNode<TVarUser>(node, &block, type);
}

// The commands of a block, the blank line left out.
inline int CommandCount(TBlock& block) { return static_cast<int>(block.ScriptsInOrder().size()); }

// Scripted views: each showing runs the next script of steps against the presenter.
class TScriptedDataForm : public TDataFormView {
public:
  std::vector<std::function<void(TDataFormPresenter&)>> Scripts;
  // Focused records each field the presenter asks to focus, in order.
  std::vector<TDataFormField> Focused;
  int Shown = 0;
  // Each showing uses up the front script. With none queued the dialog is cancelled at once, and a
  // script that leaves no modal result gets a Cancel after it.
  void ShowModal(TDataFormPresenter& p) override {
    ++Shown;
    if (Scripts.empty()) {
      p.CancelClicked();
      return;
    }
    auto script = Scripts.front();
    Scripts.erase(Scripts.begin());
    script(p);
    if (p.ModalResult() == mrNone) p.CancelClicked();
  }
  void FocusField(TDataFormField field) override { Focused.push_back(field); }
};

class TScriptedChangeVar : public TChangeVarView {
public:
  std::vector<std::function<void(TChangeVarPresenter&)>> Scripts;
  std::vector<std::string> Captions;
  std::vector<std::vector<std::string>> ItemTexts;
  std::vector<TChangeVarPage> Pages;
  // Records the caption, page and item texts of each showing before running the script. With no
  // script queued it returns without pressing anything.
  void ShowModal(TChangeVarPresenter& p) override {
    Captions.push_back(p.Caption());
    Pages.push_back(p.Page());
    std::vector<std::string> items;
    for (int i = 0; i < static_cast<int>(p.Items().size()); ++i) items.push_back(p.ItemText(i));
    ItemTexts.push_back(items);
    if (Scripts.empty()) return;
    auto script = Scripts.front();
    Scripts.erase(Scripts.begin());
    script(p);
  }
};

class TVarHost : public THeadlessHost {
public:
  TDataFormView* DataFormView() override { return &DataForm; }
  TChangeVarView* ChangeVarView() override { return &ChangeVar; }
  TScriptedDataForm DataForm;
  TScriptedChangeVar ChangeVar;
};

// An experiment with blocks, for the variable tests.
class TVarFixture {
public:
  // Adds a diagram block at a fixed position and the experiment block built on it.
  TBlock* AddBlock(const std::string& title) { return X->AddBlock(X->Diagram().AddBlock(title, 10, 10)); }
  TDataSingle* Single(TBlock* block, const std::string& name, TExpAttType type) {
    // Created through the single list with size 1; the cast relies on that list making a
    // TDataSingle.
    return static_cast<TDataSingle*>(X->DataSingleList->CreateNamed(block, type, 1, name));
  }
  // size defaults to 10 elements.
  TDataArray* Array(TBlock* block, const std::string& name, TExpAttType type, std::int32_t size = 10) {
    return static_cast<TDataArray*>(X->DataArrayList->CreateNamed(block, type, size, name));
  }
  // These are the messages shown to the user so far, in order.
  std::vector<std::string> Texts() const { return Host.User.Texts(); }

  // A file of the experiment in the order of the experiment file: every block (its id and
  // its TVarUser / TCondUser commands), then the single and the array variable sections.
  static void WriteExperiment(TExperiment& x, const std::string& path) {
    TWriteFile w(path);
    // ReadExperiment hands this string to the reader's SetVersion before reading anything else.
    w.WriteString("VORK 1.5");
    const std::vector<TBlock*> blocks = x.Blocks();
    w.WriteInt32(static_cast<std::int32_t>(blocks.size()));
    for (TBlock* b : blocks) {
      // Each block is written under the writer's object id, which the reader stores in
      // PreadblockID.
      w.WriteInt32(w.ObjectId(b));
      w.WriteString(b->BlockName);
      const std::vector<TScript*> scripts = b->ScriptsInOrder();
      w.WriteInt32(static_cast<std::int32_t>(scripts.size()));
      for (TScript* s : scripts) {
        auto* cond = dynamic_cast<TCondUser*>(s);
        // Kind byte: 1 is a TCondUser, 2 is a TCondUser with Keep, and 0 is any other script,
        // which the reader rebuilds as a TVarUser from the script type that follows.
        w.WriteByte(cond ? (cond->Keep ? 2 : 1) : 0);
        if (!cond) w.WriteInt32(s->GetScriptType());
        s->WriteScript(w);
      }
    }
    // The variable sections come after every block, the same order ReadExperiment uses.
    WriteVariableSections(w, x, nullptr);
    w.Commit();
  }
  // Reads such a file into the (empty) experiment x.
  static void ReadExperiment(TExperiment& x, const std::string& path) {
    TReadFile r(path);
    ReadExperiment(x, r);
  }
  // Each block is added with no diagram block, and its commands are placed through AddCommand in
  // file order.
  static void ReadExperiment(TExperiment& x, TReadFile& r) {
    r.SetVersion(r.ReadString());
    const std::int32_t blocks = r.ReadInt32();
    for (std::int32_t i = 0; i < blocks; ++i) {
      TBlock* b = x.AddBlock(nullptr);
      b->PreadblockID = r.ReadInt32();
      b->SetBlockName(r.ReadString());
      const std::int32_t n = r.ReadInt32();
      for (std::int32_t k = 0; k < n; ++k) {
        const std::uint8_t kind = r.ReadByte();
        TScript* s = nullptr;
        // The script type read here becomes the rebuilt TVarUser's Type.
        if (kind == 0)
          s = AddCommand<TVarUser>(*b, static_cast<TScriptType>(r.ReadInt32()));
        else
          s = AddCommand<TCondUser>(*b, kind == 2);
        s->ReadScript(r);
      }
    }
    ReadVariableSections(r, x, nullptr);
  }
  static std::string TempPath(const std::string& name) {
    // The path lies in gtest's temporary directory.
    return (std::filesystem::path(::testing::TempDir()) / name).string();
  }

  // Host is declared before X, so it is built first and destroyed after the experiment that is
  // built on it.
  TVarHost Host;
  std::unique_ptr<TExperiment> X = std::make_unique<TExperiment>(Host);
};

} // namespace vork::test
