#pragma once
// A parsed expression ready to evaluate: its evaluable objects in postfix order, owned by
// one command. Built once from the parser's postfix tokens (or read from a file, or rebuilt
// from a clipboard copy); evaluating it allocates nothing.

#include "base/ObjectPool.h"
#include "expressions/MathToken.h"
#include "expressions/VORKMath.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TCopyScript;
class TReadFile;
class TScript;
class TVRKMathListCopy;
class TWriteFile;

class TVORKMathList {
public:
  VORK_POOLED
  explicit TVORKMathList(TScript* owner) : Powner(owner) {}
  TVORKMathList(const TVORKMathList&) = delete;
  TVORKMathList& operator=(const TVORKMathList&) = delete;
  ~TVORKMathList();

  // Replaces the contents with one evaluable object per postfix token.
  void Build(const std::vector<std::unique_ptr<TMathTokenRP>>& postfix);
  // Makes the list ready for a run. Every evaluation starts from an empty stack, so an
  // evaluation that an error abandoned leaves nothing behind and there is nothing to do.
  void Prepare() {}
  // The value of the expression now. Arithmetic errors raise EExperimentError.
  TMathValue Evaluate();
  // The result as text, the form in which Calculate stores it: a lone operand gives its own
  // text (a lone variable passes its value on unchanged), any other result its value's text.
  std::string EvaluateText();

  // Record: Int32 count, then per entry Int32 math type and the entry's record.
  void Write(TWriteFile& writer) const;
  // Replaces the contents from reader. Malformed records raise EReadError and leave the
  // list empty; depth counts the enclosing function arguments.
  void Read(TReadFile& reader, int depth = 0);
  // After loading: every variable operand must be bound (EReadError otherwise).
  void CheckAfterLoad() const;

  std::unique_ptr<TVRKMathListCopy> MakeCopy(TCopyScript* copyscript) const;
  // Replaces the contents by objects rebuilt from copy for this list's command.
  void SetUpFromCopy(const TVRKMathListCopy& copy);
  // Appends the list's flat program (function arguments inlined) to code.
  void CompileInto(std::vector<TMathCode>& code) const;

  std::size_t Count() const { return Pmathlist.size(); }
  TVORKMath& Item(std::size_t index) const { return *Pmathlist[index]; }
  TScript* Owner() const { return Powner; }

  // The deepest nesting of function arguments that a file may hold.
  static constexpr int kMaxDepth = 100;

private:
  // Checks that the entries reduce to exactly one value, compiles the flat program and
  // sizes the value stack for it.
  bool Seal();

  std::vector<std::unique_ptr<TVORKMath>, pool::TAllocator<std::unique_ptr<TVORKMath>>> Pmathlist;
  // Decimal arithmetic only (the common case): every value is a plain number, so the
  // evaluation needs no kinds.
  TMathValue EvaluateDecimal();

  // The values of an evaluation live on the call stack up to this depth (nearly every
  // expression); a deeper program gets room of its own when it is sealed. Every Calculate
  // holds a list, so a list carries no value stack of its own for the common case.
  static constexpr std::size_t kLocalDepth = 16;
  TMathValue EvaluateWith(TMathValue* base);
  TMathValue EvaluateDecimalWith(double* base);

  std::vector<TMathCode, pool::TAllocator<TMathCode>> FCode;
  std::unique_ptr<TMathValue[]> FDeepStack;
  std::unique_ptr<double[]> FDeepNumbers;
  bool FDecimalOnly = false;
  TScript* Powner;
};

} // namespace vork
