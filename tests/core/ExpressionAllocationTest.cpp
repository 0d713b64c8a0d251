// Evaluation runs for every Calculate of a run: it must not allocate. Counted with a
// replaced global operator new (it only counts, then takes memory from malloc).

#include "ExpressionTestKit.h"
#include "variables/VariableData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocations{0};
}

// Every plain form is replaced, so that what one form allocates another may free.
void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++gAllocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace vork {
namespace {

class ExpressionAllocationTest : public test::ExpressionFixture {};

TEST_F(ExpressionAllocationTest, EvaluatingAndPlainStoresAllocateNothing) {
  TCalculateScript* decimal = AddCalculate("2*SIN(T)+OFFSET[I]", F);
  TCalculateScript* binary = AddCalculate("FLOAT(BINARY(STATUS)&0X0F)*-1", N);
  TCalculateScript* element = AddCalculate("ABS(LN(F+1))/2**3-EXP(Z)+COS(T)+TAN(Z)+SQRT(4)+LOG(10)", A);
  static_cast<TVariableDataArray&>(*element->Pstoredvariable).ArrayIndex().SetIndex(1);
  TIncrementScript* inc = AddIncrement(I, "1");
  TIncrementScript* floatInc = AddIncrement(T, "0.5");
  for (TScript* s : B->ScriptsInOrder()) ASSERT_TRUE(s->SetUpForRun());
  I->Value().SetAsString("0");
  auto& i = static_cast<TValueInt&>(I->Value());
  auto& t = static_cast<TValueFloat&>(T->Value());

  const long before = gAllocations;
  double sum = 0;
  for (int k = 0; k < 1000; ++k) {
    i.SetValue(k % 10);
    t.SetValue(static_cast<float>(k));
    sum += decimal->Pmathlist->Evaluate().Float;
    sum += binary->Pmathlist->Evaluate().Float;
    binary->Execute();  // an integer variable takes the value directly
    element->Execute(); // so does an integer array element
    inc->Execute();
    floatInc->Execute();
    i.SetValue(k % 10);
  }
  EXPECT_EQ(gAllocations - before, 0) << "evaluation allocated";
  EXPECT_NE(sum, 0.0);
}

} // namespace
} // namespace vork
