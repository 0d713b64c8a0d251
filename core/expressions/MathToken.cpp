/*
 * Gives each kind of token its part in parsing. These parts are a domain check that may switch the
 * running decimal/binary context, an ordering check against the token before it, a precedence rule
 * for postfix reordering, its piece of stored text, and the evaluable object it becomes. The
 * parser calls CheckDataType on every token with one shared context, then CheckPrevious, then
 * AddToExpression, then PopsBefore while reordering. CreateMath runs when a list is built from the
 * postfix tokens. A function's parentheses switch the context into and out of its argument, and
 * its CreateMath builds a nested list from the argument's own postfix tokens.
 */
#include "expressions/MathToken.h"

#include "expressions/MathExpression.h"
#include "expressions/MathList.h"
#include "expressions/MathTokenList.h"
#include "expressions/VORKMath.h"
#include "variables/VariableData.h"

namespace vork {

// Kept in TMathFunction order: the scanner matches upper-cased letters against these names and
// casts the matched index to TMathFunction.
const char* const kMathFunctionNames[kMathFunctionCount] = {"sin", "cos", "tan",  "exp",   "ln",
                                                            "log", "sqrt", "abs", "float", "binary"};

namespace {

// Only checks and never changes context; the message is picked by the domain the token needs, so a
// hex literal inside sin( reports kMsgBinaryHere.
void RequireDomain(const TVORKMathToken& token, TMathDataType context, TMathDataType wanted) {
  if (context == wanted) return;
  throw token.Error(wanted == dtDEC ? kMsgDecimalHere : kMsgBinaryHere);
}

// The first token has a null previous, which matches no type.
bool Is(const TVORKMathToken* token, TMathTokenType type) { return token && token->GetMathTokenType() == type; }

// Operands and functions may not follow an operand, a close parenthesis or a function.
bool FollowsValue(const TVORKMathToken* previous) {
  return Is(previous, mmtOPERAND) || Is(previous, mmtCLOSE) || Is(previous, mmtFUNCTION);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Parentheses

void TMathTokenOpenParen::CheckDataType(TMathDataType& context) {
  // A plain parenthesis keeps the context; a function's own one switches to its argument domain,
  // so in float(0X10) the hex literal is checked against binary.
  if (Pfunction) context = Pfunction->ArgumentDomain();
}

void TMathTokenOpenParen::CheckPrevious(const TVORKMathToken* previous) {
  // Allowed after a function token, since a call's own parenthesis stands there.
  if (Is(previous, mmtOPERAND) || Is(previous, mmtCLOSE)) throw Error(kMsgOpenParen);
}

void TMathTokenOpenParen::AddToExpression(TMathExpression& expression) const { expression.AddPiece("("); }

void TMathTokenCloseParen::CheckDataType(TMathDataType& context) {
  // Leaving a call restores its result domain: in float(binary(2)|0X1) the 2 is checked as
  // decimal, and this close sets binary again so the | passes.
  if (Popen && Popen->Pfunction) context = Popen->Pfunction->ResultDomain();
}

void TMathTokenCloseParen::AddToExpression(TMathExpression& expression) const { expression.AddPiece(")"); }

// ---------------------------------------------------------------------------------------
// Operands

void TVORKTokenOperand::CheckPrevious(const TVORKMathToken* previous) {
  if (FollowsValue(previous)) throw Error(kMsgOperand);
}

void TMathTokenOpDec::CheckDataType(TMathDataType& context) { RequireDomain(*this, context, dtDEC); }

void TMathTokenOpDec::AddToExpression(TMathExpression& expression) const { expression.AddPiece(Text); }

std::unique_ptr<TVORKMath> TMathTokenOpDec::CreateMath(TScript*) const {
  // IntegerValue is used only when the scanner kept the literal as a 32-bit integer.
  if (IsInteger) return std::make_unique<TIntegerOperand>(IntegerValue);
  return std::make_unique<TFloatOperand>(FloatValue);
}

void TMathTokenOpHex::CheckDataType(TMathDataType& context) { RequireDomain(*this, context, dtBINARY); }

void TMathTokenOpHex::AddToExpression(TMathExpression& expression) const { expression.AddPiece(Text); }

std::unique_ptr<TVORKMath> TMathTokenOpHex::CreateMath(TScript*) const {
  // The 32 bits are taken as signed, so 0XFFFFFFFF becomes -1.
  return std::make_unique<TBinaryOperand>(static_cast<std::int32_t>(Value));
}

void TMathTokenOpVar::CheckDataType(TMathDataType& context) { RequireDomain(*this, context, dtDEC); }

void TMathTokenOpVar::AddToExpression(TMathExpression& expression) const { expression.AddVariable(*this); }

std::unique_ptr<TVORKMath> TMathTokenOpVar::CreateMath(TScript* owner) const {
  // The only operand that uses owner, for a reference to the variable the scanner bound.
  return std::make_unique<TVariableOperand>(MakeMathReference(owner, *this), owner);
}

// ---------------------------------------------------------------------------------------
// Operators

void TVORKTokenOperator::CheckPrevious(const TVORKMathToken* previous) {
  // A binary operator needs a value on its left, so it cannot start the expression or follow an
  // operator, unary or open parenthesis.
  if (!Is(previous, mmtOPERAND) && !Is(previous, mmtCLOSE)) throw Error(kMsgOperator);
}

// Worked cases: in 2-3-4 the second - pops the first, giving (2-3)-4; in 2**3**2 the incoming **
// pops nothing, giving 2**(3**2); * and ** share precedence 2, so 2**3*2 is (2**3)*2.
bool TVORKTokenOperator::PopsBefore(const TVORKMathToken& incoming) const {
  const auto* other = dynamic_cast<const TVORKTokenOperator*>(&incoming);
  // An incoming unary operator fails the cast, so it never forces a pop; neither does an operator
  // of the other domain.
  if (!other || other->GetDataType() != GetDataType()) return false;
  // Equal precedence groups from the left, except ** which groups from the right.
  return Precedence() > other->Precedence() || (Precedence() == other->Precedence() && !other->IsPower());
}

void TVORKTokenDecimalOp::CheckDataType(TMathDataType& context) { RequireDomain(*this, context, dtDEC); }

void TVORKTokenDecimalOp::AddToExpression(TMathExpression& expression) const {
  static const char* const kSymbols[] = {"+", "-", "*", "/", "**"};
  expression.AddPiece(kSymbols[Op]);
}

std::string TVORKTokenDecimalOp::GetText() const {
  static const char* const kNames[] = {"Add", "Subtract", "Multiply", "Divide", "Power"};
  return kNames[Op];
}

// + and - bind at 1; *, / and ** all bind at 2.
int TVORKTokenDecimalOp::Precedence() const { return Op == dopADD || Op == dopSUBTRACT ? 1 : 2; }

std::unique_ptr<TVORKMath> TVORKTokenDecimalOp::CreateMath(TScript*) const {
  switch (Op) {
  case dopADD: return std::make_unique<TFloatOperatorAdd>();
  case dopSUBTRACT: return std::make_unique<TFloatOperatorSub>();
  case dopMULTIPLY: return std::make_unique<TFloatOperatorMult>();
  case dopDIVIDE: return std::make_unique<TFloatOperatorDiv>();
  case dopEXP: return std::make_unique<TFloatOperatorPow>();
  }
  // Reached only for a value outside TDecimalOp.
  return nullptr;
}

void TVORKTokenBinaryOp::CheckDataType(TMathDataType& context) { RequireDomain(*this, context, dtBINARY); }

void TVORKTokenBinaryOp::AddToExpression(TMathExpression& expression) const {
  static const char* const kSymbols[] = {"|", "^", "&", ">>", "<<"};
  expression.AddPiece(kSymbols[Op]);
}

std::string TVORKTokenBinaryOp::GetText() const {
  static const char* const kNames[] = {"OR", "XOR", "AND", "RIGHT", "LEFT"};
  return kNames[Op];
}

// OR binds loosest and shifts tightest, so 1|2&3 groups as 1|(2&3).
int TVORKTokenBinaryOp::Precedence() const {
  switch (Op) {
  case bopOR: return 1;
  case bopXOR: return 2;
  case bopAND: return 3;
  case bopRIGHT:
  case bopLEFT: return 4;
  }
  return 0;
}

std::unique_ptr<TVORKMath> TVORKTokenBinaryOp::CreateMath(TScript*) const {
  switch (Op) {
  case bopOR: return std::make_unique<TBinaryOperatorOR>();
  case bopXOR: return std::make_unique<TBinaryOperatorXOR>();
  case bopAND: return std::make_unique<TBinaryOperatorAND>();
  case bopRIGHT: return std::make_unique<TBinaryOperatorShiftRight>();
  case bopLEFT: return std::make_unique<TBinaryOperatorShiftLeft>();
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Unary operators

void TVORKTokenUnaryOperator::CheckDataType(TMathDataType& context) { RequireDomain(*this, context, GetDataType()); }

void TVORKTokenUnaryOperator::CheckPrevious(const TVORKMathToken* previous) {
  // Allowed first, after an operator or after an open parenthesis, so -(-2) is accepted.
  if (previous && !Is(previous, mmtOPERATOR) && !Is(previous, mmtOPEN)) throw Error(kMsgUnary);
}

// A unary operator binds tighter than every binary one, so it leaves the stack before any
// incoming operator; a unary operator coming in moves nothing (it applies to what follows).
bool TVORKTokenUnaryOperator::PopsBefore(const TVORKMathToken& incoming) const {
  // Example: -2**2 reorders to 2, negate, 2, **, which gives 4.
  return incoming.GetMathTokenType() == mmtOPERATOR;
}

void TVORKTokenUnaryOperator::AddToExpression(TMathExpression& expression) const {
  expression.AddPiece(Kind == ukNEGATE ? "-" : "~");
}

std::unique_ptr<TVORKMath> TVORKTokenUnaryOperator::CreateMath(TScript*) const {
  if (Kind == ukNEGATE) return std::make_unique<TFloatOperatorNegate>();
  return std::make_unique<TBinaryOperatorNOT>();
}

// ---------------------------------------------------------------------------------------
// Functions

TVORKTokenFunction::~TVORKTokenFunction() = default;

// Checked against the context outside the call, so binary( is accepted only in a binary context
// such as inside float(, and sin( is refused there.
void TVORKTokenFunction::CheckDataType(TMathDataType& context) { RequireDomain(*this, context, ResultDomain()); }

void TVORKTokenFunction::CheckPrevious(const TVORKMathToken* previous) {
  if (FollowsValue(previous)) throw Error(kMsgFunction);
}

void TVORKTokenFunction::AddToExpression(TMathExpression& expression) const {
  expression.AddPiece(kMathFunctionNames[Function]);
}

std::string TVORKTokenFunction::GetText() const {
  // The name, then the argument's postfix texts: sin(X*2) gives sin Operand: X 2 Multiply.
  std::string text = kMathFunctionNames[Function];
  for (const auto& token : Prpfunctionlist) {
    text += ' ';
    text += token->GetText();
  }
  return text;
}

std::unique_ptr<TVORKMath> TVORKTokenFunction::CreateMath(TScript* owner) const {
  // The argument becomes a nested list for the same owner, built from the postfix tokens that
  // ToPostfix stored in Prpfunctionlist.
  auto argument = std::make_unique<TVORKMathList>(owner);
  argument->Build(Prpfunctionlist);
  return TVORKFunction::Create(FunctionOperandCode(Function), std::move(argument), Radians, owner);
}

} // namespace vork
