#include "expressions/MathList.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "expressions/MathCopy.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"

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
  std::size_t depth = 0;
  std::size_t deepest = 0;
  for (const auto& math : Pmathlist) {
    const auto arity = static_cast<std::size_t>(math->Arity());
    if (depth < arity) return false;
    depth = depth - arity + 1;
    if (depth > deepest) deepest = depth;
  }
  if (depth != 1) return false;
  FStack.Reserve(deepest);
  return true;
}

TMathValue TVORKMathList::Evaluate() {
  // An evaluation that an error abandoned leaves values behind; start afresh.
  FStack.Clear();
  for (const auto& math : Pmathlist) math->Calculate(FStack);
  return FStack.Pop();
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
  std::vector<std::unique_ptr<TVORKMath>> entries;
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
