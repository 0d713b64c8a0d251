#pragma once
// A reference to a variable that no command owns, as used inside parsed expressions.

#include "base/Object.h"

#include <cstdint>

namespace vork {

class TData;

class TNoScriptVariable : public TObject {
public:
  explicit TNoScriptVariable(TObject* owner) : Powner(owner) {}

  void SetReadID(std::int32_t id) {
    PreadID = id;
    if (id >= 0) {
      Pdata = nullptr;
      Pextra = nullptr;
    }
  }
  void SetData(TData* data) {
    Pdata = data;
    if (data) {
      PreadID = -1;
      Pextra = nullptr;
    }
  }

  TObject* Powner;
  std::int32_t PreadID = -1;
  TData* Pdata = nullptr;
  void* Pextra = nullptr; // cached per binding; cleared whenever the binding changes
};

} // namespace vork
