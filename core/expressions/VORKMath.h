#pragma once
// The evaluable objects of a parsed expression: operands (constants, variables, functions)
// and operators, held in postfix order by a TVORKMathList.
//
// Evaluation runs on the experiment thread for every Calculate, so it must not allocate,
// look names up or parse text. The list therefore compiles its objects once, when it is
// built or read, into a flat program (TMathCode) run by a stack machine over a value stack
// of fixed room: an operand pushes its value, an operator takes its operands off the top
// and pushes its result. Intermediate results are plain values, never objects.
//
// Decimal arithmetic reads its operands as single-precision values, computes wider and rounds
// the result to single precision; binary arithmetic works on 32-bit words.

#include "base/ObjectPool.h"
#include "expressions/MathToken.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TCopyScript;
class TReadFile;
class TScript;
class TVariableData;
class TVariableDataArray;
class TVariableDataSingle;
class TVORKMathList;
class TVRKMathCopy;
class TWriteFile;

enum TVORKMathType : std::int32_t { vorkmtOPERATOR = 0, vorkmtOPERAND = 1 };

// Operand codes, as stored in files.
enum TOperandCode : std::int32_t {
  ocBINARY = 0,
  ocFLOAT = 1,
  ocINTEGER = 2,
  ocVARIABLE = 3,
  ocFLOATFUNCTION = 4,
  ocBINARYFUNCTION = 5,
  ocEXP = 6,
  ocLN = 7,
  ocLOG = 8,
  ocSQRT = 9,
  ocABS = 10,
  ocSIN = 11,
  ocCOS = 12,
  ocTAN = 13,
};
inline constexpr std::int32_t kOperandCodeCount = 14;

// Operator codes, as stored in files.
enum TOperatorCode : std::int32_t {
  opAND = 0,
  opNOT = 1,
  opOR = 2,
  opXOR = 3,
  opSHIFTLEFT = 4,
  opSHIFTRIGHT = 5,
  opADD = 6,
  opSUB = 7,
  opMULT = 8,
  opDIV = 9,
  opPOW = 10,
  opNEGATE = 11,
};
inline constexpr std::int32_t kOperatorCodeCount = 12;

TOperandCode FunctionOperandCode(TMathFunction function);

// One value during evaluation.
struct TMathValue {
  enum TKind : std::uint8_t {
    mvBINARY,   // a 32-bit word of binary arithmetic
    mvFLOAT,    // a number: a single's value, or a variable's value as the variable holds it
    mvINTEGER,  // an integer literal
    mvUNSIGNED, // the result of binary(): a word shown as unsigned decimal
  };
  TKind Kind = mvFLOAT;
  std::int32_t Integer = 0;
  double Float = 0.0;

  static TMathValue Binary(std::int32_t value) { return {mvBINARY, value, 0.0}; }
  static TMathValue Single(float value) { return {mvFLOAT, 0, value}; }
  static TMathValue Number(double value) { return {mvFLOAT, 0, value}; }
  static TMathValue Int(std::int32_t value) { return {mvINTEGER, value, 0.0}; }
  static TMathValue Unsigned(std::int32_t value) { return {mvUNSIGNED, value, 0.0}; }

  double GetFloat() const { return Kind == mvFLOAT ? Float : static_cast<double>(Integer); }
  // Numbers truncate toward zero (saturating at the ends of the range).
  std::int32_t GetInteger() const;
  // A word as eight hex digits, a number in general format with 15 significant digits, an
  // integer in decimal, binary()'s result as unsigned decimal.
  std::string GetString() const;
};

// The flat program of a list: every entry, function arguments inlined before their
// function, as one instruction each. Evaluation walks it with a switch over a value stack;
// the objects themselves stay the model for records, copies and texts.
enum TMathCodeOp : std::uint8_t {
  mcBINARY,
  mcFLOAT,
  mcINTEGER,
  mcSINGLE,   // read a single variable
  mcARRAY,    // read an array element
  mcFUNCTION, // apply a function to the top value
  mcSIN,      // the trigonometric functions, inline (Flag: radians)
  mcCOS,
  mcTAN,
  mcADD,
  mcSUB,
  mcMULT,
  mcDIV,
  mcPOW,
  mcNEGATE,
  mcAND,
  mcOR,
  mcXOR,
  mcSHIFTLEFT,
  mcSHIFTRIGHT,
  mcNOT,
};

class TVORKFunction;

struct TMathCode {
  TMathCodeOp Op;
  std::uint8_t Flag;
  union {
    std::int32_t Integer;
    float Single;
    TVariableDataSingle* SingleRef;
    TVariableDataArray* ArrayRef;
    const TVORKFunction* Function;
  };
};

// Decimal arithmetic shared by the operators and the evaluation: single-precision operands,
// wider computation, a single result. Division by exactly zero and power failures raise
// EExperimentError.
float MathDivide(float a, float b);
float MathPower(float a, float b);
// An angle in radians: degrees are multiplied by pi/180 first.
inline double MathAngle(double x, bool radians) { return radians ? x : x * 0.017453292519943295; }

class TVORKMath {
public:
  VORK_POOLED
  TVORKMath() = default;
  TVORKMath(const TVORKMath&) = delete;
  TVORKMath& operator=(const TVORKMath&) = delete;
  virtual ~TVORKMath() = default;

  // Appends the entry's instructions to a list's flat program.
  virtual void Compile(std::vector<TMathCode>& code) const = 0;
  // The clipboard copy, from which a pasted command rebuilds its own object.
  virtual std::unique_ptr<TVRKMathCopy> MakeCopy(TCopyScript* copyscript) const = 0;
  // After loading: raises EReadError when the object is incomplete.
  virtual void CheckAfterLoad() const {}
  virtual TVORKMathType GetMathType() const = 0;
  // How many values the entry takes off the stack (it always pushes one).
  virtual int Arity() const = 0;
  // The entry's record after its math type: the code, then the data.
  virtual void Write(TWriteFile& writer) const = 0;
};

class TVORKOperand : public TVORKMath {
public:
  TVORKMathType GetMathType() const override { return vorkmtOPERAND; }
  int Arity() const override { return 0; }
  void Write(TWriteFile& writer) const override;

  // The operand's value now (a variable is read, a function evaluates its argument).
  virtual TMathValue GetValue() = 0;
  virtual TOperandCode GetOperandType() const = 0;
  // The operand's data after its code.
  virtual void WriteData(TWriteFile& writer) const = 0;

  double GetFloat() { return GetValue().GetFloat(); }
  virtual std::int32_t GetInteger() { return GetValue().GetInteger(); }
  virtual std::string GetString() { return GetValue().GetString(); }

  // A new operand of code with its data read from reader; depth counts the enclosing
  // function arguments. Unknown codes and malformed data raise EReadError.
  static std::unique_ptr<TVORKOperand> Read(TReadFile& reader, TOperandCode code, TScript* owner, int depth);
};

// A word of binary arithmetic (a hex literal).
class TBinaryOperand final : public TVORKOperand {
public:
  explicit TBinaryOperand(std::int32_t value) : Value(value) {}
  TMathValue GetValue() override { return TMathValue::Binary(Value); }
  TOperandCode GetOperandType() const override { return ocBINARY; }
  void Compile(std::vector<TMathCode>& code) const override;
  void WriteData(TWriteFile& writer) const override;
  std::unique_ptr<TVRKMathCopy> MakeCopy(TCopyScript* copyscript) const override;
  std::int32_t Value;
};

// A number held as a single.
class TFloatOperand final : public TVORKOperand {
public:
  explicit TFloatOperand(float value) : Value(value) {}
  TMathValue GetValue() override { return TMathValue::Single(Value); }
  TOperandCode GetOperandType() const override { return ocFLOAT; }
  void Compile(std::vector<TMathCode>& code) const override;
  void WriteData(TWriteFile& writer) const override;
  std::unique_ptr<TVRKMathCopy> MakeCopy(TCopyScript* copyscript) const override;
  float Value;
};

// An integer literal.
class TIntegerOperand final : public TVORKOperand {
public:
  explicit TIntegerOperand(std::int32_t value) : Value(value) {}
  TMathValue GetValue() override { return TMathValue::Int(Value); }
  TOperandCode GetOperandType() const override { return ocINTEGER; }
  void Compile(std::vector<TMathCode>& code) const override;
  void WriteData(TWriteFile& writer) const override;
  std::unique_ptr<TVRKMathCopy> MakeCopy(TCopyScript* copyscript) const override;
  std::int32_t Value;
};

// A variable (or an array element) read through its reference at the moment of use.
class TVariableOperand final : public TVORKOperand {
public:
  TVariableOperand(std::unique_ptr<TVariableData> reference, TScript* owner);
  ~TVariableOperand() override;
  TMathValue GetValue() override;
  std::int32_t GetInteger() override;
  // The variable's own text, so that a lone variable passes its value on unchanged.
  std::string GetString() override;
  TOperandCode GetOperandType() const override { return ocVARIABLE; }
  void Compile(std::vector<TMathCode>& code) const override;
  // Byte is-array, then the reference's record.
  void WriteData(TWriteFile& writer) const override;
  std::unique_ptr<TVRKMathCopy> MakeCopy(TCopyScript* copyscript) const override;
  // "Calculate script integer operand not defined...Aborting read" when unbound.
  void CheckAfterLoad() const override;

  TVariableData& Reference() const { return *Pvariable; }
  TScript* Owner() const { return Powner; }

private:
  std::unique_ptr<TVariableData> Pvariable;
  TScript* Powner;
  // The same reference by its class, found once.
  TVariableDataSingle* FSingle = nullptr;
  TVariableDataArray* FArray = nullptr;
};

// The number a variable (or an element) holds now, read through its reference as the
// reference's GetAsFloat does, but asking the value for its type instead of casting at run
// time: this is the innermost read of every evaluation.
double ReadNumber(TVariableDataSingle& reference);
double ReadNumber(TVariableDataArray& reference);
// Whether a reference read from a file can be read: bound, and for an array with an index
// (a variable or a constant; the entire array is no value).
bool ReferenceSelectsValue(const TVariableData& reference);
// The element an array reference selects now (the index variable's value, or the constant).
std::int32_t ReadElementIndex(TVariableDataArray& reference);

// A function: evaluates its own argument list each time its value is asked for.
class TVORKFunction : public TVORKOperand {
public:
  TVORKFunction(std::unique_ptr<TVORKMathList> argument, TScript* owner);
  ~TVORKFunction() override;
  TMathValue GetValue() override;
  // The argument's program, then the function.
  void Compile(std::vector<TMathCode>& code) const override;
  // The argument's list record.
  void WriteData(TWriteFile& writer) const override;
  std::unique_ptr<TVRKMathCopy> MakeCopy(TCopyScript* copyscript) const override;
  void CheckAfterLoad() const override;

  // The function's value for the argument's value.
  virtual TMathValue Compute(const TMathValue& argument) const = 0;

  TVORKMathList& Argument() const { return *Pvorklist; }

  // The function object of code (ocFLOATFUNCTION..ocTAN); radians matters for sin, cos, tan.
  static std::unique_ptr<TVORKFunction> Create(TOperandCode code, std::unique_ptr<TVORKMathList> argument,
                                               bool radians, TScript* owner);

protected:
  std::unique_ptr<TVORKMathList> Pvorklist;
  TScript* Powner;
};

class TFloatFunction final : public TVORKFunction {
public:
  using TVORKFunction::TVORKFunction;
  TMathValue Compute(const TMathValue& argument) const override;
  TOperandCode GetOperandType() const override { return ocFLOATFUNCTION; }
};

class TBinaryFunction final : public TVORKFunction {
public:
  using TVORKFunction::TVORKFunction;
  TMathValue Compute(const TMathValue& argument) const override;
  TOperandCode GetOperandType() const override { return ocBINARYFUNCTION; }
};

class TExpFunction final : public TVORKFunction {
public:
  using TVORKFunction::TVORKFunction;
  TMathValue Compute(const TMathValue& argument) const override;
  TOperandCode GetOperandType() const override { return ocEXP; }
};

class TLNFunction final : public TVORKFunction {
public:
  using TVORKFunction::TVORKFunction;
  TMathValue Compute(const TMathValue& argument) const override;
  TOperandCode GetOperandType() const override { return ocLN; }
};

class TLogFunction final : public TVORKFunction {
public:
  using TVORKFunction::TVORKFunction;
  TMathValue Compute(const TMathValue& argument) const override;
  TOperandCode GetOperandType() const override { return ocLOG; }
};

class TSqrtFunction final : public TVORKFunction {
public:
  using TVORKFunction::TVORKFunction;
  TMathValue Compute(const TMathValue& argument) const override;
  TOperandCode GetOperandType() const override { return ocSQRT; }
};

class TAbsFunction final : public TVORKFunction {
public:
  using TVORKFunction::TVORKFunction;
  TMathValue Compute(const TMathValue& argument) const override;
  TOperandCode GetOperandType() const override { return ocABS; }
};

// sin, cos and tan take their argument in radians or in degrees.
class TTrigFunction : public TVORKFunction {
public:
  TTrigFunction(std::unique_ptr<TVORKMathList> argument, bool radians, TScript* owner);
  // The argument list, then Int32 radians flag.
  void WriteData(TWriteFile& writer) const override;
  void Compile(std::vector<TMathCode>& code) const override;
  std::unique_ptr<TVRKMathCopy> MakeCopy(TCopyScript* copyscript) const override;
  // The argument in radians.
  double Angle(const TMathValue& argument) const;
  bool Radians;
};

class TSinFunction final : public TTrigFunction {
public:
  using TTrigFunction::TTrigFunction;
  TMathValue Compute(const TMathValue& argument) const override;
  TOperandCode GetOperandType() const override { return ocSIN; }
};

class TCosFunction final : public TTrigFunction {
public:
  using TTrigFunction::TTrigFunction;
  TMathValue Compute(const TMathValue& argument) const override;
  TOperandCode GetOperandType() const override { return ocCOS; }
};

class TTanFunction final : public TTrigFunction {
public:
  using TTrigFunction::TTrigFunction;
  TMathValue Compute(const TMathValue& argument) const override;
  TOperandCode GetOperandType() const override { return ocTAN; }
};

class TVORKOperator : public TVORKMath {
public:
  TVORKMathType GetMathType() const override { return vorkmtOPERATOR; }
  int Arity() const override { return 2; }
  std::unique_ptr<TVRKMathCopy> MakeCopy(TCopyScript* copyscript) const override;
  // Int32 operator code.
  void Write(TWriteFile& writer) const override;
  void Compile(std::vector<TMathCode>& code) const override;
  virtual TOperatorCode GetOperatorType() const = 0;

  // The operator of code; null for an unknown code.
  static std::unique_ptr<TVORKOperator> Create(std::int32_t code);
};

// Decimal operators: single-precision operands, wider arithmetic, a single result.
class TFloatOperator : public TVORKOperator {
public:
  virtual float Compute(float a, float b) const = 0;
};

class TFloatOperatorAdd final : public TFloatOperator {
public:
  float Compute(float a, float b) const override;
  TOperatorCode GetOperatorType() const override { return opADD; }
};

class TFloatOperatorSub final : public TFloatOperator {
public:
  float Compute(float a, float b) const override;
  TOperatorCode GetOperatorType() const override { return opSUB; }
};

class TFloatOperatorMult final : public TFloatOperator {
public:
  float Compute(float a, float b) const override;
  TOperatorCode GetOperatorType() const override { return opMULT; }
};

// "Divide by zero error" for a divisor of exactly zero.
class TFloatOperatorDiv final : public TFloatOperator {
public:
  float Compute(float a, float b) const override;
  TOperatorCode GetOperatorType() const override { return opDIV; }
};

// Computed in extended precision: a result beyond even that range is "too large"; no real
// result (a negative base with a fractional exponent) is the "imaginary component" error.
class TFloatOperatorPow final : public TFloatOperator {
public:
  float Compute(float a, float b) const override;
  TOperatorCode GetOperatorType() const override { return opPOW; }
};

// 0 - a.
class TFloatOperatorNegate final : public TFloatOperator {
public:
  int Arity() const override { return 1; }
  float Compute(float a, float b) const override;
  TOperatorCode GetOperatorType() const override { return opNEGATE; }
};

// Binary operators: 32-bit words in, a word out.
class TBinaryOperator : public TVORKOperator {
public:
  virtual std::uint32_t Compute(std::uint32_t a, std::uint32_t b) const = 0;
};

class TBinaryOperatorAND final : public TBinaryOperator {
public:
  std::uint32_t Compute(std::uint32_t a, std::uint32_t b) const override { return a & b; }
  TOperatorCode GetOperatorType() const override { return opAND; }
};

class TBinaryOperatorOR final : public TBinaryOperator {
public:
  std::uint32_t Compute(std::uint32_t a, std::uint32_t b) const override { return a | b; }
  TOperatorCode GetOperatorType() const override { return opOR; }
};

class TBinaryOperatorXOR final : public TBinaryOperator {
public:
  std::uint32_t Compute(std::uint32_t a, std::uint32_t b) const override { return a ^ b; }
  TOperatorCode GetOperatorType() const override { return opXOR; }
};

// Shift counts are taken modulo 32; the right shift fills with zeros.
class TBinaryOperatorShiftLeft final : public TBinaryOperator {
public:
  std::uint32_t Compute(std::uint32_t a, std::uint32_t b) const override { return a << (b & 31u); }
  TOperatorCode GetOperatorType() const override { return opSHIFTLEFT; }
};

class TBinaryOperatorShiftRight final : public TBinaryOperator {
public:
  std::uint32_t Compute(std::uint32_t a, std::uint32_t b) const override { return a >> (b & 31u); }
  TOperatorCode GetOperatorType() const override { return opSHIFTRIGHT; }
};

class TBinaryOperatorNOT final : public TBinaryOperator {
public:
  int Arity() const override { return 1; }
  std::uint32_t Compute(std::uint32_t a, std::uint32_t) const override { return ~a; }
  TOperatorCode GetOperatorType() const override { return opNOT; }
};

// The reference through which an expression reads the variable of a parsed operand, made
// for (and owned by) the command owner.
std::unique_ptr<TVariableData> MakeMathReference(TScript* owner, const TMathTokenOpVar& token);

// Run-time messages.
inline constexpr const char* kMsgDivideByZero = "Divide by zero error";
inline constexpr const char* kMsgPowerTooLarge = "The number resulting from the exponent math is too large.";
inline constexpr const char* kMsgPowerImaginary =
    "The number resulting from the exponent math has an imaginary component.";
inline constexpr const char* kMsgOperandNotDefined = "Calculate script integer operand not defined...Aborting read";

} // namespace vork
