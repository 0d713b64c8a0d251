#include "expressions/MathVariableLookup.h"

#include "experiment/Experiment.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "values/ValueArray.h"

#include <string>

namespace vork {

namespace {

std::optional<TMathVariable> Find(TExpAttList* list, std::string_view name) {
  auto* variables = dynamic_cast<TDataList*>(list);
  if (!variables) return std::nullopt;
  TData* data = variables->FindByName(std::string(name));
  if (!data) return std::nullopt;
  // An array is made on first use with its default size; ask the contents, so that a
  // variable never used yet still reports the size it will have.
  std::int32_t size = 1;
  if (auto* array = dynamic_cast<TDataArray*>(data)) size = array->ValueArray().GetSize();
  return TMathVariable{data, data->DataType, size};
}

} // namespace

std::optional<TMathVariable> TExperimentVariableLookup::FindSingle(std::string_view name) const {
  return Pexperiment ? Find(Pexperiment->DataSingleList, name) : std::nullopt;
}

std::optional<TMathVariable> TExperimentVariableLookup::FindArray(std::string_view name) const {
  return Pexperiment ? Find(Pexperiment->DataArrayList, name) : std::nullopt;
}

} // namespace vork
