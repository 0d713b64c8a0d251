#pragma once
// The expression parser: turns the text a user typed into tokens, checks the syntax token by
// token with a message and a span for every refusal, checks that decimal and binary
// arithmetic are not mixed, fills the stored text form and reorders the tokens into postfix
// order, from which TVORKMathList builds the evaluable list. Parsing happens once, when a
// Calculate command is confirmed; nothing is parsed while an experiment runs.

#include "expressions/MathToken.h"
#include "expressions/MathVariableLookup.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TExperiment;
class TMathExpression;

using TMathPostfix = std::vector<std::unique_ptr<TMathTokenRP>>;

class TVORKMathTokenList {
public:
  // Names are looked up in the experiment's single and array variable lists.
  explicit TVORKMathTokenList(TExperiment* experiment);
  // Names are looked up in lookup, which must outlive the parser.
  explicit TVORKMathTokenList(const TMathVariableLookup& lookup);
  TVORKMathTokenList(const TVORKMathTokenList&) = delete;
  TVORKMathTokenList& operator=(const TVORKMathTokenList&) = delete;
  ~TVORKMathTokenList();

  void SetExperiment(TExperiment* experiment);

  // Parses text. On success result holds the tokens in postfix order and expression the
  // stored text form; on failure TMathTokenException is raised and result is left empty.
  // Trigonometric functions take radians when radians is true, else degrees.
  void Parse(bool radians, const std::string& text, TMathExpression& expression, TMathPostfix& result);

  // How deeply parentheses (plain or of functions) may nest. Deeper text is refused with
  // kMsgTooDeep, so that no later stage (reordering, evaluation, reading a file, freeing)
  // can run out of stack.
  static constexpr int kMaxNesting = 100;

  const std::vector<std::unique_ptr<TVORKMathToken>>& Tokens() const { return Ptokenlist; }

private:
  void Scan(const std::string& text, bool radians);
  bool TryOperator(const std::string& text, std::size_t& pos);
  bool TryFunction(const std::string& text, std::size_t& pos, bool radians);
  bool TryOperand(const std::string& text, std::size_t& pos);
  std::unique_ptr<TVORKTokenOperand> Classify(const std::string& run, std::int32_t first);
  std::unique_ptr<TVORKTokenOperand> ClassifyArray(const std::string& run, std::int32_t first);
  // Moves tokens[from, to) into postfix order onto out; functions take their argument
  // tokens into their own lists.
  void ToPostfix(std::vector<std::unique_ptr<TVORKMathToken>>& tokens, std::size_t from,
                 std::size_t to, TMathPostfix& out);

  std::vector<std::unique_ptr<TVORKMathToken>> Ptokenlist;
  std::int32_t FOpenCount = 0;
  std::int32_t FCloseCount = 0;
  std::unique_ptr<TExperimentVariableLookup> FOwnLookup;
  const TMathVariableLookup* FLookup;
};

// The parse messages, as they follow "Error :".
inline constexpr const char* kMsgNoExpression = "No expression to evaluate.";
inline constexpr const char* kMsgBadBeginning = "Expressions has a bad beginning.";
inline constexpr const char* kMsgInvalidString = "Invalid String.";
inline constexpr const char* kMsgInvalidShift = "Invalid Shift symbol.";
inline constexpr const char* kMsgUneven = "Uneven Parenthesis.";
inline constexpr const char* kMsgBinaryHere = "Binary cannot be used here.";
inline constexpr const char* kMsgDecimalHere = "Decimal cannot be used here.";
inline constexpr const char* kMsgOpenParen = "Open parenthesis cannot follow an operand or a Close paren.";
inline constexpr const char* kMsgCloseParen = "Close parenthesis cannot follow an operator or an Open paren.";
inline constexpr const char* kMsgUnary = "Unary operator can only follow an operator or an Open paren";
inline constexpr const char* kMsgOperand = "Operands cannot follow another operand, a Close paren or a function.";
inline constexpr const char* kMsgOperator = "Operators can only follow operands and close parens.";
inline constexpr const char* kMsgFunction = "Functions can only follow operators and open parens";
inline constexpr const char* kMsgBadEnd = "Expression has bad end.";
inline constexpr const char* kMsgEmptyFunction = "Function is empty.";
inline constexpr const char* kMsgBadElement = "Array element badly defined.";
inline constexpr const char* kMsgOutOfBounds = "Array element out of bounds.";
inline constexpr const char* kMsgTooDeep = "Parentheses are nested too deeply.";

} // namespace vork
