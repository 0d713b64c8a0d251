/*
 * Builds one slot's bus operations: a TNiController when the board code's bit 7 is clear, else a
 * TController.
 */
#include "BusOperations.h"

#include "Board.h"
#include "Controller.h"
#include "Library.h"
#include "NiController.h"

namespace vork::gpib {

std::unique_ptr<TBusOperations> MakeOperations(TLibrary& lib, int slot) {
  if (lib.Board(slot).IsNi())
    return std::make_unique<TNiController>(lib, slot);
  return std::make_unique<TController>(lib, slot);
}

} // namespace vork::gpib
