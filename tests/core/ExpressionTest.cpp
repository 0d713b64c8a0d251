// The expression language end to end: text in, the text Calculate stores out, or the parse
// message with its span, or the run-time message.

#include "ExpressionTestKit.h"
#include "base/Errors.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace vork {
namespace {

using test::ExpressionFixture;

// One value case: the expression text, the stored text expected back, and whether trigonometric
// functions take radians. By default they take degrees, so SIN(90) gives 1, but 0.89399665594101
// with Radians set.
struct TValueCase {
  const char* Text;
  const char* Expected;
  bool Radians = false;
};

class ExpressionValueTest : public ExpressionFixture {};

TEST_F(ExpressionValueTest, EveryOperatorFunctionAndGrouping) {
  // Traces of the grouping: 2*3**2 is 18, so ** binds tighter than *. 2**3**2 is 512, so ** groups
  // from the right. -2**2 is 4, so unary minus binds tighter than **. 1/3 shows single precision
  // widened. Among the binary operators, ~ binds tightest, then shifts, &, ^ and |: 0X4|0X2&0X1 is
  // 4|0, and 0X1&0X3<<0X1 is 1&6=0. 0X1<<0X21 gives 2, so the shift count 33 acts as 1. BINARY
  // truncates toward zero, and 0XFFFFFFFF reads as a signed -1.
  const TValueCase cases[] = {
      // Decimal operators and their grouping.
      {"1+2", "3"},
      {"10-2-3", "5"},
      {"8/4/2", "1"},
      {"2*3**2", "18"},
      {"3**2*2", "18"},
      {"2**3**2", "512"},
      {"-2**2", "4"},
      {"2+3*4", "14"},
      {"2*3+4", "10"},
      {"(2+3)*4", "20"},
      {"2*-3", "-6"},
      {"-(-3)", "3"},
      {"8/2**2", "2"},
      // Integer literals feed single-precision arithmetic.
      {"7/2", "3.5"},
      {"1/3", "0.333333343267441"},
      {"1.5E-3", "0.00150000001303852"},
      {"2E+3", "2000"},
      {"2e3*1", "2000"},
      {"3000000000+0", "3000000000"},
      {"42", "42"},
      {"2147483647", "2147483647"},
      {"10**50", "INF"},
      // Blanks are ignored everywhere, names are compared without case.
      {"A B + 1", "6"},
      {"  t * 2 ", "60"},
      {"-Z", "0"},
      // A lone variable passes its own text on unchanged; elements by constant or variable.
      {"F", "1.5"},
      {"OFFSET[I]", "2.5"},
      {"A[2]+1", "8"},
      {"SIN*2", "1"},
      // Functions.
      {"ABS(-2.7)", "2.70000004768372"},
      {"SQRT(0)", "0"},
      {"SQRT(16)", "4"},
      {"EXP(0)", "1"},
      {"LN(1)", "0"},
      {"LOG(100)", "2"},
      {"SIN(90)", "1"},
      {"COS(0)", "1"},
      {"TAN(45)", "1"},
      {"SIN(90)", "0.89399665594101", true},
      {"COS(0)", "1", true},
      {"2*SIN(T)+OFFSET[I]", "3.5"},
      // Binary arithmetic inside FLOAT, decimal inside BINARY.
      {"FLOAT(0XFF)", "255"},
      {"FLOAT(0XFFFFFFFF)", "-1"},
      {"FLOAT(0X000000001)", "1"},
      {"FLOAT(BINARY(2.9))", "2"},
      {"FLOAT(BINARY(-2.9))", "-2"},
      {"FLOAT(0X1<<0X21)", "2"},
      {"FLOAT(0X80000000>>0X1F)", "1"},
      {"FLOAT(0XFF&0X0F)", "15"},
      {"FLOAT(0XF0|0X0F)", "255"},
      {"FLOAT(0XFF^0X0F)", "240"},
      {"FLOAT(~0X0)", "-1"},
      {"FLOAT(~0X1&0X3)", "2"},
      {"FLOAT(0X1<<0X2<<0X3)", "32"},
      {"FLOAT(0X4|0X2&0X1)", "4"},
      {"FLOAT(0X1^0X3&0X2)", "3"},
      {"FLOAT(0X2|0X1^0X3)", "2"},
      {"FLOAT(0X1&0X3<<0X1)", "0"},
      {"FLOAT(BINARY(STATUS)&0X0F)", "4"},
      {"FLOAT(BINARY(STATUS)>>0X4)", "291"},
      {"FLOAT(BINARY(ABS(-STATUS))&0XFF)+1", "53"},
  };
  // Each case runs on its own: an exception is reported as a failure of that case instead of
  // ending the loop.
  for (const auto& c : cases) {
    // Failures are labelled with the expression text.
    SCOPED_TRACE(c.Text);
    try {
      EXPECT_EQ(Eval(c.Text, c.Radians), c.Expected);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "raised " << e.what();
    }
  }
}

// The expression is parsed once and evaluated repeatedly, so variables must be looked up at each
// evaluation, not at parse time.
TEST_F(ExpressionValueTest, VariablesAreReadAtEachEvaluation) {
  TMathExpression expression(nullptr);
  TVORKMathList list(nullptr);
  Parse("2*SIN(T)+OFFSET[I]", false, expression, list);
  EXPECT_EQ(list.EvaluateText(), "3.5");
  T->Value().SetAsString("90");
  // T is now 90, so 2*SIN(90)+OFFSET[0] is 2*1+2.5=4.5.
  EXPECT_EQ(list.EvaluateText(), "4.5");
  OFFSET->ValueArray().SetAsString("-1", 7);
  I->Value().SetAsString("7");
  // 2*1 plus OFFSET[7], which is -1, gives 1.
  EXPECT_EQ(list.EvaluateText(), "1");
  I->Value().SetAsString("10");
  // An out-of-range index detected during evaluation raises EExperimentError, not a parse
  // exception.
  try {
    list.Evaluate();
    ADD_FAILURE() << "no error for index 10";
  } catch (const EExperimentError& e) {
    EXPECT_EQ(e.Message, "Index 10 is out of bounds.");
  }
  I->Value().SetAsString("4");
  // A later evaluation must give the right value after the abandoned one, so nothing it pushed may
  // be left behind.
  EXPECT_EQ(list.EvaluateText(), "4.5") << "an abandoned evaluation leaves nothing behind";
}

// These all parse but fail while evaluating. The messages are compared verbatim, including their
// double spaces and capitals.
TEST_F(ExpressionValueTest, RunTimeErrorsCarryTheirMessages) {
  const std::pair<const char*, const char*> cases[] = {
      {"1/0", "Divide by zero error"},
      {"1/(F-1.5)", "Divide by zero error"},
      {"(-8)**(1/3)", "The number resulting from the exponent math has an imaginary component."},
      {"10**5000", "The number resulting from the exponent math is too large."},
      {"LN(0)", "Aborting: zero in ln function."},
      {"LN(-1)", "Aborting: Negative number in ln function -1"},
      {"LN(-F)", "Aborting: Negative number in ln function -1.5"},
      {"LOG(0)", "Aborting:  Zero in log function"},
      {"LOG(-1)", "Aborting:  Negative number in log function -1"},
      {"SQRT(-4)", "Aborting:  Negative number in square root function -4"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      Eval(text);
      ADD_FAILURE() << "no error";
    } catch (const EExperimentError& e) {
      EXPECT_EQ(e.Message, message);
    }
  }
}

// A parse error case: the message and the span in the text. Start is a zero-based character index,
// and -1 with Length 0 means no position.
struct TErrorCase {
  const char* Text;
  const char* Message;
  std::int32_t Start;
  std::int32_t Length;
};

// Traces of the spans: "1+2)" points at the stray paren at index 3. "1+ABS()*2" covers "ABS" at 2
// for 3 characters. "0X000000001" passes while "0X123456789" is refused, so digit count alone does
// not refuse a literal. "1E39" is beyond single-precision range. Decimal and binary operands may
// not mix: FLOAT wants a binary operand, and a binary one outside FLOAT is refused.
TEST_F(ExpressionValueTest, ParseErrorsCarryMessageAndSpan) {
  const TErrorCase cases[] = {
      {"", "No expression to evaluate.", -1, 0},
      {"   ", "No expression to evaluate.", -1, 0},
      {"+3", "Expressions has a bad beginning.", 0, 1},
      {")", "Expressions has a bad beginning.", 0, 1},
      {"3(", "Operands cannot follow another operand, a Close paren or a function.", 1, 1},
      {"T]", "Operands cannot follow another operand, a Close paren or a function.", 1, 1},
      {"3+", "Expression has bad end.", 1, 1},
      {"3*-", "Expression has bad end.", 2, 1},
      {"SQRT(", "Uneven Parenthesis.", -1, 0},
      {"SQRT()", "Function is empty.", 0, 4},
      {"1+ABS()*2", "Function is empty.", 2, 3},
      {"(1+2", "Uneven Parenthesis.", -1, 0},
      {"1+2)", "Uneven Parenthesis.", 3, 1},
      {"3E", "Invalid String.", 0, 2},
      {"1E39", "Invalid String.", 0, 4},
      {"UNKNOWN+1", "Invalid String.", 0, 7},
      {"SIN2", "Invalid String.", 0, 4},
      {"COS", "Invalid String.", 0, 3},
      {"S+1", "Invalid String.", 0, 1},
      {"OFFSET+1", "Invalid String.", 0, 6},
      {"0X", "Invalid String.", 0, 2},
      {"FLOAT(0X123456789)", "Invalid String.", 6, 11},
      {"1>2", "Invalid Shift symbol.", 1, 1},
      {"FLOAT(0X1<0X2)", "Invalid Shift symbol.", 9, 1},
      {"0XFF", "Binary cannot be used here.", 0, 4},
      {"1+~2", "Binary cannot be used here.", 2, 1},
      {"BINARY(1)", "Binary cannot be used here.", 0, 6},
      {"FLOAT(X)", "Invalid String.", 6, 1},
      {"FLOAT(T)", "Decimal cannot be used here.", 6, 1},
      {"FLOAT(1)", "Decimal cannot be used here.", 6, 1},
      {"FLOAT(0X1+0X2)", "Decimal cannot be used here.", 9, 1},
      {"FLOAT(-0X1)", "Decimal cannot be used here.", 6, 1},
      {"FLOAT(SIN(0X1))", "Decimal cannot be used here.", 6, 3},
      {"FLOAT(BINARY(T)>>4)", "Decimal cannot be used here.", 17, 1},
      {"FLOAT(FLOAT(0X1))", "Decimal cannot be used here.", 6, 5},
      {"A[3]", "Array element out of bounds.", 0, 4},
      {"A[99999999999]", "Array element out of bounds.", 0, 14},
      {"A[F]", "Array element badly defined.", 0, 4},
      {"A[]", "Array element badly defined.", 0, 3},
      {"A[I", "Array element badly defined.", 0, 3},
      {"A[S]", "Array element badly defined.", 0, 4},
      {"A[A[1]]", "Array element badly defined.", 0, 6},
      {"T[1]", "Invalid String.", 0, 4},
      {"1+*2", "Operators can only follow operands and close parens.", 2, 1},
      {"--2", "Unary operator can only follow an operator or an Open paren", 1, 1},
      {"(*2)", "Open parenthesis cannot follow an operand or a Close paren.", 1, 1},
      {"()", "Open parenthesis cannot follow an operand or a Close paren.", 1, 1},
      {"(1)2", "Close parenthesis cannot follow an operator or an Open paren.", 3, 1},
      {"(1)(2)", "Close parenthesis cannot follow an operator or an Open paren.", 3, 1},
      {"2$", "Operands cannot follow another operand, a Close paren or a function.", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      Eval(c.Text);
      ADD_FAILURE() << "no parse error";
    } catch (const TMathTokenException& e) {
      EXPECT_EQ(e.Message, c.Message);
      // Text() is the message with "Error :" in front.
      EXPECT_EQ(e.Text(), std::string("Error :") + c.Message);
      EXPECT_EQ(e.Start, c.Start);
      EXPECT_EQ(e.Length, c.Length);
    }
  }
}

// kMaxNesting levels of parentheses are accepted, and function calls count toward the same depth
// as plain parentheses.
TEST_F(ExpressionValueTest, NestingIsBoundedWithAMessage) {
  const int limit = TVORKMathTokenList::kMaxNesting;
  const std::string ok = std::string(static_cast<std::size_t>(limit), '(') + "1" +
                         std::string(static_cast<std::size_t>(limit), ')');
  EXPECT_EQ(Eval(ok), "1");
  std::string functions;
  for (int k = 0; k < limit; ++k) functions += "ABS(";
  functions += "-2" + std::string(static_cast<std::size_t>(limit), ')');
  EXPECT_EQ(Eval(functions), "2");

  // One more open paren than the limit is reported at index limit, which is the position of that
  // extra paren.
  const std::string deep = "(" + ok + ")";
  try {
    Eval(deep);
    ADD_FAILURE() << "no error";
  } catch (const TMathTokenException& e) {
    EXPECT_EQ(e.Message, kMsgTooDeep);
    EXPECT_EQ(e.Start, limit);
    EXPECT_EQ(e.Length, 1);
  }
  try {
    // Wrapping the limit-deep ABS chain in SQRT exceeds the same bound.
    Eval("SQRT(" + functions + ")");
    ADD_FAILURE() << "no error";
  } catch (const TMathTokenException& e) {
    EXPECT_EQ(e.Message, kMsgTooDeep);
  }
}

// Right-nested operators keep every left operand waiting on the value stack, so these
// programs need far more room than shallow ones; each result is checked against the sum.
TEST_F(ExpressionValueTest, DeeplyWaitingOperandsEvaluate) {
  struct TCase {
    int Depth;
    bool Binary;
  };
  // Depths at and around 16 and 17 and deeper ones are checked for both kinds. Binary stops at 24,
  // where the sum 16777215 is still exact in single precision.
  const TCase cases[] = {{2, false}, {16, false}, {17, false}, {60, false}, {16, true}, {17, true}, {24, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Depth) + (c.Binary ? " binary" : " decimal"));
    // 1+(2+(3+...)) and 0X1|(0X2|(0X4|...)) inside FLOAT( ).
    std::string text;
    long long expected = 0;
    for (int k = 0; k < c.Depth; ++k) {
      // Decimal terms are 1, 2, 3 and so on. Binary terms are powers of two, so OR-ing them equals
      // their sum.
      const long long term = c.Binary ? (1LL << k) : k + 1;
      expected += term;
      // Every term after the first opens a paren, giving for depth 3 "1+(2+(3" and
      // "0X1|(0X2|(0X4".
      if (k > 0) text += c.Binary ? "|(" : "+(";
      if (c.Binary) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0X%llX", term);
        text += hex;
      } else {
        text += std::to_string(term);
      }
    }
    // The first term opened no paren, so Depth-1 closes balance the text. Depth 3 ends as
    // "1+(2+(3))" with expected value 6.
    text += std::string(static_cast<std::size_t>(c.Depth - 1), ')');
    // A binary chain must sit inside FLOAT to give a decimal result.
    if (c.Binary) text = "FLOAT(" + text + ")";
    EXPECT_EQ(Eval(text), std::to_string(expected));
  }
}

TEST_F(ExpressionValueTest, StoredTextIsTheNormalisedTextWithCurrentNames) {
  TMathExpression expression(nullptr);
  TVORKMathList list(nullptr);
  Parse("2 * sin(t) + offset[ i ] - float(binary(ab) & 0xff) ** -1.5e-3", false, expression, list);
  // Blanks are dropped and variables are written in their own stored case. Function names keep the
  // case they were typed in, while the hex prefix and exponent letter are upper-cased.
  EXPECT_EQ(expression.GetText(), "2*sin(T)+OFFSET[I]-float(binary(AB)&0XFF)**-1.5E-3");
  // Variables and array elements are replaced by their current values, here T 30, OFFSET[I] 2.5
  // and AB 5.
  EXPECT_EQ(expression.GetTextWithValues(), "2*sin(30)+2.5-float(binary(5)&0XFF)**-1.5E-3");
  T->Rename("Theta");
  I->Rename("K");
  // The text follows renames, so it is built from the variables at each call, not from the typed
  // names.
  EXPECT_EQ(expression.GetText(), "2*sin(Theta)+OFFSET[K]-float(binary(AB)&0XFF)**-1.5E-3");
}

TEST_F(ExpressionValueTest, AFailedParseLeavesTheTextFormAsItWas) {
  TMathExpression expression(nullptr);
  TVORKMathList list(nullptr);
  Parse("T+1", false, expression, list);
  TVORKMathTokenList parser(&X);
  TMathPostfix postfix;
  // The refused text throws during parse and fills nothing.
  EXPECT_THROW(parser.Parse(false, "T+T+ABS()", expression, postfix), TMathTokenException);
  EXPECT_TRUE(postfix.empty());
  // The expression still holds its earlier "T+1".
  EXPECT_EQ(expression.GetText(), "T+1");
  // T stays at the count the kept "T+1" leaves, though the refused text named it twice.
  EXPECT_EQ(T->UseCount(), 2) << "the references of the refused text are gone again";
}

} // namespace
} // namespace vork
