#pragma once
// How the expression parser finds the variables behind the names a user types. The parser
// asks only at parse time; evaluation never looks a name up again.

#include "values/ExpAttType.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace vork {

class TData;
class TExperiment;

// What the parser needs to know of one variable.
struct TMathVariable {
  TData* Data = nullptr;
  TExpAttType Type = eatNOTDEFINED;
  std::int32_t Size = 1; // the array's current size; 1 for single variables
};

class TMathVariableLookup {
public:
  virtual ~TMathVariableLookup() = default;
  // name is upper-cased already; the lists compare names without regard to case.
  virtual std::optional<TMathVariable> FindSingle(std::string_view name) const = 0;
  virtual std::optional<TMathVariable> FindArray(std::string_view name) const = 0;
};

// The experiment's single and array variable lists as a lookup.
class TExperimentVariableLookup : public TMathVariableLookup {
public:
  explicit TExperimentVariableLookup(TExperiment* experiment) : Pexperiment(experiment) {}
  std::optional<TMathVariable> FindSingle(std::string_view name) const override;
  std::optional<TMathVariable> FindArray(std::string_view name) const override;

  TExperiment* Pexperiment;
};

} // namespace vork
