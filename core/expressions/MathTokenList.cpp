/*
 * Turns expression text into postfix tokens and a stored text form. Parse upper-cases the text and
 * strips its blanks. Scan then splits it into tokens under a mask of the kinds allowed next, pairs
 * parentheses and caps their nesting, and resolves variable names through FLookup, a lookup that
 * is either owned (built for an experiment) or borrowed. Parse then checks balance, domains,
 * ordering and the last token, and fills a fresh text form. ToPostfix reorders the tokens and
 * gives each function call its own recursively reordered argument list. The caller's expression is
 * replaced only after every step succeeds.
 */
#include "expressions/MathTokenList.h"

#include "base/Assert.h"
#include "expressions/MathExpression.h"
#include "values/NumberText.h"

#include <algorithm>
#include <cstring>

namespace vork {

namespace {

// The kinds of token the scanner may accept next.
enum TScanKind : unsigned {
  skUNARY = 1,
  skOPERATOR = 2,
  skOPEN = 4,
  skCLOSE = 8,
  skFUNCTION = 16,
  skOPERAND = 32,
};

// After a unary another unary is not allowed, so --2 fails while scanning; after an operand or
// close only an operator or close may come.
constexpr unsigned kAfterStart = skUNARY | skOPEN | skFUNCTION | skOPERAND;
constexpr unsigned kAfterUnary = skOPEN | skFUNCTION | skOPERAND;
constexpr unsigned kAfterOperator = skUNARY | skOPEN | skFUNCTION | skOPERAND;
constexpr unsigned kAfterOpen = skUNARY | skOPEN | skFUNCTION | skOPERAND;
constexpr unsigned kAfterClose = skOPERATOR | skCLOSE;
constexpr unsigned kAfterOperand = skOPERATOR | skCLOSE;

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F'); }
// Names and numbers, dots and underscores included, scan as one run.
bool IsRunChar(char c) { return IsUpper(c) || IsDigit(c) || c == '.' || c == '_'; }

char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::int32_t Pos(std::size_t index) { return static_cast<std::int32_t>(index); }

// The message for text that no allowed kind matches, by the kind of token before it.
const char* MessageAfter(const TVORKMathToken* previous) {
  // The message names what went before: 2( stops after an operand and reports kMsgOperand.
  if (!previous) return kMsgBadBeginning;
  switch (previous->GetMathTokenType()) {
  case mmtUNARYOP: return kMsgUnary;
  case mmtOPERATOR: return kMsgOperator;
  case mmtOPEN: return kMsgOpenParen;
  case mmtCLOSE: return kMsgCloseParen;
  case mmtFUNCTION: return kMsgFunction;
  case mmtOPERAND: return kMsgOperand;
  }
  return kMsgBadBeginning;
}

bool AllDigits(std::string_view text) {
  // An empty index is not all digits, so A[] goes on to the index-variable path.
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

} // namespace

TVORKMathTokenList::TVORKMathTokenList(TExperiment* experiment)
    : FOwnLookup(std::make_unique<TExperimentVariableLookup>(experiment)), FLookup(FOwnLookup.get()) {}

// The lookup is borrowed and must outlive this list.
TVORKMathTokenList::TVORKMathTokenList(const TMathVariableLookup& lookup) : FLookup(&lookup) {}

TVORKMathTokenList::~TVORKMathTokenList() = default;

void TVORKMathTokenList::SetExperiment(TExperiment* experiment) {
  FOwnLookup = std::make_unique<TExperimentVariableLookup>(experiment);
  FLookup = FOwnLookup.get();
}

void TVORKMathTokenList::Parse(bool radians, const std::string& text, TMathExpression& expression,
                               TMathPostfix& result) {
  // Nothing from an earlier, possibly failed, parse remains; result is emptied even if this parse
  // then fails.
  Ptokenlist.clear();
  result.clear();
  FOpenCount = 0;
  FCloseCount = 0;

  // Upper case, and no blanks anywhere (names and numbers included).
  std::string normal;
  normal.reserve(text.size());
  // Blanks go everywhere, even inside names and numbers: sin( x 1 ) becomes SIN(X1).
  for (char c : text)
    if (c != ' ') normal.push_back(ToUpperAscii(c));
  // Empty or all-blank text is refused with no span.
  if (normal.empty()) throw TMathTokenException(kMsgNoExpression, -1, 0);

  Scan(normal, radians);

  // Scan refuses a surplus close itself, but an unclosed open shows only in the counts: (1+2 ends
  // with 1 open and 0 closes.
  if (FOpenCount != FCloseCount) throw TMathTokenException(kMsgUneven, -1, 0);
  TMathDataType context = dtDEC;
  // All domain checks run before any ordering check, so a domain error anywhere is reported first.
  for (auto& token : Ptokenlist) token->CheckDataType(context);
  const TVORKMathToken* previous = nullptr;
  for (auto& token : Ptokenlist) {
    token->CheckPrevious(previous);
    previous = token.get();
  }
  // The list cannot be empty here, since normal is not empty and each Scan step adds a token or
  // throws; 1+ ends on an operator and is refused.
  if (!Ptokenlist.back()->CanEnd()) throw Ptokenlist.back()->Error(kMsgBadEnd);

  // Fill a fresh text form, so that a failure below leaves no half-filled one behind.
  TMathExpression pieces(expression.Owner());
  for (auto& token : Ptokenlist) token->AddToExpression(pieces);

  TMathPostfix postfix;
  // ToPostfix takes ownership of each reordered token, and the clear frees the parentheses left
  // behind; only then are the caller's expression and result replaced.
  ToPostfix(Ptokenlist, 0, Ptokenlist.size(), postfix);
  Ptokenlist.clear();
  expression.TakePieces(pieces);
  result = std::move(postfix);
}

void TVORKMathTokenList::Scan(const std::string& text, bool radians) {
  unsigned allowed = kAfterStart;
  std::vector<TMathTokenOpenParen*> unpaired;
  std::size_t pos = 0;
  const std::size_t n = text.size();
  while (pos < n) {
    const char c = text[pos];
    TVORKMathToken* previous = Ptokenlist.empty() ? nullptr : Ptokenlist.back().get();
    // A function's argument may be empty as far as the scanner is concerned; the empty
    // argument is then refused by name when the tokens are reordered.
    const bool emptyCall = previous && previous->GetMathTokenType() == mmtOPEN &&
                           static_cast<TMathTokenOpenParen*>(previous)->Pfunction;
    // - is unary only where a unary may stand; after an operand, as in 2-3, it reaches TryOperator
    // as subtract.
    if ((allowed & skUNARY) && (c == '-' || c == '~')) {
      Ptokenlist.push_back(std::make_unique<TVORKTokenUnaryOperator>(
          Pos(pos) + 1, c == '-' ? TVORKTokenUnaryOperator::ukNEGATE : TVORKTokenUnaryOperator::ukNOT));
      ++pos;
      allowed = kAfterUnary;
    } else if ((allowed & skOPERATOR) && TryOperator(text, pos)) {
      allowed = kAfterOperator;
    } else if ((allowed & skOPEN) && c == '(') {
      // unpaired holds the opens not yet closed, so its size is the current nesting depth.
      if (static_cast<int>(unpaired.size()) >= kMaxNesting)
        throw TMathTokenException(kMsgTooDeep, Pos(pos), 1);
      auto open = std::make_unique<TMathTokenOpenParen>(Pos(pos) + 1, nullptr);
      unpaired.push_back(open.get());
      Ptokenlist.push_back(std::move(open));
      ++FOpenCount;
      ++pos;
      allowed = kAfterOpen;
    } else if (((allowed & skCLOSE) || emptyCall) && c == ')') {
      // A close with no open waiting, as in 1).
      if (unpaired.empty()) throw TMathTokenException(kMsgUneven, Pos(pos), 1);
      // Pairs with the innermost open, linking the two both ways.
      auto close = std::make_unique<TMathTokenCloseParen>(Pos(pos) + 1, unpaired.back());
      unpaired.back()->Pclose = close.get();
      unpaired.pop_back();
      Ptokenlist.push_back(std::move(close));
      ++FCloseCount;
      ++pos;
      allowed = kAfterClose;
    } else if ((allowed & skFUNCTION) && TryFunction(text, pos, radians)) {
      // pos is now past the call's (, so Pos(pos)-1 is that parenthesis's 0-based position.
      if (static_cast<int>(unpaired.size()) >= kMaxNesting)
        throw TMathTokenException(kMsgTooDeep, Pos(pos) - 1, 1);
      unpaired.push_back(static_cast<TMathTokenOpenParen*>(Ptokenlist.back().get()));
      allowed = kAfterOpen;
    } else if ((allowed & skOPERAND) && TryOperand(text, pos)) {
      allowed = kAfterOperand;
    } else {
      throw TMathTokenException(MessageAfter(previous), Pos(pos), 1);
    }
  }
}

bool TVORKMathTokenList::TryOperator(const std::string& text, std::size_t& pos) {
  const std::size_t n = text.size();
  const char c = text[pos];
  const std::int32_t first = Pos(pos) + 1;
  auto decimal = [&](TDecimalOp op, std::size_t length) {
    Ptokenlist.push_back(std::make_unique<TVORKTokenDecimalOp>(first, first + Pos(length), op));
    pos += length;
    return true;
  };
  auto binary = [&](TBinaryOp op, std::size_t length) {
    Ptokenlist.push_back(std::make_unique<TVORKTokenBinaryOp>(first, first + Pos(length), op));
    pos += length;
    return true;
  };
  switch (c) {
  case '+': return decimal(dopADD, 1);
  case '-': return decimal(dopSUBTRACT, 1);
  case '/': return decimal(dopDIVIDE, 1);
  case '*':
    // ** is tried before *, so 2**3 is one power operator.
    if (pos + 1 < n && text[pos + 1] == '*') return decimal(dopEXP, 2);
    return decimal(dopMULTIPLY, 1);
  case '|': return binary(bopOR, 1);
  case '^': return binary(bopXOR, 1);
  case '&': return binary(bopAND, 1);
  case '>':
  case '<':
    if (pos + 1 < n && text[pos + 1] == c) return binary(c == '>' ? bopRIGHT : bopLEFT, 2);
    // A lone < or > throws here instead of returning false, so it never reaches the operand path.
    throw TMathTokenException(kMsgInvalidShift, Pos(pos), 1);
  default: return false;
  }
}

bool TVORKMathTokenList::TryFunction(const std::string& text, std::size_t& pos, bool radians) {
  std::size_t end = pos;
  while (end < text.size() && IsUpper(text[end])) ++end;
  // Needs at least one letter and ( right after it: in LOG10( the letters LOG are followed by 1,
  // so this fails.
  if (end == pos || end >= text.size() || text[end] != '(') return false;
  const std::string_view letters(text.data() + pos, end - pos);
  for (int f = 0; f < kMathFunctionCount; ++f) {
    const char* name = kMathFunctionNames[f];
    if (std::strlen(name) != letters.size()) continue;
    bool same = true;
    // FOO( matches no name and returns false, so FOO then scans as an operand and the ( after it
    // is refused.
    for (std::size_t i = 0; i < letters.size() && same; ++i) same = ToUpperAscii(name[i]) == letters[i];
    if (!same) continue;
    auto function = std::make_unique<TVORKTokenFunction>(Pos(pos) + 1, Pos(end) + 1,
                                                         static_cast<TMathFunction>(f), radians);
    auto open = std::make_unique<TMathTokenOpenParen>(Pos(end) + 1, function.get());
    function->Popenparen = open.get();
    Ptokenlist.push_back(std::move(function));
    Ptokenlist.push_back(std::move(open));
    ++FOpenCount;
    pos = end + 1;
    return true;
  }
  return false;
}

bool TVORKMathTokenList::TryOperand(const std::string& text, std::size_t& pos) {
  const std::size_t n = text.size();
  const std::size_t start = pos;
  std::size_t i = pos;
  bool bracket = false;
  while (i < n) {
    const char c = text[i];
    if (IsRunChar(c)) {
      // An exponent's sign belongs to the number: 1.5E-3 is one operand.
      if (c == 'E' && i + 1 < n && (text[i + 1] == '+' || text[i + 1] == '-') && i > start &&
          TextToDouble(std::string_view(text.data() + start, i - start))) {
        // Taken only when the text before E reads as a number, as 1.5 does in 1.5E-3, so both E
        // and the sign are skipped.
        i += 2;
        continue;
      }
      ++i;
    } else if (c == '[' && i > start) {
      bracket = true;
      ++i;
    } else {
      break;
    }
  }
  if (i == start) return false;
  // ] is taken only to close a [ seen in this run, as in A[I].
  if (bracket && i < n && text[i] == ']') ++i;
  std::string run = text.substr(start, i - start);
  Ptokenlist.push_back(Classify(run, Pos(start) + 1));
  pos = i;
  return true;
}

std::unique_ptr<TVORKTokenOperand> TVORKMathTokenList::Classify(const std::string& run, std::int32_t first) {
  const std::int32_t after = first + Pos(run.size());
  // 1. Hexadecimal: up to eight significant digits, the most a 32-bit word holds.
  if (run.size() > 2 && run[0] == '0' && run[1] == 'X' &&
      std::all_of(run.begin() + 2, run.end(), IsHexDigit)) {
    std::size_t digits = run.find_first_not_of('0', 2);
    const std::size_t significant = digits == std::string::npos ? 0 : run.size() - digits;
    // Leading zeros do not count: 0X000000001 has nine digits but one significant digit and is
    // accepted.
    if (significant > 8) throw TMathTokenException(kMsgInvalidString, first - 1, Pos(run.size()));
    std::uint32_t value = 0;
    for (std::size_t k = 2; k < run.size(); ++k) {
      const char c = run[k];
      // At most eight significant digits, so the value fits in 32 bits.
      value = value * 16 + static_cast<std::uint32_t>(IsDigit(c) ? c - '0' : c - 'A' + 10);
    }
    return std::make_unique<TMathTokenOpHex>(first, after, run, value);
  }
  // 2. A variable.
  if (run.find('[') != std::string::npos) return ClassifyArray(run, first);
  // Only integer and float singles qualify; any other variable falls through to the number reading
  // and, failing that, is an invalid string.
  if (auto single = FLookup->FindSingle(run); single && (single->Type == eatINTEGER || single->Type == eatFLOAT)) {
    auto token = std::make_unique<TMathTokenOpVar>(first, after, run);
    token->Variable.SetData(single->Data);
    return token;
  }
  // 3. A number. An integer literal beyond 32 bits is kept as a single like any other
  // number; a number beyond the single range cannot be held at all.
  const bool integral = run.find_first_of(".E") == std::string::npos;
  // Integral only with no . and no E: 12 stays an integer, while a literal that TextToInt32
  // rejects falls to the single reading below.
  if (integral) {
    if (auto value = TextToInt32(run))
      return std::make_unique<TMathTokenOpDec>(first, after, run, true, *value, static_cast<float>(*value));
  }
  if (auto value = TextToSingle(run))
    return std::make_unique<TMathTokenOpDec>(first, after, run, false, 0, *value);
  throw TMathTokenException(kMsgInvalidString, first - 1, Pos(run.size()));
}

std::unique_ptr<TVORKTokenOperand> TVORKMathTokenList::ClassifyArray(const std::string& run, std::int32_t first) {
  const std::int32_t after = first + Pos(run.size());
  const TMathTokenException badElement(kMsgBadElement, first - 1, Pos(run.size()));
  // A[1 with no closing bracket is a bad element.
  if (run.back() != ']') throw badElement;
  const std::size_t open = run.find('[');
  const auto array = FLookup->FindArray(std::string_view(run.data(), open));
  if (!array || (array->Type != eatINTEGER && array->Type != eatFLOAT))
    throw TMathTokenException(kMsgInvalidString, first - 1, Pos(run.size()));
  // The text between the brackets: for A[12], open is 1 and size 5, giving length 2 and the text
  // 12.
  const std::string_view index(run.data() + open + 1, run.size() - open - 2);
  auto token = std::make_unique<TMathTokenOpVar>(first, after, run);
  token->Variable.SetData(array->Data);
  token->IsArray = true;
  if (AllDigits(index)) {
    const auto constant = TextToInt32(index);
    // Digits only, so never negative; a constant TextToInt32 rejects is out of bounds, as is one
    // at or past the array's size.
    if (!constant || *constant >= array->Size)
      throw TMathTokenException(kMsgOutOfBounds, first - 1, Pos(run.size()));
    token->Index = *constant;
    return token;
  }
  // An empty index, or an index name that is unknown or not an integer single, is a bad element.
  const auto counter = index.empty() ? std::nullopt : FLookup->FindSingle(index);
  if (!counter || counter->Type != eatINTEGER) throw badElement;
  token->IndexVariable = counter->Data;
  return token;
}

// Shunting-yard reordering of tokens[from, to) into out; for each call it recurses over the
// argument's range with the function's own list as out.
void TVORKMathTokenList::ToPostfix(std::vector<std::unique_ptr<TVORKMathToken>>& tokens, std::size_t from,
                                   std::size_t to, TMathPostfix& out) {
  // The operator stack holds raw pointers into tokens; the owners stay in tokens until they
  // are moved to the output.
  std::vector<std::size_t> stack;
  auto emit = [&](std::size_t k) {
    VORK_ASSERT(dynamic_cast<TMathTokenRP*>(tokens[k].get()));
    // Ownership moves to out and leaves a null in tokens; Parse frees whatever stays there.
    out.emplace_back(static_cast<TMathTokenRP*>(tokens[k].release()));
  };
  for (std::size_t k = from; k < to; ++k) {
    TVORKMathToken* token = tokens[k].get();
    switch (token->GetMathTokenType()) {
    case mmtOPERAND: emit(k); break;
    case mmtFUNCTION: {
      auto* function = static_cast<TVORKTokenFunction*>(token);
      TMathTokenOpenParen* open = function->Popenparen;
      VORK_ASSERT(open && open->Pclose && k + 1 < to && tokens[k + 1].get() == open);
      // The matching close is found by pointer, so nested parentheses in between are skipped.
      std::size_t close = k + 2;
      while (close < to && tokens[close].get() != open->Pclose) ++close;
      VORK_ASSERT(close < to);
      // SIN() is refused here, on the function's span.
      if (close == k + 2) throw function->Error(kMsgEmptyFunction);
      ToPostfix(tokens, k + 2, close, function->Prpfunctionlist);
      // Its parentheses go with the token list.
      function->Popenparen = nullptr;
      // The call goes out as one entry holding its argument, so 2*SIN(X+1) gives 2, SIN, * with X
      // 1 + inside SIN.
      emit(k);
      // The loop's ++k then moves past the close.
      k = close;
      break;
    }
    // A plain open stops the popping, because its PopsBefore is the base default, false.
    case mmtOPEN: stack.push_back(k); break;
    case mmtCLOSE:
      while (!stack.empty() && tokens[stack.back()]->GetMathTokenType() != mmtOPEN) {
        emit(stack.back());
        stack.pop_back();
      }
      VORK_ASSERT(!stack.empty());
      stack.pop_back();
      break;
    case mmtOPERATOR:
    case mmtUNARYOP:
      while (!stack.empty() && tokens[stack.back()]->PopsBefore(*token)) {
        emit(stack.back());
        stack.pop_back();
      }
      stack.push_back(k);
      break;
    }
  }
  // What is left goes out last; balanced parentheses mean no open remains in the range.
  while (!stack.empty()) {
    VORK_ASSERT(tokens[stack.back()]->GetMathTokenType() != mmtOPEN);
    emit(stack.back());
    stack.pop_back();
  }
}

} // namespace vork
