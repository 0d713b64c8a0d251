#pragma once
// Clipboard copies of a compiled expression. Each copy rebuilds its object for a new owning
// command, so that a pasted Calculate gets an independent list; variable references travel
// as TCopyVariableData, which keep their variables registered while the copy lives.

#include "expressions/VORKMath.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vork {

class TCopyScript;
class TCopyVariableData;
class TScript;
class TVORKMathList;
class TVRKMathListCopy;

class TVRKMathCopy {
public:
  TVRKMathCopy() = default;
  TVRKMathCopy(const TVRKMathCopy&) = delete;
  TVRKMathCopy& operator=(const TVRKMathCopy&) = delete;
  virtual ~TVRKMathCopy() = default;
  // The object again, for owner; null when a variable it names is gone.
  virtual std::unique_ptr<TVORKMath> Create(TScript* owner) const = 0;
  // The reference copies inside (for registering and releasing them with the command copy).
  virtual void CollectVariables(std::vector<TCopyVariableData*>& out) const { (void)out; }
};

class TVRKOperatorCopy : public TVRKMathCopy {
public:
  explicit TVRKOperatorCopy(TOperatorCode code) : Code(code) {}
  std::unique_ptr<TVORKMath> Create(TScript* owner) const override;
  TOperatorCode Code;
};

// A constant (integer or float value) or a variable (a reference copy).
class TVRKOperandCopy : public TVRKMathCopy {
public:
  explicit TVRKOperandCopy(TOperandCode code);
  ~TVRKOperandCopy() override;
  std::unique_ptr<TVORKMath> Create(TScript* owner) const override;
  void CollectVariables(std::vector<TCopyVariableData*>& out) const override;
  TOperandCode Code;
  std::int32_t IntegerValue = 0;
  float FloatValue = 0.0f;
  std::unique_ptr<TCopyVariableData> Variable;
};

class TVRKFunctionCopy : public TVRKMathCopy {
public:
  TVRKFunctionCopy(TOperandCode code, std::unique_ptr<TVRKMathListCopy> argument);
  ~TVRKFunctionCopy() override;
  std::unique_ptr<TVORKMath> Create(TScript* owner) const override;
  void CollectVariables(std::vector<TCopyVariableData*>& out) const override;
  TOperandCode Code;
  std::unique_ptr<TVRKMathListCopy> Argument;
  bool Radians = false; // used by the trigonometric copy
};

class TVRKTrigFunctionCopy : public TVRKFunctionCopy {
public:
  TVRKTrigFunctionCopy(TOperandCode code, std::unique_ptr<TVRKMathListCopy> argument, bool radians)
      : TVRKFunctionCopy(code, std::move(argument)) {
    Radians = radians;
  }
};

class TVRKMathListCopy {
public:
  TVRKMathListCopy() = default;
  TVRKMathListCopy(const TVRKMathListCopy&) = delete;
  TVRKMathListCopy& operator=(const TVRKMathListCopy&) = delete;
  ~TVRKMathListCopy();
  void CollectVariables(std::vector<TCopyVariableData*>& out) const;
  std::vector<std::unique_ptr<TVRKMathCopy>> Items;
};

} // namespace vork
