#include "scripts/CalculateScript.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "experiment/Block.h"
#include "expressions/MathCopy.h"
#include "expressions/MathExpression.h"
#include "expressions/MathList.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "values/NumberText.h"
#include "values/Value.h"
#include "values/ValueArray.h"
#include "variables/CopyVariableData.h"
#include "variables/Data.h"
#include "variables/VariableData.h"

#include <cmath>

namespace vork {

inline constexpr const char* kMsgCalculateNotDefined =
    "Calculate script variable or variable data not defined...aborting read";

TCalculateScript::TCalculateScript(TTreeNode* node, TBlock* block) : TAttributeScript(node, block) {}

TCalculateScript::~TCalculateScript() = default;

bool StoreResultNumber(TVariableData& reference, double value) {
  if (std::isnan(value)) return false;
  const bool inInt32 = value >= -2147483648.0 && value < 2147483648.0;
  // What a float variable takes: the single nearest to the result, an infinity beyond the
  // single range (as storing it as a single gives), and zero for a negative zero, which
  // the result's text ("0") never carries.
  float single = static_cast<float>(value);
  if (single == 0.0f) single = 0.0f;
  if (!reference.IsArray()) {
    TDataSingle* data = static_cast<TVariableDataSingle&>(reference).Single();
    if (!data) return false;
    TValue& target = data->Value();
    switch (target.GetDataType()) {
    case eatINTEGER:
      // Fifteen significant digits of a single never round across an integer, so parsing
      // the text and truncating gives the truncated value.
      if (!inInt32) return false;
      static_cast<TValueInt&>(target).SetValue(static_cast<std::int32_t>(std::trunc(value)));
      return true;
    case eatFLOAT: {
      // The text holds enough digits to give the same single back; only its look is needed.
      auto& number = static_cast<TValueFloat&>(target);
      TNotationType notation = ntFIXED;
      std::int32_t decimals = 0;
      if (std::isfinite(value) && (value != std::trunc(value) || std::fabs(value) >= 1e15))
        TValueFloat::FormatFromText(FormatGeneral(value, 15), notation, decimals);
      number.SetValue(single);
      number.SetFormat(notation, decimals);
      return true;
    }
    case eatSTRING:
    case eatNOTDEFINED:
    case eatTEXT:
    case eatTABLE:
    case eatGRAPH:
    case eatBIGNUM: return false;
    }
    return false;
  }
  auto* array = static_cast<TVariableDataArray*>(&reference);
  if (!array->Array()) return false;
  TValueArray& target = array->Array()->ValueArray();
  // A float element takes the text route (it sets the array's look), except for an
  // infinity, whose text "INF" no float parse takes back.
  if (target.GetDataType() == eatFLOAT && std::isinf(single)) {
    static_cast<TValueFloatArray&>(target).SetValue(single, ReadElementIndex(*array));
    return true;
  }
  if (!inInt32 || target.GetDataType() != eatINTEGER) return false;
  static_cast<TValueIntegerArray&>(target).SetValue(static_cast<std::int32_t>(std::trunc(value)),
                                                     ReadElementIndex(*array));
  return true;
}

TScript* TCalculateScript::Execute() {
  if (AbCommentedOut) return Pnextscript;
  EvaluateAndStore();
  return Pnextscript;
}

void TCalculateScript::EvaluateAndStore() {
  // The result passes through its text form, as every value between commands does: an
  // integer variable truncates 3.7 to 3, a float one takes the look of the text. A lone
  // operand gives its own text (a lone variable passes its value on unchanged).
  if (Pmathlist->Count() == 1) {
    const std::string text = Pmathlist->EvaluateText();
    // A lone function beyond the single range (EXP(89)) gives "INF", which no parse takes
    // back: it is stored as the infinity it is.
    if (text == "INF" || text == "-INF") {
      const TMathValue result = Pmathlist->Evaluate();
      if (result.Kind == TMathValue::mvFLOAT && StoreResultNumber(*Pstoredvariable, result.Float)) return;
    }
    Pstoredvariable->SetAsString(text);
    return;
  }
  const TMathValue result = Pmathlist->Evaluate();
  if (result.Kind != TMathValue::mvFLOAT || !StoreResultNumber(*Pstoredvariable, result.Float))
    Pstoredvariable->SetAsString(result.GetString());
}

TScript* TCalculateScript::ExecuteLogged(std::vector<std::string>& lines) {
  const std::string withValues = AExpression ? AExpression->GetTextWithValues() : std::string();
  if (AbCommentedOut) {
    lines.push_back("Comment (" + withValues + ")");
    return Pnextscript;
  }
  lines.push_back("(" + withValues + ")");
  EvaluateAndStore();
  lines.push_back(Pstoredvariable->GetAsString());
  return Pnextscript;
}

bool TCalculateScript::SetUpForRun() {
  if (!TScript::SetUpForRun()) return false;
  if (Pmathlist) Pmathlist->Prepare();
  return true;
}

void TCalculateScript::WriteScript(TWriteFile& writer) {
  VORK_ASSERT(Pmathlist && Pstoredvariable);
  TScript::WriteScript(writer);
  if (AExpression)
    AExpression->Write(writer);
  else
    writer.WriteInt32(0);
  Pmathlist->Write(writer);
  writer.WriteByte(Pstoredvariable->IsArray() ? 1 : 0);
  // The reference lists itself in a block-mode writer.
  Pstoredvariable->Write(writer);
}

void TCalculateScript::ReadScript(TReadFile& reader) {
  TScript::ReadScript(reader);
  auto expression = std::make_unique<TMathExpression>(this);
  expression->Read(reader);
  auto mathlist = std::make_unique<TVORKMathList>(this);
  mathlist->Read(reader);
  const std::uint8_t isArray = reader.ReadByte();
  if (isArray > 1) throw EReadError(kMsgCalculateNotDefined);
  std::unique_ptr<TVariableData> stored;
  if (isArray)
    stored = std::make_unique<TVariableDataArray>(this);
  else
    stored = std::make_unique<TVariableDataSingle>(this);
  // The reference waits on the reader's variable list for its variable's record.
  stored->Read(reader);
  AExpression = std::move(expression);
  Pmathlist = std::move(mathlist);
  Pstoredvariable = std::move(stored);
}

void TCalculateScript::VerifyRead() {
  // The result goes into one variable or one element, never a whole array.
  if (!Pstoredvariable || !ReferenceSelectsValue(*Pstoredvariable) || !Pmathlist)
    throw EReadError(kMsgCalculateNotDefined);
  // The result is a number and goes into a number.
  const TExpAttType type = Pstoredvariable->GetDataType();
  if (type != eatINTEGER && type != eatFLOAT) throw EReadError(kMsgCalculateNotDefined);
  Pmathlist->CheckAfterLoad();
  if (AExpression) AExpression->CheckAfterLoad(kMsgOperandNotDefined);
}

std::string TCalculateScript::GetText() {
  std::string text = "Calculate(";
  if (Pstoredvariable && Pstoredvariable->IsBound()) {
    text += Pstoredvariable->GetDisplayName();
    text += '=';
  }
  text += GetExpressionText();
  text += ')';
  return text;
}

std::string TCalculateScript::GetExpressionText() const { return AExpression ? AExpression->GetText() : std::string(); }

TData* TCalculateScript::GetResultData() { return Pstoredvariable ? Pstoredvariable->GetData() : nullptr; }

bool TCalculateScript::TypeChanged(TVariable* ref) {
  const auto* data = dynamic_cast<const TVariableData*>(ref);
  return data && data->GetDataType() == eatSTRING;
}

bool TCalculateScript::WritesVariable(TVariable* ref) { return ref != nullptr && ref == Pstoredvariable.get(); }

void TCalculateScript::SetCalculation(std::unique_ptr<TVORKMathList> mathlist,
                                      std::unique_ptr<TMathExpression> expression, TData* variable) {
  VORK_ASSERT(mathlist && expression && variable);
  VORK_ASSERT(mathlist->Owner() == this && expression->Owner() == this);
  Pmathlist = std::move(mathlist);
  AExpression = std::move(expression);
  SetStoredData(variable);
  RefreshNodeText();
}

void TCalculateScript::SetStoredData(TData* variable) {
  VORK_ASSERT(variable);
  VORK_ASSERT(variable->DataType == eatINTEGER || variable->DataType == eatFLOAT);
  if (Pstoredvariable && Pstoredvariable->IsArray() != variable->IsArray()) Pstoredvariable.reset();
  if (!Pstoredvariable)
    Pstoredvariable = MakeVariableReference(this, variable);
  else
    Pstoredvariable->SetData(variable);
}

void TCalculateScript::SetUp(TCopyScript& copy) {
  auto& from = dynamic_cast<TCopyCalculate&>(copy);
  VORK_ASSERT(from.Pcopyvariable && from.Pcopyvariable->IsUsable() && from.Pmathlist);
  auto mathlist = std::make_unique<TVORKMathList>(this);
  mathlist->SetUpFromCopy(*from.Pmathlist);
  auto expression = std::make_unique<TMathExpression>(this);
  if (from.AExpression) expression->SetUpFromCopy(*from.AExpression);
  SetCalculation(std::move(mathlist), std::move(expression), from.Pcopyvariable->Data);
  if (auto* array = dynamic_cast<TVariableDataArray*>(Pstoredvariable.get())) {
    if (from.Pcopyvariable->ACounter)
      array->ArrayIndex().SetIndexVariable(from.Pcopyvariable->ACounter);
    else if (from.Pcopyvariable->AIndex >= 0)
      array->ArrayIndex().SetIndex(from.Pcopyvariable->AIndex);
  }
  RefreshNodeText();
}

std::unique_ptr<TCopyScript> TCalculateScript::MakeCopyScript() {
  VORK_ASSERT(Pmathlist && Pstoredvariable);
  auto copy = std::make_unique<TCopyCalculate>(Pblock);
  copy->Pcopyvariable = Pstoredvariable->MakeCopyData(copy.get());
  copy->Pmathlist = Pmathlist->MakeCopy(copy.get());
  if (AExpression) copy->AExpression = AExpression->MakeCopy(copy.get());
  return copy;
}

// ---------------------------------------------------------------------------------------

TCopyCalculate::TCopyCalculate(TBlock* block) : TBlockCopyScript(block, true) {}

TCopyCalculate::~TCopyCalculate() { Disable(); }

std::vector<TCopyVariableData*> TCopyCalculate::AllVariables() const {
  std::vector<TCopyVariableData*> all;
  if (Pcopyvariable) all.push_back(Pcopyvariable.get());
  if (Pmathlist) Pmathlist->CollectVariables(all);
  if (AExpression)
    for (const auto& piece : AExpression->Pieces)
      if (piece.Variable) all.push_back(piece.Variable.get());
  return all;
}

void TCopyCalculate::Disable() {
  for (TCopyVariableData* variable : AllVariables()) variable->Disable();
  TBlockCopyScript::Disable();
}

void TCopyCalculate::Enable() {
  for (TCopyVariableData* variable : AllVariables()) variable->Enable();
  Disabled = false;
}

} // namespace vork
