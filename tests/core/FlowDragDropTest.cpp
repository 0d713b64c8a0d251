// Dragging the commands of a structure (a loop's Label and Repeat, If, Else, End If) re-draws
// the structure's boundary at the drop line; drops that would break a structure are refused.
// Each case builds a block from a layout, drops one command and compares the block's shape;
// every accepted drop must also survive a save and a read.

#include "HeadlessHost.h"
#include "TestScript.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "files/ExperimentFiles.h"
#include "run/RunController.h"
#include "scripts/BlankScript.h"
#include "scripts/CommentScript.h"
#include "scripts/DecScript.h"
#include "scripts/ElseScript.h"
#include "scripts/EndIfScript.h"
#include "scripts/IfThenScript.h"
#include "scripts/LabelScript.h"
#include "scripts/RepeatScript.h"
#include "scripts/RepeatUntilScript.h"
#include "values/Value.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <unistd.h>

namespace vork {
namespace {

namespace fs = std::filesystem;

// Layouts and shapes: a name is a Comment line; "L{...}" a Label with its body, closed by
// "/L" (Repeat) or "~L" (Repeat Until), or a lone Label when nothing closes it; "If{...} Else{...} EndIf"; "Dec" the block's
// Decision. Shapes print a container's braces only when it has children and leave the
// blank line out.
class TBlockBuilder {
public:
  TBlockBuilder(TExperiment& x, TBlock& b, TDataSingle* n) : X(x), B(b), N(n) {}

  void Build(const std::string& layout) {
    X.SelectBlock(B.AExpNode);
    std::vector<std::string> tokens = Tokens(layout);
    std::vector<TScript*> open;
    std::map<std::string, TLabelScript*> labels;
    TIfThenScript* lastIf = nullptr;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const std::string& t = tokens[i];
      const bool opens = i + 1 < tokens.size() && tokens[i + 1] == "{";
      if (t == "{") continue;
      if (t == "}") {
        if (auto* s = dynamic_cast<TIfThenScript*>(open.back())) lastIf = s;
        open.pop_back();
      } else if (t == "If" && opens) {
        auto* s = dynamic_cast<TIfThenScript*>(B.AddScript(IFTHEN));
        s->SetConstantCondition(N, "3", GREATERTHAN);
        s->CreateClosing(HasElse(tokens, i + 1));
        X.MoveBlankBefore(s->Pendpointscript->AExpNode); // into the first branch, as the dialog does
        open.push_back(s);
      } else if (t == "Else" && opens) {
        X.MoveBlankBefore(lastIf->EndIf()->AExpNode); // into the Else's branch
        open.push_back(lastIf->Else());
      } else if (t == "EndIf") {
        X.Pblankscript->AExpNode->MoveTo(lastIf->EndIf()->AExpNode, TNodeAttachMode::naAdd);
      } else if (opens) {
        auto* l = dynamic_cast<TLabelScript*>(B.AddScript(LABEL));
        l->SetLabelName(t);
        labels[t] = l;
        open.push_back(l);
      } else if (t[0] == '/') {
        dynamic_cast<TRepeatScript*>(B.AddScript(REPEAT))->SetLabelAndCount(labels.at(t.substr(1)), 2);
      } else if (t[0] == '~') {
        auto* r = dynamic_cast<TRepeatUntilScript*>(B.AddScript(REPUNTIL));
        r->SetConstantCondition(N, "3", GREATERTHAN);
        r->SetLabel(labels.at(t.substr(1)));
      } else if (t == "Dec") {
        for (const char* title : {"yes", "no"}) {
          TBlock* other = X.AddBlock(X.Diagram().AddBlock(title, 200, 10));
          X.Diagram().Connect(B.Pdrawblock, other->Pdrawblock);
        }
        B.PdecScript->SetConstantCondition(N, "3", GREATERTHAN);
        X.SelectBlock(B.AExpNode);
      } else {
        dynamic_cast<TCommentScript*>(B.AddScript(COMMENT))->SetCommentText(t);
      }
    }
  }

  static std::string Name(TTreeNode* node) {
    TScript* s = TScript::FromNode(node);
    switch (s->GetScriptType()) {
    case LABEL: return dynamic_cast<TLabelScript*>(s)->LabelName;
    case REPEAT: return "/" + dynamic_cast<TRepeatScript*>(s)->Plabelscript->LabelName;
    case REPUNTIL: return "~" + dynamic_cast<TRepeatUntilScript*>(s)->Plabelscript->LabelName;
    case IFTHEN: return "If";
    case ELSE: return "Else";
    case ENDIF: return "EndIf";
    case DECISION: return "Dec";
    case COMMENT: return dynamic_cast<TCommentScript*>(s)->CommentText;
    default: return "?";
    }
  }

  static std::string Shape(TTreeNode* parent) {
    std::string out;
    for (TTreeNode* n = parent->GetFirstChild(); n; n = n->GetNextSibling()) {
      if (TScript::FromNode(n)->GetScriptType() == BLANK) continue;
      if (!out.empty()) out += ' ';
      out += Name(n);
      if (n->HasChildren()) out += "{" + Shape(n) + "}";
    }
    return out;
  }

  static TTreeNode* Find(TTreeNode* parent, const std::string& name) {
    for (TTreeNode* n = parent->GetFirstChild(); n; n = n->GetNextSibling()) {
      if (TScript::FromNode(n)->GetScriptType() != BLANK && Name(n) == name) return n;
      if (TTreeNode* inner = Find(n, name)) return inner;
    }
    return nullptr;
  }

private:
  static std::vector<std::string> Tokens(std::string layout) {
    std::string spaced;
    for (char c : layout) spaced += (c == '{' || c == '}') ? std::string(" ") + c + " " : std::string(1, c);
    std::istringstream in(spaced);
    std::vector<std::string> tokens;
    for (std::string t; in >> t;) tokens.push_back(t);
    return tokens;
  }
  // True when the If whose "{" is at `open` is followed by an Else.
  static bool HasElse(const std::vector<std::string>& tokens, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < tokens.size(); ++i) {
      if (tokens[i] == "{") ++depth;
      if (tokens[i] == "}" && --depth == 0) return i + 1 < tokens.size() && tokens[i + 1] == "Else";
    }
    return false;
  }

  TExperiment& X;
  TBlock& B;
  TDataSingle* N;
};

struct TDropCase {
  const char* Layout;
  const char* Drag;
  const char* Target; // a line's name, "block" (the block's node) or "blank" (the blank line)
  const char* Expected; // null: the drop is refused
};

void PrintTo(const TDropCase& c, std::ostream* os) { *os << c.Drag << " onto " << c.Target << " in " << c.Layout; }

class StructureDropTest : public ::testing::TestWithParam<TDropCase> {
protected:
  StructureDropTest() {
    Dir = fs::temp_directory_path() / ("vork-drop-test-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
  }
  ~StructureDropTest() override { fs::remove_all(Dir); }

  TExperiment& X() { return Files.Experiment(); }
  TBlock* StartBlock() {
    for (TBlock* b : X().Blocks())
      if (b->IsStartBlock) return b;
    return nullptr;
  }

  test::THeadlessHost Host;
  TExperimentFiles Files{Host};
  fs::path Dir;
};

TEST_P(StructureDropTest, DropRedrawsTheBoundaryOrIsRefused) {
  const TDropCase& c = GetParam();
  TBlock* b = X().AddBlock(X().Diagram().AddBlock("b", 10, 10));
  auto* n = dynamic_cast<TDataSingle*>(X().DataSingleList->CreateNamed(b, eatINTEGER, 1, "n"));
  n->Value().SetAsString("5");
  TBlockBuilder(X(), *b, n).Build(c.Layout);
  const std::string before = TBlockBuilder::Shape(b->AExpNode);

  TTreeNode* dragged = TBlockBuilder::Find(b->AExpNode, c.Drag);
  ASSERT_NE(dragged, nullptr) << before;
  TTreeNode* target = std::string(c.Target) == "block" ? b->AExpNode
                      : std::string(c.Target) == "blank" ? X().Pblankscript->AExpNode
                                                          : TBlockBuilder::Find(b->AExpNode, c.Target);
  ASSERT_NE(target, nullptr) << before;
  TScript* script = TScript::FromNode(dragged);

  if (!c.Expected) {
    EXPECT_FALSE(script->CanDropAt(b, target)) << before;
    script->MoveToNode(target); // a refused drop changes nothing even when forced
    EXPECT_EQ(TBlockBuilder::Shape(b->AExpNode), before);
    return;
  }
  ASSERT_TRUE(script->CanDropAt(b, target)) << before;
  script->MoveToNode(target);
  const std::string after = TBlockBuilder::Shape(b->AExpNode);
  EXPECT_EQ(after, c.Expected) << "from " << before;

  // The structures are whole: the file stores them flat and rebuilds them as they are.
  const fs::path path = Dir / "drop.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(path.string()));
  ASSERT_TRUE(Files.ReadExperimentFile(path.string())) << ::testing::PrintToString(Host.User.Texts());
  EXPECT_EQ(TBlockBuilder::Shape(StartBlock()->AExpNode), after);
}

const TDropCase kLoopCases[] = {
    // The Label moves the start of the body.
    {"a L{b1 b2 b3} /L c d", "L", "a", "L{a b1 b2 b3} /L c d"},
    {"a L{b1 b2 b3} /L c d", "L", "b2", "a b1 L{b2 b3} /L c d"},
    {"a L{b1 b2 b3} /L c d", "L", "b1", "a L{b1 b2 b3} /L c d"},
    {"a L{b1 b2 b3} /L c d", "L", "c", nullptr},
    {"a L{b1 b2 b3} /L c d", "L", "/L", nullptr},
    {"a L{b1 b2 b3} /L c d", "L", "block", nullptr},
    // The Repeat moves its end.
    {"a L{b1 b2 b3} /L c d", "/L", "b2", "a L{b1} /L b2 b3 c d"},
    {"a L{b1 b2 b3} /L c d", "/L", "b1", "a L /L b1 b2 b3 c d"},
    {"a L{b1 b2 b3} /L c d", "/L", "d", "a L{b1 b2 b3 c} /L d"},
    {"a L{b1 b2 b3} /L c d", "/L", "blank", "a L{b1 b2 b3 c d} /L"},
    {"a L{b1 b2 b3} /L c d", "/L", "a", nullptr},
    {"a L{b1 b2 b3} /L c d", "/L", "L", nullptr},
    {"a L{b1 b2} ~L c d", "~L", "d", "a L{b1 b2 c} ~L d"},
    {"a L{b1 b2} ~L c d", "~L", "b2", "a L{b1} ~L b2 c d"},
    // Nested loops: only the own container's children, never a level above, never a closer.
    {"a O{x I{y} /I z} /O c", "I", "x", "a O{I{x y} /I z} /O c"},
    {"a O{x I{y} /I z w} /O c", "/I", "w", "a O{x I{y z} /I w} /O c"},
    {"a O{x I{y} /I z} /O c", "/I", "z", "a O{x I{y} /I z} /O c"}, // nothing lies between
    {"a O{x I{y} /I z} /O c", "/O", "y", nullptr},
    {"a O{x I{y} /I z} /O c", "/I", "c", nullptr},
    {"a O{x I{y} /I z} /O c", "O", "/I", nullptr},
    {"a I{y} /I O{x} /O c", "O", "I", "a O{I{y} /I x} /O c"},
    {"a I{y} /I O{x} /O c", "/I", "c", "a I{y O{x} /O} /I c"},
    // A plain line dropped on a Repeat joins the end of the body.
    {"a L{b1 b2 b3} /L c d", "b1", "/L", "a L{b2 b3 b1} /L c d"},
    // A lone Label is an ordinary line.
    {"a L{} b c", "L", "c", "a b L c"},
};
INSTANTIATE_TEST_SUITE_P(Loops, StructureDropTest, ::testing::ValuesIn(kLoopCases));

const TDropCase kBranchCases[] = {
    // The If moves the start of the first branch.
    {"a If{t1 t2} Else{e1 e2} EndIf c d", "If", "a", "If{a t1 t2} Else{e1 e2} EndIf c d"},
    {"a If{t1 t2} Else{e1 e2} EndIf c d", "If", "t2", "a t1 If{t2} Else{e1 e2} EndIf c d"},
    {"a If{t1 t2} Else{e1 e2} EndIf c d", "If", "e1", nullptr},
    {"a If{t1 t2} Else{e1 e2} EndIf c d", "If", "Else", nullptr},
    {"a If{t1 t2} Else{e1 e2} EndIf c d", "If", "c", nullptr},
    // The Else moves the border between the branches.
    {"a If{t1 t2} Else{e1 e2} EndIf c d", "Else", "t2", "a If{t1} Else{t2 e1 e2} EndIf c d"},
    {"a If{t1 t2} Else{e1 e2} EndIf c d", "Else", "t1", "a If Else{t1 t2 e1 e2} EndIf c d"},
    {"a If{t1 t2} Else{e1 e2} EndIf c d", "Else", "e2", "a If{t1 t2 e1} Else{e2} EndIf c d"},
    {"a If{t1 t2} Else{e1 e2} EndIf c d", "Else", "a", nullptr},
    {"a If{t1 t2} Else{e1 e2} EndIf c d", "Else", "c", nullptr},
    {"a If{t1 t2} Else{e1 e2} EndIf c d", "Else", "If", nullptr},
    // The End If moves the end of the last branch.
    {"a If{t1 t2} Else{e1 e2} EndIf c d", "EndIf", "e2", "a If{t1 t2} Else{e1} EndIf e2 c d"},
    {"a If{t1 t2} Else{e1 e2} EndIf c d", "EndIf", "d", "a If{t1 t2} Else{e1 e2 c} EndIf d"},
    {"a If{t1 t2} Else{e1 e2} EndIf c d", "EndIf", "block", "a If{t1 t2} Else{e1 e2 c d} EndIf"},
    {"a If{t1 t2} Else{e1 e2} EndIf c d", "EndIf", "t1", nullptr},
    {"a If{t1 t2} Else{e1 e2} EndIf c d", "EndIf", "a", nullptr},
    {"a If{t1 t2} EndIf c d", "EndIf", "t2", "a If{t1} EndIf t2 c d"},
    {"a If{t1 t2} EndIf c d", "EndIf", "block", "a If{t1 t2 c d} EndIf"},
    // Only a top-level End If may be dropped on the block.
    {"a L{If{t1} EndIf b} /L c", "EndIf", "block", nullptr},
    {"a L{If{t1} EndIf b e} /L c", "EndIf", "e", "a L{If{t1 b} EndIf e} /L c"},
    {"a L{If{t1} EndIf b} /L c", "If", "a", nullptr},
};
INSTANTIATE_TEST_SUITE_P(Branches, StructureDropTest, ::testing::ValuesIn(kBranchCases));

// The Decision stays on the top level of its block, and no structure takes it in.
const TDropCase kDecisionCases[] = {
    {"a If{t1} EndIf c Dec", "EndIf", "block", "a If{t1 c} EndIf Dec"},
    {"a If{t1} EndIf c Dec", "EndIf", "blank", nullptr},
    {"a If{t1} EndIf c Dec", "Dec", "a", "Dec a If{t1} EndIf c"},
    {"a If{t1} EndIf c Dec", "Dec", "t1", nullptr},
    {"a L{b} /L c Dec", "/L", "blank", nullptr},
    {"a L{b} /L c Dec", "/L", "Dec", "a L{b c} /L Dec"},
    {"a L{b} /L c Dec", "Dec", "/L", nullptr},
};
INSTANTIATE_TEST_SUITE_P(Decision, StructureDropTest, ::testing::ValuesIn(kDecisionCases));

// Every structure of the block is whole: closers follow their containers, partners point
// at each other, closers hold no lines and the Decision stays on the top level.
void ExpectWhole(TTreeNode* parent, const std::string& context) {
  for (TTreeNode* n = parent->GetFirstChild(); n; n = n->GetNextSibling()) {
    TScript* s = TScript::FromNode(n);
    TTreeNode* next = n->GetNextSibling();
    if (auto* l = dynamic_cast<TLabelScript*>(s); l && l->HasRepeat()) {
      ASSERT_EQ(next, l->RepeatScript()->AExpNode) << context;
      EXPECT_EQ(l->RepeatCloser()->LoopLabel(), l) << context;
    } else if (auto* i = dynamic_cast<TIfThenScript*>(s)) {
      ASSERT_NE(i->EndIf(), nullptr) << context;
      TTreeNode* endif = next;
      if (TElseScript* e = i->Else()) {
        ASSERT_EQ(next, e->AExpNode) << context;
        EXPECT_EQ(e->Pendifscript, i->EndIf()) << context;
        endif = next->GetNextSibling();
      }
      ASSERT_EQ(endif, i->EndIf()->AExpNode) << context;
      EXPECT_EQ(i->EndIf()->Pifthenscript, i) << context;
    } else if (s->ClosesStructure() && s->GetScriptType() != ELSE) {
      EXPECT_FALSE(n->HasChildren()) << context;
    } else if (s->GetScriptType() == DECISION) {
      EXPECT_EQ(n->Level(), 1) << context;
    }
    ExpectWhole(n, context);
  }
}

// Random drops of every line onto every line: whatever is accepted keeps the structures whole,
// and the result still saves and reads as it is.
TEST_F(StructureDropTest, RandomDropsKeepEveryStructureWhole) {
  TBlock* b = X().AddBlock(X().Diagram().AddBlock("b", 10, 10));
  auto* n = dynamic_cast<TDataSingle*>(X().DataSingleList->CreateNamed(b, eatINTEGER, 1, "n"));
  n->Value().SetAsString("5");
  TBlockBuilder(X(), *b, n).Build("a L{b If{c d} Else{e K{f} /K g} EndIf h} /L i If{j} EndIf k M{l} ~M m N{} o Dec");
  std::mt19937 random(20261212);
  int accepted = 0;
  for (int step = 0; step < 3000; ++step) {
    std::vector<TTreeNode*> nodes{b->AExpNode};
    for (TTreeNode* node = b->AExpNode->GetFirstChild(); node && node->IsWithin(b->AExpNode); node = node->GetNext())
      nodes.push_back(node);
    TTreeNode* dragged = nodes[1 + random() % (nodes.size() - 1)];
    TTreeNode* target = nodes[random() % nodes.size()];
    TScript* script = TScript::FromNode(dragged);
    if (dragged == target || !script->CanDropAt(b, target)) continue;
    const std::string context = TBlockBuilder::Name(dragged) + " onto " +
                                (target == b->AExpNode ? "block" : TBlockBuilder::Name(target)) + " in " +
                                TBlockBuilder::Shape(b->AExpNode);
    script->MoveToNode(target);
    ++accepted;
    ExpectWhole(b->AExpNode, context);
    if (HasFatalFailure() || HasFailure()) return;
  }
  EXPECT_GT(accepted, 300);
  const std::string shape = TBlockBuilder::Shape(b->AExpNode);
  const fs::path path = Dir / "random.vke";
  ASSERT_TRUE(Files.SaveExperimentFile(path.string()));
  ASSERT_TRUE(Files.ReadExperimentFile(path.string())) << ::testing::PrintToString(Host.User.Texts());
  EXPECT_EQ(TBlockBuilder::Shape(StartBlock()->AExpNode), shape);
}

// The re-drawn loop runs its new body.
TEST(StructureDropRunTest, AMovedRepeatRunsTheLinesItTookIn) {
  using test::TTestScript;
  using namespace std::chrono_literals;
  test::THeadlessHost host;
  TExperiment x{host};
  TRunController run{host};
  run.SetExperiment(&x);
  TBlock* b = x.AddBlock(x.Diagram().AddBlock("b", 10, 10));
  auto* label = dynamic_cast<TLabelScript*>(b->AddScript(LABEL));
  TTestScript* body = test::AddTestScript(*b, TTestScript::TAction::Count, "body");
  auto* repeat = dynamic_cast<TRepeatScript*>(b->AddScript(REPEAT));
  repeat->SetLabelAndCount(label, 3);
  TTestScript* taken = test::AddTestScript(*b, TTestScript::TAction::Count, "taken");
  TTestScript* after = test::AddTestScript(*b, TTestScript::TAction::Count, "after");

  repeat->MoveToNode(after->AExpNode);
  run.StartButtonClick();
  ASSERT_TRUE(host.Queue.ProcessUntilFor([&] { return !run.Busy(); }, 30s));
  EXPECT_EQ(run.LastMessage(), "Experiment Complete");
  EXPECT_EQ(body->Executions, 3);
  EXPECT_EQ(taken->Executions, 3);
  EXPECT_EQ(after->Executions, 1);
}

} // namespace
} // namespace vork
