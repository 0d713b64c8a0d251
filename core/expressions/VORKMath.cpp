/*
 * Implements the evaluable objects of a parsed expression: constants, variable references,
 * functions and the decimal and binary operators. Each object serves three paths: Compile appends
 * its instructions to a list's flat program, Write and Read store it as a record (the code first,
 * then the data, with a function's argument as a nested list record), and MakeCopy builds the
 * clipboard copy. A function compiles its argument before its own instruction, so the program
 * stays in postfix order. TVORKOperand::Read raises EReadError on unknown codes or bad bytes,
 * while TVORKOperator::Create returns null for an unknown code. Decimal results are computed wider
 * and rounded to single, and run-time failures raise EExperimentError.
 */
#include "expressions/VORKMath.h"

#include "base/Assert.h"
#include "base/Errors.h"
#include "expressions/MathCopy.h"
#include "expressions/MathList.h"
#include "stream/ReadFile.h"
#include "stream/WriteFile.h"
#include "values/NumberText.h"
#include "values/Value.h"
#include "values/ValueArray.h"
#include "variables/CopyVariableData.h"
#include "variables/Data.h"
#include "variables/VariableData.h"

#include <bit>
#include <cmath>

namespace vork {

// Each of the ten parser functions maps to its stored operand code; a value outside the enum falls
// out of the switch, asserts and yields ocABS.
TOperandCode FunctionOperandCode(TMathFunction function) {
  switch (function) {
  case mfSIN: return ocSIN;
  case mfCOS: return ocCOS;
  case mfTAN: return ocTAN;
  case mfEXP: return ocEXP;
  case mfLN: return ocLN;
  case mfLOG: return ocLOG;
  case mfSQRT: return ocSQRT;
  case mfABS: return ocABS;
  case mfFLOAT: return ocFLOATFUNCTION;
  case mfBINARY: return ocBINARYFUNCTION;
  }
  VORK_ASSERT(!"unknown function");
  return ocABS;
}

// ---------------------------------------------------------------------------------------
// Values and the stack

std::int32_t TMathValue::GetInteger() const { return Kind == mvFLOAT ? TruncToInt32(Float) : Integer; }

std::string TMathValue::GetString() const {
  switch (Kind) {
  // Eight hex digits, most significant first: the loop fills from index 7 down, taking the low
  // nibble and then shifting by 4, so 255 gives "000000FF" and -1 gives "FFFFFFFF".
  case mvBINARY: {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text(8, '0');
    // The word's bits are read as unsigned, so the shifts and masks work on the raw 32 bits.
    auto word = std::bit_cast<std::uint32_t>(Integer);
    for (int k = 7; k >= 0; --k, word >>= 4) text[static_cast<std::size_t>(k)] = kHex[word & 15u];
    return text;
  }
  case mvFLOAT: return FormatGeneral(Float, 15);
  case mvINTEGER: return Int32ToText(Integer);
  // The same bits as unsigned decimal: an Integer of -1 shows as "4294967295".
  case mvUNSIGNED: return UInt32ToText(std::bit_cast<std::uint32_t>(Integer));
  }
  return {};
}

// ---------------------------------------------------------------------------------------
// Operands

void TVORKOperand::Write(TWriteFile& writer) const {
  // The operand code comes first so that Read can choose the class before reading the data;
  // subclasses write only their data.
  writer.WriteInt32(GetOperandType());
  WriteData(writer);
}

// Each constant compiles to one instruction carrying its value in the union; c{} zeroes Flag and
// the union first.
void TBinaryOperand::Compile(std::vector<TMathCode>& code) const {
  TMathCode c{};
  c.Op = mcBINARY;
  c.Integer = Value;
  code.push_back(c);
}

void TFloatOperand::Compile(std::vector<TMathCode>& code) const {
  TMathCode c{};
  c.Op = mcFLOAT;
  c.Single = Value;
  code.push_back(c);
}

void TIntegerOperand::Compile(std::vector<TMathCode>& code) const {
  TMathCode c{};
  c.Op = mcINTEGER;
  c.Integer = Value;
  code.push_back(c);
}

void TBinaryOperand::WriteData(TWriteFile& writer) const { writer.WriteInt32(Value); }
void TFloatOperand::WriteData(TWriteFile& writer) const { writer.WriteFloat32(Value); }
void TIntegerOperand::WriteData(TWriteFile& writer) const { writer.WriteInt32(Value); }

// A constant's copy holds only its code and value; the copy script is not needed.
std::unique_ptr<TVRKMathCopy> TBinaryOperand::MakeCopy(TCopyScript*) const {
  auto copy = std::make_unique<TVRKOperandCopy>(ocBINARY);
  copy->IntegerValue = Value;
  return copy;
}

std::unique_ptr<TVRKMathCopy> TFloatOperand::MakeCopy(TCopyScript*) const {
  auto copy = std::make_unique<TVRKOperandCopy>(ocFLOAT);
  copy->FloatValue = Value;
  return copy;
}

std::unique_ptr<TVRKMathCopy> TIntegerOperand::MakeCopy(TCopyScript*) const {
  auto copy = std::make_unique<TVRKOperandCopy>(ocINTEGER);
  copy->IntegerValue = Value;
  return copy;
}

// Takes ownership of the reference and resolves its class once, so that GetValue and Compile need
// no cast during evaluation; it must be a single or an array reference.
TVariableOperand::TVariableOperand(std::unique_ptr<TVariableData> reference, TScript* owner)
    : Pvariable(std::move(reference)), Powner(owner) {
  VORK_ASSERT(Pvariable);
  FSingle = dynamic_cast<TVariableDataSingle*>(Pvariable.get());
  FArray = dynamic_cast<TVariableDataArray*>(Pvariable.get());
  VORK_ASSERT(FSingle || FArray);
}

TVariableOperand::~TVariableOperand() = default;

// The result is always a mvFLOAT number, whatever the variable's type.
TMathValue TVariableOperand::GetValue() {
  return TMathValue::Number(FSingle ? ReadNumber(*FSingle) : ReadNumber(*FArray));
}

// The instruction holds the raw reference pointer, so the program is valid only while this operand
// still owns Pvariable.
void TVariableOperand::Compile(std::vector<TMathCode>& code) const {
  TMathCode c{};
  if (FSingle) {
    c.Op = mcSINGLE;
    c.SingleRef = FSingle;
  } else {
    c.Op = mcARRAY;
    c.ArrayRef = FArray;
  }
  code.push_back(c);
}

// Goes to the reference itself rather than through GetValue, so the variable's own conversion
// applies.
std::int32_t TVariableOperand::GetInteger() { return Pvariable->GetAsInteger(); }

std::string TVariableOperand::GetString() { return Pvariable->GetAsString(); }

// The byte is 0 for a single and 1 for an array; Read refuses any other value.
void TVariableOperand::WriteData(TWriteFile& writer) const {
  writer.WriteByte(Pvariable->IsArray() ? 1 : 0);
  Pvariable->Write(writer);
}

std::unique_ptr<TVRKMathCopy> TVariableOperand::MakeCopy(TCopyScript* copyscript) const {
  auto copy = std::make_unique<TVRKOperandCopy>(ocVARIABLE);
  copy->Variable = Pvariable->MakeCopyData(copyscript);
  return copy;
}

// Runs after loading because a reference read from a file is bound only when its variable's record
// arrives.
void TVariableOperand::CheckAfterLoad() const {
  if (!ReferenceSelectsValue(*Pvariable)) throw EReadError(kMsgOperandNotDefined);
}

// An unbound reference fails and a bound single passes. An array needs an index object with either
// an index variable or a constant of at least 0, so A[3] passes, while an index below 0 with no
// variable fails.
bool ReferenceSelectsValue(const TVariableData& reference) {
  if (!reference.IsBound()) return false;
  if (!reference.IsArray()) return true;
  const TVariableArrayIndex* index = static_cast<const TVariableDataArray&>(reference).ArrayIndexIfAny();
  return index && (index->IndexVariable() || index->Index >= 0);
}

// The caller has already read code; depth grows by one for each function argument list, so nesting
// is counted across the record.
std::unique_ptr<TVORKOperand> TVORKOperand::Read(TReadFile& reader, TOperandCode code, TScript* owner, int depth) {
  switch (code) {
  case ocBINARY: return std::make_unique<TBinaryOperand>(reader.ReadInt32());
  case ocFLOAT: return std::make_unique<TFloatOperand>(reader.ReadFloat32());
  case ocINTEGER: return std::make_unique<TIntegerOperand>(reader.ReadInt32());
  case ocVARIABLE: {
    const std::uint8_t isArray = reader.ReadByte();
    // Bytes other than 0 and 1 are refused before any reference is made.
    if (isArray > 1) throw EReadError("Bad variable operand in an expression");
    std::unique_ptr<TVariableData> reference;
    if (isArray)
      reference = std::make_unique<TVariableDataArray>(owner);
    else
      reference = std::make_unique<TVariableDataSingle>(owner);
    // The reference waits on the reader's variable list for its variable's record.
    reference->Read(reader);
    return std::make_unique<TVariableOperand>(std::move(reference), owner);
  }
  // All ten function codes read the argument list record first; only sin, cos and tan then read
  // the radians flag, in the order TTrigFunction::WriteData writes them.
  case ocFLOATFUNCTION:
  case ocBINARYFUNCTION:
  case ocEXP:
  case ocLN:
  case ocLOG:
  case ocSQRT:
  case ocABS:
  case ocSIN:
  case ocCOS:
  case ocTAN: {
    auto argument = std::make_unique<TVORKMathList>(owner);
    argument->Read(reader, depth + 1);
    bool radians = false;
    if (code == ocSIN || code == ocCOS || code == ocTAN) {
      const std::int32_t flag = reader.ReadInt32();
      // The flag must be exactly 0 or 1.
      if (flag != 0 && flag != 1) throw EReadError("Bad radians flag in an expression");
      radians = flag == 1;
    }
    return TVORKFunction::Create(code, std::move(argument), radians, owner);
  }
  }
  // Codes outside 0..13 fall out of the switch and land here.
  throw EReadError("Unknown operand code in an expression");
}

// ---------------------------------------------------------------------------------------
// Functions

TVORKFunction::TVORKFunction(std::unique_ptr<TVORKMathList> argument, TScript* owner)
    : Pvorklist(std::move(argument)), Powner(owner) {
  VORK_ASSERT(Pvorklist);
}

TVORKFunction::~TVORKFunction() = default;

// The argument list is evaluated afresh on every call, and Compute is then applied to its value.
TMathValue TVORKFunction::GetValue() { return Compute(Pvorklist->Evaluate()); }

// The argument's instructions come first, so its value is on top of the stack when mcFUNCTION
// runs; the instruction holds this object's address, so the program is valid only while the
// function lives.
void TVORKFunction::Compile(std::vector<TMathCode>& code) const {
  Pvorklist->CompileInto(code);
  TMathCode c{};
  c.Op = mcFUNCTION;
  c.Function = this;
  code.push_back(c);
}

void TVORKFunction::WriteData(TWriteFile& writer) const { Pvorklist->Write(writer); }

std::unique_ptr<TVRKMathCopy> TVORKFunction::MakeCopy(TCopyScript* copyscript) const {
  return std::make_unique<TVRKFunctionCopy>(GetOperandType(), Pvorklist->MakeCopy(copyscript));
}

void TVORKFunction::CheckAfterLoad() const { Pvorklist->CheckAfterLoad(); }

// Only the ten function codes build an object; the four constant and variable codes break out to
// the assert and return null. radians reaches only the trigonometric classes.
std::unique_ptr<TVORKFunction> TVORKFunction::Create(TOperandCode code, std::unique_ptr<TVORKMathList> argument,
                                                     bool radians, TScript* owner) {
  switch (code) {
  case ocFLOATFUNCTION: return std::make_unique<TFloatFunction>(std::move(argument), owner);
  case ocBINARYFUNCTION: return std::make_unique<TBinaryFunction>(std::move(argument), owner);
  case ocEXP: return std::make_unique<TExpFunction>(std::move(argument), owner);
  case ocLN: return std::make_unique<TLNFunction>(std::move(argument), owner);
  case ocLOG: return std::make_unique<TLogFunction>(std::move(argument), owner);
  case ocSQRT: return std::make_unique<TSqrtFunction>(std::move(argument), owner);
  case ocABS: return std::make_unique<TAbsFunction>(std::move(argument), owner);
  case ocSIN: return std::make_unique<TSinFunction>(std::move(argument), radians, owner);
  case ocCOS: return std::make_unique<TCosFunction>(std::move(argument), radians, owner);
  case ocTAN: return std::make_unique<TTanFunction>(std::move(argument), radians, owner);
  case ocBINARY:
  case ocFLOAT:
  case ocINTEGER:
  case ocVARIABLE: break;
  }
  VORK_ASSERT(!"not a function code");
  return nullptr;
}

// Truncates through GetInteger before converting to single: 3.9 gives 3.0 and -2.7 gives -2.0.
TMathValue TFloatFunction::Compute(const TMathValue& argument) const {
  return TMathValue::Single(static_cast<float>(argument.GetInteger()));
}

// Truncates the argument to an int32 and tags it unsigned, so 5.9 shows as "5" and -1.0 shows as
// "4294967295".
TMathValue TBinaryFunction::Compute(const TMathValue& argument) const {
  return TMathValue::Unsigned(TruncToInt32(argument.GetFloat()));
}

TMathValue TExpFunction::Compute(const TMathValue& argument) const {
  return TMathValue::Single(static_cast<float>(std::exp(argument.GetFloat())));
}

// The argument is rounded to single before the checks, so a tiny positive value such as 1e-50
// becomes 0 and gets the zero message rather than a result.
TMathValue TLNFunction::Compute(const TMathValue& argument) const {
  const float x = static_cast<float>(argument.GetFloat());
  if (x < 0) throw EExperimentError("Aborting: Negative number in ln function " + FormatGeneral(x, 15));
  if (x == 0) throw EExperimentError("Aborting: zero in ln function.");
  return TMathValue::Single(static_cast<float>(std::log(static_cast<double>(x))));
}

TMathValue TLogFunction::Compute(const TMathValue& argument) const {
  const float x = static_cast<float>(argument.GetFloat());
  if (x < 0) throw EExperimentError("Aborting:  Negative number in log function " + FormatGeneral(x, 15));
  if (x == 0) throw EExperimentError("Aborting:  Zero in log function");
  return TMathValue::Single(static_cast<float>(std::log10(static_cast<double>(x))));
}

// Unlike ln and log, the check is made on the double, before any rounding.
TMathValue TSqrtFunction::Compute(const TMathValue& argument) const {
  const double x = argument.GetFloat();
  if (x < 0)
    throw EExperimentError("Aborting:  Negative number in square root function " + FormatGeneral(x, 15));
  return TMathValue::Single(static_cast<float>(std::sqrt(x)));
}

TMathValue TAbsFunction::Compute(const TMathValue& argument) const {
  return TMathValue::Single(static_cast<float>(std::fabs(argument.GetFloat())));
}

TTrigFunction::TTrigFunction(std::unique_ptr<TVORKMathList> argument, bool radians, TScript* owner)
    : TVORKFunction(std::move(argument), owner), Radians(radians) {}

// The argument list is written first and the flag after it, matching the order Read uses.
void TTrigFunction::WriteData(TWriteFile& writer) const {
  TVORKFunction::WriteData(writer);
  writer.WriteInt32(Radians ? 1 : 0);
}

std::unique_ptr<TVRKMathCopy> TTrigFunction::MakeCopy(TCopyScript* copyscript) const {
  return std::make_unique<TVRKTrigFunctionCopy>(GetOperandType(), Pvorklist->MakeCopy(copyscript), Radians);
}

// With degrees, 180 becomes 180 * pi/180 = pi.
double TTrigFunction::Angle(const TMathValue& argument) const { return MathAngle(argument.GetFloat(), Radians); }

// Trigonometric functions compile to their own inline opcode, with Flag carrying radians, instead
// of mcFUNCTION; any type other than sin or cos becomes mcTAN.
void TTrigFunction::Compile(std::vector<TMathCode>& code) const {
  Pvorklist->CompileInto(code);
  TMathCode c{};
  c.Op = GetOperandType() == ocSIN ? mcSIN : GetOperandType() == ocCOS ? mcCOS : mcTAN;
  c.Flag = Radians ? 1 : 0;
  code.push_back(c);
}

// In degrees, an argument of 30 gives 0.5, rounded to single.
TMathValue TSinFunction::Compute(const TMathValue& argument) const {
  return TMathValue::Single(static_cast<float>(std::sin(Angle(argument))));
}

TMathValue TCosFunction::Compute(const TMathValue& argument) const {
  return TMathValue::Single(static_cast<float>(std::cos(Angle(argument))));
}

TMathValue TTanFunction::Compute(const TMathValue& argument) const {
  return TMathValue::Single(static_cast<float>(std::tan(Angle(argument))));
}

// ---------------------------------------------------------------------------------------
// Operators

std::unique_ptr<TVRKMathCopy> TVORKOperator::MakeCopy(TCopyScript*) const {
  // An operator's copy needs only its code.
  return std::make_unique<TVRKOperatorCopy>(GetOperatorType());
}

void TVORKOperator::Write(TWriteFile& writer) const { writer.WriteInt32(GetOperatorType()); }

// Each operator maps one-to-one to a data-free instruction; the order of the two enums differs
// (opNOT is second, mcNOT last), so the switch cannot be replaced by a cast.
void TVORKOperator::Compile(std::vector<TMathCode>& code) const {
  TMathCode c{};
  switch (GetOperatorType()) {
  case opAND: c.Op = mcAND; break;
  case opNOT: c.Op = mcNOT; break;
  case opOR: c.Op = mcOR; break;
  case opXOR: c.Op = mcXOR; break;
  case opSHIFTLEFT: c.Op = mcSHIFTLEFT; break;
  case opSHIFTRIGHT: c.Op = mcSHIFTRIGHT; break;
  case opADD: c.Op = mcADD; break;
  case opSUB: c.Op = mcSUB; break;
  case opMULT: c.Op = mcMULT; break;
  case opDIV: c.Op = mcDIV; break;
  case opPOW: c.Op = mcPOW; break;
  case opNEGATE: c.Op = mcNEGATE; break;
  }
  code.push_back(c);
}

// The range check comes before the cast, so a stored value outside 0..11 never reaches the switch.
std::unique_ptr<TVORKOperator> TVORKOperator::Create(std::int32_t code) {
  if (code < 0 || code >= kOperatorCodeCount) return nullptr;
  switch (static_cast<TOperatorCode>(code)) {
  case opAND: return std::make_unique<TBinaryOperatorAND>();
  case opNOT: return std::make_unique<TBinaryOperatorNOT>();
  case opOR: return std::make_unique<TBinaryOperatorOR>();
  case opXOR: return std::make_unique<TBinaryOperatorXOR>();
  case opSHIFTLEFT: return std::make_unique<TBinaryOperatorShiftLeft>();
  case opSHIFTRIGHT: return std::make_unique<TBinaryOperatorShiftRight>();
  case opADD: return std::make_unique<TFloatOperatorAdd>();
  case opSUB: return std::make_unique<TFloatOperatorSub>();
  case opMULT: return std::make_unique<TFloatOperatorMult>();
  case opDIV: return std::make_unique<TFloatOperatorDiv>();
  case opPOW: return std::make_unique<TFloatOperatorPow>();
  case opNEGATE: return std::make_unique<TFloatOperatorNegate>();
  }
  return nullptr;
}

// Sums, differences and products of two singles are exact in a double, so rounding the
// double gives the correctly rounded single result.
float TFloatOperatorAdd::Compute(float a, float b) const {
  return static_cast<float>(static_cast<double>(a) + static_cast<double>(b));
}

float TFloatOperatorSub::Compute(float a, float b) const {
  return static_cast<float>(static_cast<double>(a) - static_cast<double>(b));
}

float TFloatOperatorMult::Compute(float a, float b) const {
  return static_cast<float>(static_cast<double>(a) * static_cast<double>(b));
}

float TFloatOperatorDiv::Compute(float a, float b) const { return MathDivide(a, b); }

float TFloatOperatorPow::Compute(float a, float b) const { return MathPower(a, b); }

// Only a divisor of exactly zero raises. A tiny divisor is allowed: 1 / 1e-45 exceeds the single
// range and rounds to infinity.
float MathDivide(float a, float b) {
  if (b == 0.0f) throw EExperimentError(kMsgDivideByZero);
  return static_cast<float>(static_cast<double>(a) / static_cast<double>(b));
}

// A NaN from non-NaN inputs is the imaginary case, as with (-8)**0.5; an infinity from finite
// inputs is the too-large case, which also covers 0**-1.
float MathPower(float a, float b) {
  const long double result = std::pow(static_cast<long double>(a), static_cast<long double>(b));
  if (std::isnan(result) && !std::isnan(a) && !std::isnan(b)) throw EExperimentError(kMsgPowerImaginary);
  if (std::isinf(result) && std::isfinite(a) && std::isfinite(b)) throw EExperimentError(kMsgPowerTooLarge);
  // Beyond the single range (10**50) the stored value becomes an infinity.
  return static_cast<float>(result);
}

// 0 - a, so that the negation of zero is zero, not minus zero.
float TFloatOperatorNegate::Compute(float a, float) const { return 0.0f - a; }

// ---------------------------------------------------------------------------------------

std::unique_ptr<TVariableData> MakeMathReference(TScript* owner, const TMathTokenOpVar& token) {
  // The token's data must agree with its IsArray flag. A single gets a plain reference; an array
  // reference takes either the index variable, which must be a single (as in A[I]), or the
  // constant index (as in A[3]).
  TData* data = token.Variable.Pdata;
  VORK_ASSERT(data && data->IsArray() == token.IsArray);
  if (!token.IsArray) return std::make_unique<TVariableDataSingle>(owner, static_cast<TDataSingle*>(data));
  auto reference = std::make_unique<TVariableDataArray>(owner, static_cast<TDataArray*>(data));
  if (token.IndexVariable) {
    VORK_ASSERT(!token.IndexVariable->IsArray());
    reference->ArrayIndex().SetIndexVariable(static_cast<TDataSingle*>(token.IndexVariable));
  } else {
    reference->ArrayIndex().SetIndex(token.Index);
  }
  return reference;
}

} // namespace vork
