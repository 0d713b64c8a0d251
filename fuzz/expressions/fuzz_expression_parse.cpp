// Whatever a user types into the Calculator: the parser accepts it or refuses it with a
// message and a span inside the text, never crashes or recurses without bound; what it
// accepts evaluates, prints and stores without undefined behaviour.

#include "FuzzExperiment.h"
#include "base/Errors.h"
#include "expressions/MathExpression.h"
#include "expressions/MathList.h"
#include "expressions/MathTokenList.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace vork;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::TFuzzExperiment e;
  if (size == 0) return 0;
  const bool radians = data[0] & 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t blankFree = 0;
  for (char c : text)
    if (c != ' ') ++blankFree;

  TVORKMathTokenList parser(&e.X);
  TMathExpression expression(nullptr);
  TMathPostfix postfix;
  try {
    parser.Parse(radians, text, expression, postfix);
  } catch (const TMathTokenException& error) {
    // Every refusal says why and where.
    if (error.Message.empty() || error.Text() != "Error :" + error.Message) __builtin_trap();
    if (error.HasSpan()) {
      if (error.Length <= 0 || static_cast<std::size_t>(error.Start) + static_cast<std::size_t>(error.Length) > blankFree)
        __builtin_trap();
    } else if (error.Length != 0) {
      __builtin_trap();
    }
    if (!postfix.empty()) __builtin_trap();
    return 0;
  }
  TVORKMathList list(nullptr);
  list.Build(postfix);
  (void)expression.GetText();
  (void)expression.GetTextWithValues();
  try {
    (void)list.EvaluateText();
  } catch (const EExperimentError& error) {
    if (error.Message.empty()) __builtin_trap();
  }
  return 0;
}
