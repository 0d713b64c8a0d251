#include "expressions/MathList.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "expressions/MathCopy.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "values/Value.h"
#include "values/ValueArray.h"
#include "variables/Data.h"
#include "variables/VariableData.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <typeinfo>

namespace vork {

TVORKMathList::~TVORKMathList() = default;

void TVORKMathList::Build(const std::vector<std::unique_ptr<TMathTokenRP>>& postfix) {
  Pmathlist.clear();
  Pmathlist.reserve(postfix.size());
  for (const auto& token : postfix) {
    auto math = token->CreateMath(Powner);
    VORK_ASSERT(math);
    Pmathlist.push_back(std::move(math));
  }
  const bool sound = Seal();
  VORK_ASSERT(sound); // the parser only hands over complete postfix lists
}

bool TVORKMathList::Seal() {
  FCode.clear();
  FDeepStack.reset();
  FDeepNumbers.reset();
  FDecimalOnly = false;
  std::size_t depth = 0;
  for (const auto& math : Pmathlist) {
    const auto arity = static_cast<std::size_t>(math->Arity());
    if (depth < arity) return false;
    depth = depth - arity + 1;
  }
  if (depth != 1) return false;
  // Every argument list was sealed when it was made, so the flat program is sound too.
  // Compiled into a scratch program first: the command holds its program for life in one
  // allocation of the exact size, and the heap is not left with the blocks of its growing.
  thread_local std::vector<TMathCode> scratch;
  scratch.clear();
  CompileInto(scratch);
  FCode.assign(scratch.begin(), scratch.end());
  FCode.shrink_to_fit();
  depth = 0;
  std::size_t deepest = 0;
  for (const TMathCode& c : FCode) {
    switch (c.Op) {
    case mcBINARY:
    case mcFLOAT:
    case mcINTEGER:
    case mcSINGLE:
    case mcARRAY: ++depth; break;
    case mcFUNCTION:
    case mcSIN:
    case mcCOS:
    case mcTAN:
    case mcNEGATE:
    case mcNOT: VORK_ASSERT(depth >= 1); break;
    case mcADD:
    case mcSUB:
    case mcMULT:
    case mcDIV:
    case mcPOW:
    case mcAND:
    case mcOR:
    case mcXOR:
    case mcSHIFTLEFT:
    case mcSHIFTRIGHT:
      VORK_ASSERT(depth >= 2);
      --depth;
      break;
    }
    deepest = std::max(deepest, depth);
  }
  VORK_ASSERT(depth == 1);
  if (deepest > kLocalDepth) {
    FDeepStack = std::make_unique<TMathValue[]>(deepest);
    FDeepNumbers = std::make_unique<double[]>(deepest);
  }
  FDecimalOnly = Pmathlist.size() > 1;
  for (const TMathCode& c : FCode) {
    const bool binary = c.Op == mcBINARY || c.Op == mcAND || c.Op == mcOR || c.Op == mcXOR ||
                        c.Op == mcSHIFTLEFT || c.Op == mcSHIFTRIGHT || c.Op == mcNOT;
    const bool wordFunction = c.Op == mcFUNCTION && (c.Function->GetOperandType() == ocFLOATFUNCTION ||
                                                     c.Function->GetOperandType() == ocBINARYFUNCTION);
    if (binary || wordFunction) FDecimalOnly = false;
  }
  return true;
}

void TVORKMathList::CompileInto(std::vector<TMathCode>& code) const {
  for (const auto& math : Pmathlist) math->Compile(code);
}

namespace {

float AsSingle(const TMathValue& value) { return static_cast<float>(value.GetFloat()); }
std::uint32_t AsWord(const TMathValue& value) { return std::bit_cast<std::uint32_t>(value.GetInteger()); }
TMathValue Word(std::uint32_t word) { return TMathValue::Binary(std::bit_cast<std::int32_t>(word)); }
// Sums, differences and products of two singles are exact in a double, so rounding the
// double gives the correctly rounded single result.
TMathValue Sum(double a, double b) { return TMathValue::Single(static_cast<float>(a + b)); }

} // namespace

// The variable reads live here, beside the evaluation that calls them for every operand.
namespace {

// The class of a value is asked with typeid rather than a virtual call, and the element
// reads are called directly: these reads run for every operand of every evaluation.
double NumberOf(TValue& value) {
  if (typeid(value) == typeid(TValueFloat)) return static_cast<TValueFloat&>(value).GetValue();
  if (typeid(value) == typeid(TValueInt)) return static_cast<TValueInt&>(value).GetValue();
  return 0.0; // text
}

} // namespace

double ReadNumber(TVariableDataSingle& reference) {
  TDataSingle* data = reference.Single();
  VORK_ASSERT(data);
  return NumberOf(data->Value());
}

std::int32_t ReadElementIndex(TVariableDataArray& reference) {
  const TVariableArrayIndex* index = reference.ArrayIndexIfAny();
  VORK_ASSERT(index); // an expression never reads an entire array
  if (TDataSingle* counter = index->IndexVariable()) {
    TValue& value = counter->Value();
    return typeid(value) == typeid(TValueInt) ? static_cast<TValueInt&>(value).GetValue() : 0;
  }
  VORK_ASSERT(index->Index >= 0);
  return index->Index;
}

double ReadNumber(TVariableDataArray& reference) {
  TDataArray* data = reference.Array();
  VORK_ASSERT(data);
  const std::int32_t element = ReadElementIndex(reference);
  TValueArray& array = data->ValueArray();
  // The arrays check the index and raise their out-of-bounds error.
  if (typeid(array) == typeid(TValueFloatArray))
    return static_cast<TValueFloatArray&>(array).TValueFloatArray::GetAsFloat(element);
  if (typeid(array) == typeid(TValueIntegerArray))
    return static_cast<TValueIntegerArray&>(array).TValueIntegerArray::GetAsInteger(element);
  return 0.0; // text
}

TMathValue TVORKMathList::EvaluateDecimal() {
  if (FDeepNumbers) return EvaluateDecimalWith(FDeepNumbers.get());
  double local[kLocalDepth];
  return EvaluateDecimalWith(local);
}

TMathValue TVORKMathList::EvaluateDecimalWith(double* const base) {
  double* top = base; // one past the top value
  // Operands enter decimal arithmetic as singles; results are rounded to singles.
  auto single = [](double x) { return static_cast<double>(static_cast<float>(x)); };
  for (const TMathCode& c : FCode) {
    switch (c.Op) {
    case mcFLOAT: *top++ = c.Single; break;
    case mcINTEGER: *top++ = c.Integer; break;
    case mcSINGLE: *top++ = ReadNumber(*c.SingleRef); break;
    case mcARRAY: *top++ = ReadNumber(*c.ArrayRef); break;
    case mcFUNCTION: top[-1] = c.Function->Compute(TMathValue::Number(top[-1])).Float; break;
    case mcSIN: top[-1] = single(std::sin(MathAngle(top[-1], c.Flag))); break;
    case mcCOS: top[-1] = single(std::cos(MathAngle(top[-1], c.Flag))); break;
    case mcTAN: top[-1] = single(std::tan(MathAngle(top[-1], c.Flag))); break;
    case mcNEGATE: top[-1] = single(0.0 - single(top[-1])); break;
    case mcADD:
      --top;
      top[-1] = single(single(top[-1]) + single(top[0]));
      break;
    case mcSUB:
      --top;
      top[-1] = single(single(top[-1]) - single(top[0]));
      break;
    case mcMULT:
      --top;
      top[-1] = single(single(top[-1]) * single(top[0]));
      break;
    case mcDIV:
      --top;
      top[-1] = MathDivide(static_cast<float>(top[-1]), static_cast<float>(top[0]));
      break;
    case mcPOW:
      --top;
      top[-1] = MathPower(static_cast<float>(top[-1]), static_cast<float>(top[0]));
      break;
    case mcBINARY:
    case mcAND:
    case mcOR:
    case mcXOR:
    case mcSHIFTLEFT:
    case mcSHIFTRIGHT:
    case mcNOT: VORK_ASSERT(!"binary arithmetic in a decimal program"); break;
    }
  }
  return TMathValue::Number(base[0]);
}

TMathValue TVORKMathList::Evaluate() {
  if (FDecimalOnly) return EvaluateDecimal();
  if (FDeepStack) return EvaluateWith(FDeepStack.get());
  TMathValue local[kLocalDepth];
  return EvaluateWith(local);
}

TMathValue TVORKMathList::EvaluateWith(TMathValue* const base) {
  // The program was checked when it was compiled: it never takes more values than the stack
  // holds and leaves exactly one.
  TMathValue* top = base; // one past the top value
  for (const TMathCode& c : FCode) {
    switch (c.Op) {
    case mcBINARY: *top++ = TMathValue::Binary(c.Integer); break;
    case mcFLOAT: *top++ = TMathValue::Single(c.Single); break;
    case mcINTEGER: *top++ = TMathValue::Int(c.Integer); break;
    case mcSINGLE: *top++ = TMathValue::Number(ReadNumber(*c.SingleRef)); break;
    case mcARRAY: *top++ = TMathValue::Number(ReadNumber(*c.ArrayRef)); break;
    case mcFUNCTION: top[-1] = c.Function->Compute(top[-1]); break;
    case mcSIN: top[-1] = TMathValue::Single(static_cast<float>(std::sin(MathAngle(top[-1].GetFloat(), c.Flag)))); break;
    case mcCOS: top[-1] = TMathValue::Single(static_cast<float>(std::cos(MathAngle(top[-1].GetFloat(), c.Flag)))); break;
    case mcTAN: top[-1] = TMathValue::Single(static_cast<float>(std::tan(MathAngle(top[-1].GetFloat(), c.Flag)))); break;
    case mcNEGATE: top[-1] = TMathValue::Single(0.0f - AsSingle(top[-1])); break;
    case mcNOT: top[-1] = Word(~AsWord(top[-1])); break;
    case mcADD:
      --top;
      top[-1] = Sum(AsSingle(top[-1]), AsSingle(top[0]));
      break;
    case mcSUB:
      --top;
      top[-1] = Sum(AsSingle(top[-1]), -static_cast<double>(AsSingle(top[0])));
      break;
    case mcMULT:
      --top;
      top[-1] = TMathValue::Single(static_cast<float>(static_cast<double>(AsSingle(top[-1])) * AsSingle(top[0])));
      break;
    case mcDIV:
      --top;
      top[-1] = TMathValue::Single(MathDivide(AsSingle(top[-1]), AsSingle(top[0])));
      break;
    case mcPOW:
      --top;
      top[-1] = TMathValue::Single(MathPower(AsSingle(top[-1]), AsSingle(top[0])));
      break;
    case mcAND:
      --top;
      top[-1] = Word(AsWord(top[-1]) & AsWord(top[0]));
      break;
    case mcOR:
      --top;
      top[-1] = Word(AsWord(top[-1]) | AsWord(top[0]));
      break;
    case mcXOR:
      --top;
      top[-1] = Word(AsWord(top[-1]) ^ AsWord(top[0]));
      break;
    case mcSHIFTLEFT:
      --top;
      top[-1] = Word(AsWord(top[-1]) << (AsWord(top[0]) & 31u));
      break;
    case mcSHIFTRIGHT:
      --top;
      top[-1] = Word(AsWord(top[-1]) >> (AsWord(top[0]) & 31u));
      break;
    }
  }
  return base[0];
}

std::string TVORKMathList::EvaluateText() {
  if (Pmathlist.size() == 1) return static_cast<TVORKOperand&>(*Pmathlist.front()).GetString();
  return Evaluate().GetString();
}

void TVORKMathList::Write(TWriteFile& writer) const {
  writer.WriteInt32(static_cast<std::int32_t>(Pmathlist.size()));
  for (const auto& math : Pmathlist) {
    writer.WriteInt32(math->GetMathType());
    math->Write(writer);
  }
}

void TVORKMathList::Read(TReadFile& reader, int depth) {
  Pmathlist.clear();
  if (depth > kMaxDepth) throw EReadError("Expression nested too deeply");
  const std::int32_t count = reader.ReadInt32();
  // Every entry takes at least eight bytes, so a count beyond that is a broken file; this
  // keeps a bad count from reserving memory.
  if (count < 0 || static_cast<std::size_t>(count) > reader.Remaining() / 8)
    throw EReadError("Bad expression entry count");
  decltype(Pmathlist) entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (std::int32_t k = 0; k < count; ++k) {
    const std::int32_t type = reader.ReadInt32();
    const std::int32_t code = reader.ReadInt32();
    if (type == vorkmtOPERATOR) {
      auto op = TVORKOperator::Create(code);
      if (!op) throw EReadError("Unknown operator code in an expression");
      entries.push_back(std::move(op));
    } else if (type == vorkmtOPERAND) {
      if (code < 0 || code >= kOperandCodeCount) throw EReadError("Unknown operand code in an expression");
      entries.push_back(TVORKOperand::Read(reader, static_cast<TOperandCode>(code), Powner, depth));
    } else {
      throw EReadError("Unknown entry type in an expression");
    }
  }
  Pmathlist = std::move(entries);
  if (!Seal()) {
    Pmathlist.clear();
    throw EReadError("Incomplete expression");
  }
}

void TVORKMathList::CheckAfterLoad() const {
  for (const auto& math : Pmathlist) math->CheckAfterLoad();
}

std::unique_ptr<TVRKMathListCopy> TVORKMathList::MakeCopy(TCopyScript* copyscript) const {
  auto copy = std::make_unique<TVRKMathListCopy>();
  for (const auto& math : Pmathlist) copy->Items.push_back(math->MakeCopy(copyscript));
  return copy;
}

void TVORKMathList::SetUpFromCopy(const TVRKMathListCopy& copy) {
  Pmathlist.clear();
  for (const auto& item : copy.Items) {
    auto math = item->Create(Powner);
    VORK_ASSERT(math); // a copy whose variables went is disabled and never pasted
    Pmathlist.push_back(std::move(math));
  }
  const bool sound = Seal();
  VORK_ASSERT(sound);
}

} // namespace vork
