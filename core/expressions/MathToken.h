#pragma once
// The tokens of an arithmetic expression as the parser (TVORKMathTokenList) finds them.
// Each token knows its span in the blank-free, upper-cased text, its domain (decimal or
// binary arithmetic), how it is checked against the token before it, how it sorts into
// postfix order, its piece of the stored text and, for the tokens that survive into postfix
// order, which evaluable object it becomes.

#include "base/Object.h"
#include "variables/NoScriptVariable.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vork {

class TMathExpression;
class TScript;
class TVORKMath;

enum TMathTokenType : std::int8_t {
  mmtOPERATOR = 0,
  mmtUNARYOP = 1,
  mmtOPERAND = 2,
  mmtOPEN = 3,
  mmtCLOSE = 4,
  mmtFUNCTION = 5,
};

// The two arithmetic domains: binary is 32-bit bitwise integer arithmetic, decimal is
// single-precision floating point.
enum TMathDataType : std::int8_t { dtNONE = -1, dtBINARY = 0, dtDEC = 1 };

// Function indexes, in the order of the function list.
enum TMathFunction : std::int8_t {
  mfSIN = 0,
  mfCOS = 1,
  mfTAN = 2,
  mfEXP = 3,
  mfLN = 4,
  mfLOG = 5,
  mfSQRT = 6,
  mfABS = 7,
  mfFLOAT = 8,
  mfBINARY = 9,
};
inline constexpr int kMathFunctionCount = 10;
// Lower-case names, indexed by TMathFunction.
extern const char* const kMathFunctionNames[kMathFunctionCount];

// Decimal operators (index into the decimal operator list) and binary operators.
enum TDecimalOp : std::int8_t { dopADD = 0, dopSUBTRACT = 1, dopMULTIPLY = 2, dopDIVIDE = 3, dopEXP = 4 };
enum TBinaryOp : std::int8_t { bopOR = 0, bopXOR = 1, bopAND = 2, bopRIGHT = 3, bopLEFT = 4 };

// A parse error: the message, and the span of the offending text (0-based start in the
// blank-free text and length). A Start of -1 means the error names no span.
class TMathTokenException : public std::runtime_error {
public:
  TMathTokenException(const std::string& message, std::int32_t start, std::int32_t length)
      : std::runtime_error("Error :" + message), Message(message), Start(start), Length(length) {}
  // "Error :" directly followed by the message.
  std::string Text() const { return what(); }
  bool HasSpan() const { return Start >= 0; }

  std::string Message;
  std::int32_t Start;
  std::int32_t Length;
};

class TVORKMathToken : public TObject {
public:
  // first: 1-based position of the first character; after: the position after the last.
  TVORKMathToken(std::int32_t first, std::int32_t after) : SpanFirst(first), SpanAfter(after) {}

  // Checks the token against the current domain and may switch it.
  virtual void CheckDataType(TMathDataType& context) { (void)context; }
  // The ordering check against the token before it (null for the first token).
  virtual void CheckPrevious(const TVORKMathToken* previous) { (void)previous; }
  virtual bool CanEnd() const { return false; }
  // Asked of the operator on top of the stack while reordering: does it go to the output
  // before incoming is pushed?
  virtual bool PopsBefore(const TVORKMathToken& incoming) const {
    (void)incoming;
    return false;
  }
  virtual void AddToExpression(TMathExpression& expression) const = 0;
  virtual TMathTokenType GetMathTokenType() const = 0;
  virtual TMathDataType GetDataType() const { return dtNONE; }
  // A description for traces and tests.
  virtual std::string GetText() const = 0;

  // The error for this token's span.
  TMathTokenException Error(const std::string& message) const {
    return TMathTokenException(message, SpanFirst - 1, SpanAfter - SpanFirst);
  }

  std::int32_t SpanFirst;
  std::int32_t SpanAfter;
};

class TVORKTokenFunction;
class TMathTokenCloseParen;

class TMathTokenOpenParen : public TVORKMathToken {
public:
  TMathTokenOpenParen(std::int32_t first, TVORKTokenFunction* function)
      : TVORKMathToken(first, first + 1), Pfunction(function) {}
  void CheckDataType(TMathDataType& context) override;
  void CheckPrevious(const TVORKMathToken* previous) override;
  void AddToExpression(TMathExpression& expression) const override;
  TMathTokenType GetMathTokenType() const override { return mmtOPEN; }
  std::string GetText() const override { return "open paren: ("; }

  TVORKTokenFunction* Pfunction;          // the function it belongs to, or null
  TMathTokenCloseParen* Pclose = nullptr; // its partner once found
};

class TMathTokenCloseParen : public TVORKMathToken {
public:
  TMathTokenCloseParen(std::int32_t first, TMathTokenOpenParen* open)
      : TVORKMathToken(first, first + 1), Popen(open) {}
  void CheckDataType(TMathDataType& context) override;
  bool CanEnd() const override { return true; }
  void AddToExpression(TMathExpression& expression) const override;
  TMathTokenType GetMathTokenType() const override { return mmtCLOSE; }
  std::string GetText() const override { return "close paren: )"; }

  TMathTokenOpenParen* Popen;
};

// The tokens that reach postfix order and become evaluable objects.
class TMathTokenRP : public TVORKMathToken {
public:
  using TVORKMathToken::TVORKMathToken;
  // The evaluable object for a command (owner), which will own its variable references.
  virtual std::unique_ptr<TVORKMath> CreateMath(TScript* owner) const = 0;
};

class TVORKTokenOperand : public TMathTokenRP {
public:
  using TMathTokenRP::TMathTokenRP;
  void CheckPrevious(const TVORKMathToken* previous) override;
  bool CanEnd() const override { return true; }
  TMathTokenType GetMathTokenType() const override { return mmtOPERAND; }
};

// A decimal number. An integer literal that fits in 32 bits stays an integer; any other
// number is held as a single.
class TMathTokenOpDec : public TVORKTokenOperand {
public:
  TMathTokenOpDec(std::int32_t first, std::int32_t after, std::string text, bool isInteger,
                  std::int32_t integer, float value)
      : TVORKTokenOperand(first, after), Text(std::move(text)), IsInteger(isInteger),
        IntegerValue(integer), FloatValue(value) {}
  void CheckDataType(TMathDataType& context) override;
  void AddToExpression(TMathExpression& expression) const override;
  TMathDataType GetDataType() const override { return dtDEC; }
  std::string GetText() const override { return Text; }
  std::unique_ptr<TVORKMath> CreateMath(TScript* owner) const override;

  std::string Text;
  bool IsInteger;
  std::int32_t IntegerValue;
  float FloatValue;
};

// A hexadecimal literal, "0X" and up to eight significant digits.
class TMathTokenOpHex : public TVORKTokenOperand {
public:
  TMathTokenOpHex(std::int32_t first, std::int32_t after, std::string text, std::uint32_t value)
      : TVORKTokenOperand(first, after), Text(std::move(text)), Value(value) {}
  void CheckDataType(TMathDataType& context) override;
  void AddToExpression(TMathExpression& expression) const override;
  TMathDataType GetDataType() const override { return dtBINARY; }
  std::string GetText() const override { return Text; }
  std::unique_ptr<TVORKMath> CreateMath(TScript* owner) const override;

  std::string Text;
  std::uint32_t Value;
};

// A numeric single variable, or an element of a numeric array variable chosen by a
// constant or by an integer single variable.
class TMathTokenOpVar : public TVORKTokenOperand {
public:
  TMathTokenOpVar(std::int32_t first, std::int32_t after, std::string name)
      : TVORKTokenOperand(first, after), Variable(this), Name(std::move(name)) {}
  void CheckDataType(TMathDataType& context) override;
  void AddToExpression(TMathExpression& expression) const override;
  TMathDataType GetDataType() const override { return dtDEC; }
  std::string GetText() const override { return "Operand: " + Name; }
  std::unique_ptr<TVORKMath> CreateMath(TScript* owner) const override;

  TNoScriptVariable Variable;   // the variable
  bool IsArray = false;
  TData* IndexVariable = nullptr; // array element chosen by this integer variable, or
  std::int32_t Index = -1;        // by this constant
  std::string Name;               // the operand as typed (upper case)
};

class TVORKTokenOperator : public TMathTokenRP {
public:
  using TMathTokenRP::TMathTokenRP;
  void CheckPrevious(const TVORKMathToken* previous) override;
  bool PopsBefore(const TVORKMathToken& incoming) const override;
  TMathTokenType GetMathTokenType() const override { return mmtOPERATOR; }
  // Higher binds tighter; only compared within one domain.
  virtual int Precedence() const = 0;
  virtual bool IsPower() const { return false; }
};

class TVORKTokenDecimalOp : public TVORKTokenOperator {
public:
  TVORKTokenDecimalOp(std::int32_t first, std::int32_t after, TDecimalOp op)
      : TVORKTokenOperator(first, after), Op(op) {}
  void CheckDataType(TMathDataType& context) override;
  void AddToExpression(TMathExpression& expression) const override;
  TMathDataType GetDataType() const override { return dtDEC; }
  std::string GetText() const override;
  std::unique_ptr<TVORKMath> CreateMath(TScript* owner) const override;
  int Precedence() const override;
  bool IsPower() const override { return Op == dopEXP; }

  TDecimalOp Op;
};

class TVORKTokenBinaryOp : public TVORKTokenOperator {
public:
  TVORKTokenBinaryOp(std::int32_t first, std::int32_t after, TBinaryOp op)
      : TVORKTokenOperator(first, after), Op(op) {}
  void CheckDataType(TMathDataType& context) override;
  void AddToExpression(TMathExpression& expression) const override;
  TMathDataType GetDataType() const override { return dtBINARY; }
  std::string GetText() const override;
  std::unique_ptr<TVORKMath> CreateMath(TScript* owner) const override;
  int Precedence() const override;

  TBinaryOp Op;
};

class TVORKTokenUnaryOperator : public TMathTokenRP {
public:
  enum TKind : std::int8_t { ukNEGATE = 0, ukNOT = 1 };
  TVORKTokenUnaryOperator(std::int32_t first, TKind kind) : TMathTokenRP(first, first + 1), Kind(kind) {}
  void CheckDataType(TMathDataType& context) override;
  void CheckPrevious(const TVORKMathToken* previous) override;
  bool PopsBefore(const TVORKMathToken& incoming) const override;
  void AddToExpression(TMathExpression& expression) const override;
  TMathTokenType GetMathTokenType() const override { return mmtUNARYOP; }
  TMathDataType GetDataType() const override { return Kind == ukNEGATE ? dtDEC : dtBINARY; }
  std::string GetText() const override { return Kind == ukNEGATE ? "Unary Negate" : "Unary NOT"; }
  std::unique_ptr<TVORKMath> CreateMath(TScript* owner) const override;

  TKind Kind;
};

class TVORKTokenFunction : public TMathTokenRP {
public:
  TVORKTokenFunction(std::int32_t first, std::int32_t after, TMathFunction function, bool radians)
      : TMathTokenRP(first, after), Function(function), Radians(radians) {}
  ~TVORKTokenFunction() override;
  void CheckDataType(TMathDataType& context) override;
  void CheckPrevious(const TVORKMathToken* previous) override;
  void AddToExpression(TMathExpression& expression) const override;
  TMathTokenType GetMathTokenType() const override { return mmtFUNCTION; }
  TMathDataType GetDataType() const override { return Function == mfBINARY ? dtBINARY : dtDEC; }
  std::string GetText() const override;
  std::unique_ptr<TVORKMath> CreateMath(TScript* owner) const override;

  // The domain of the argument: binary inside float, decimal inside every other function.
  TMathDataType ArgumentDomain() const { return Function == mfFLOAT ? dtBINARY : dtDEC; }
  // The domain of the value: binary for binary, decimal for every other function.
  TMathDataType ResultDomain() const { return GetDataType(); }

  TMathFunction Function;
  bool Radians;
  TMathTokenOpenParen* Popenparen = nullptr;
  // The argument's tokens in postfix order, once parsed.
  std::vector<std::unique_ptr<TMathTokenRP>> Prpfunctionlist;
};

} // namespace vork
