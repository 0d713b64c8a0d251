// Work on big experiments must be proportional to what it concerns. The tree counts the
// pre-order steps taken (GetNext), so an operation that walks the whole experiment for each
// command or reference it touches shows here as steps growing with users x nodes.

#include "VariableTestKit.h"
#include "base/Errors.h"
#include "tree/TreeNode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vork {
namespace {

using test::AddUser;
using test::CommandCount;
using test::TVarUser;

constexpr int kUsers = 300;

class ScaleTest : public ::testing::Test, public test::TVarFixture {
protected:
  // B1 holds kUsers commands that use V (and an unrelated one); B2 kUsers commands using V
  // and W each.
  void SetUp() override {
    B1 = AddBlock("one");
    B2 = AddBlock("two");
    V = Single(B1, "v", eatINTEGER);
    W = Single(B2, "w", eatFLOAT);
    for (int i = 0; i < kUsers; ++i) AddUser(*B1)->Use(V);
    Unrelated = AddUser(*B1);
    Unrelated->Use(W);
    X->SelectBlock(B2->AExpNode);
    for (int i = 0; i < kUsers; ++i) {
      TVarUser* u = AddUser(*B2);
      u->Use(V);
      u->Use(W);
    }
  }
  static std::uint64_t Steps() { return TTreeNode::PreorderSteps(); }

  TBlock* B1 = nullptr;
  TBlock* B2 = nullptr;
  TDataSingle* V = nullptr;
  TDataSingle* W = nullptr;
  TVarUser* Unrelated = nullptr;
};

TEST_F(ScaleTest, DeletingAVariableWithManyUsersWalksNoTree) {
  ASSERT_EQ(V->UseCount(), 2 * kUsers);
  const std::uint64_t before = Steps();
  V->Destroy();
  EXPECT_LT(Steps() - before, static_cast<std::uint64_t>(kUsers));
  EXPECT_EQ(CommandCount(*B1), 1);
  EXPECT_EQ(CommandCount(*B2), 0);
  // The users that went were taken off W's list, the one left is still there.
  ASSERT_EQ(W->UseCount(), 1);
  EXPECT_EQ(W->Users()[0]->GetScriptOwner(), Unrelated);
}

TEST_F(ScaleTest, DestroyingTheExperimentWalksNoTree) {
  const int nodes = X->ExperimentView().Count();
  ASSERT_GT(nodes, 2 * kUsers);
  const std::uint64_t before = Steps();
  X.reset();
  EXPECT_LT(Steps() - before, static_cast<std::uint64_t>(nodes));
}

TEST_F(ScaleTest, RenameReTextsOnlyTheUsers) {
  const std::uint64_t before = Steps();
  W->Rename("width");
  EXPECT_LT(Steps() - before, static_cast<std::uint64_t>(kUsers));
  EXPECT_EQ(Unrelated->AExpNode->Text(), "use width");
  EXPECT_EQ(B2->FirstScript()->AExpNode->Text(), "use v width");
}

// Users stay in the order they were bound through deletions at either end and a type change
// that drops some of them; the list never holds a reference twice.
TEST_F(ScaleTest, UserListKeepsOrderThroughRemovals) {
  TDataSingle* u = Single(B1, "u", eatINTEGER);
  std::vector<TVarUser*> users;
  for (int i = 0; i < 6; ++i) {
    users.push_back(AddUser(*B1));
    users.back()->Use(u);
    if (i % 2) users.back()->Accepts = eatINTEGER; // goes when u becomes a float
  }
  users.front()->Use(u); // a second reference of the same command
  users[2]->Destroy();
  users[5]->Destroy();
  auto owners = [&] {
    std::vector<TScript*> out;
    for (TVariable* ref : u->Users()) out.push_back(ref->GetScriptOwner());
    return out;
  };
  EXPECT_EQ(owners(), (std::vector<TScript*>{users[0], users[1], users[3], users[4], users[0]}));
  for (TVariable* ref : u->Users()) EXPECT_TRUE(u->IsReferencedBy(ref));
  Host.User.Answer(TAnswer::Yes);
  ASSERT_TRUE(u->SetDataType(eatFLOAT));
  EXPECT_EQ(owners(), (std::vector<TScript*>{users[0], users[4], users[0]}));
  for (TVariable* ref : u->Users()) EXPECT_TRUE(u->IsReferencedBy(ref));
}

// Reading binds each variable's references in reading order, however they interleave, and
// leaves none waiting.
TEST_F(ScaleTest, ReadingBindsEveryReferenceInOrder) {
  const std::string path = TempPath("scale-read.bin");
  WriteExperiment(*X, path);
  auto y = std::make_unique<TExperiment>(Host);
  TReadFile r(path);
  ReadExperiment(*y, r);
  EXPECT_TRUE(r.VariableList().empty());
  std::vector<TData*> all;
  y->AllVariables(all);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->UseCount(), 2 * kUsers);
  EXPECT_EQ(all[1]->UseCount(), kUsers + 1);
  // Command order: the first kUsers users of v are B1's.
  const std::vector<TScript*> b1 = y->Blocks()[0]->ScriptsInOrder();
  for (int i = 0; i < kUsers; ++i) EXPECT_EQ(all[0]->Users()[static_cast<std::size_t>(i)]->GetScriptOwner(), b1[static_cast<std::size_t>(i)]);
}

// A variable's record says how many references use it; reading binds them all at the end
// of the variable sections and refuses a record whose count is not met, and two records that
// claim the same object.
TEST_F(ScaleTest, ReadingRefusesVariableRecordsThatDoNotMatchTheirUsers) {
  const std::string path = TempPath("scale-damaged.bin");
  WriteExperiment(*X, path);
  std::ostringstream content;
  content << std::ifstream(path, std::ios::binary).rdbuf();
  const std::string good = content.str();
  auto intAt = [](const std::string& bytes, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  auto withInt = [](std::string bytes, std::size_t at, std::int32_t v) {
    std::memcpy(bytes.data() + at, &v, 4);
    return bytes;
  };
  // The file ends with w's record (its count of users and its id) and an empty array list.
  const std::size_t n = good.size();
  ASSERT_EQ(intAt(good, n - 4), 0);
  ASSERT_EQ(intAt(good, n - 12), kUsers + 1);
  std::int32_t vId = -1;
  for (std::size_t at = 0; at + 8 <= n - 12; ++at)
    if (intAt(good, at) == 2 * kUsers) vId = intAt(good, at + 4); // v's count and id
  ASSERT_GT(vId, 0);
  const struct {
    const char* Damage;
    std::string Bytes;
  } cases[] = {
      {"w claims one user more", withInt(good, n - 12, kUsers + 2)},
      {"w claims one user less", withInt(good, n - 12, kUsers)},
      {"w claims v's id", withInt(good, n - 8, vId)},
  };
  for (const auto& c : cases) {
    auto y = std::make_unique<TExperiment>(Host);
    TReadFile r = TReadFile::FromBytes(c.Bytes);
    EXPECT_THROW(ReadExperiment(*y, r), EReadError) << c.Damage;
  }
  auto y = std::make_unique<TExperiment>(Host);
  TReadFile r = TReadFile::FromBytes(good);
  EXPECT_NO_THROW(ReadExperiment(*y, r));
}

} // namespace
} // namespace vork
