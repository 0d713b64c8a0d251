/*
 * Turns a stored device command into commands in the selected block: a Send always, and a Read
 * when the stored command has a response. The response is copied, so the stored one never gains
 * variable links. Variables come from the pick-or-name dialog through Obtain, which also records
 * whether the dialog made them. A later cancel can then destroy only those.
 */
#include "devices/InsertDeviceScript.h"

#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/DeviceScript.h"
#include "devices/ReadResponse.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "scripts/ReadScript.h"
#include "scripts/SendScript.h"
#include "variables/Data.h"
#include "variables/DataList.h"

#include <algorithm>
#include <vector>

namespace vork {

namespace {

// A variable from the pick-or-name dialog, remembering whether the dialog made it.
struct TObtained {
  TData* Variable = nullptr;
  bool Created = false;
  // Only a variable the dialog created is destroyed; a chosen one is merely forgotten.
  void DestroyIfCreated() {
    if (Variable && Created) Variable->Destroy();
    Variable = nullptr;
  }
};

TObtained Obtain(TDataList& list, const std::string& caption, TBlock* block, std::int32_t size, TExpAttType type) {
  // Snapshot of the list taken before the dialog: a result that is not in it was made by the
  // dialog.
  std::vector<TData*> before;
  list.GetAllVariables(before);
  TObtained obtained;
  obtained.Variable = SelectOrCreateVariable(list, caption, block, size, type);
  obtained.Created =
      obtained.Variable && std::find(before.begin(), before.end(), obtained.Variable) == before.end();
  return obtained;
}

} // namespace

bool InsertDeviceScript(TDevice& device, int index, TExperiment& experiment) {
  const std::vector<TDeviceScript*> commands = device.CoreDevice().Commands();
  // An out-of-range index, including a negative one, inserts nothing.
  if (index < 0 || static_cast<std::size_t>(index) >= commands.size()) return false;
  const TDeviceScript& stored = *commands[static_cast<std::size_t>(index)];
  TBlock* block = experiment.SelectedBlock();
  if (!block) return false;

  // The stored command keeps its response as it was: the links and flags set here belong to
  // this insertion only.
  TReadResponse response;
  TObtained data, byteCount, pointCount;
  if (stored.Response) {
    response = *stored.Response;
    // The copy drops any links, so each insertion picks its own variables.
    response.ClearVariables();
    const bool isArray = response.GetIsArray();
    // Array responses use the array list, sized to the point count (the array size when the count
    // is variable). Single values take a size of 1.
    TDataList& list = isArray ? static_cast<TDataList&>(*experiment.DataArrayList)
                              : static_cast<TDataList&>(*experiment.DataSingleList);
    data = Obtain(list, "Variable to store read data", block, isArray ? response.GetPointCount() : 1,
                  static_cast<TExpAttType>(response.AValueType));
    if (!data.Variable) return false;
    if (response.AStoreByteCount) {
      byteCount = Obtain(*experiment.DataSingleList, "Variable to store read bytes", block, 1, eatINTEGER);
      // Cancelling the byte-count dialog does not cancel the insertion; the Read just stops
      // storing the byte count.
      if (byteCount.Variable)
        response.SetDataStoreByteCount(static_cast<TDataSingle*>(byteCount.Variable));
      else
        response.SetStoreByteCount(false);
    }
    if (response.AVariableNumPoints) {
      pointCount = Obtain(*experiment.DataSingleList, "Variable to store number of read points.", block, 1, eatINTEGER);
      if (!pointCount.Variable) {
        // Only what this insertion made goes; a chosen variable may serve other commands.
        byteCount.DestroyIfCreated();
        data.DestroyIfCreated();
        return false;
      }
      response.SetDataNumPoints(static_cast<TDataSingle*>(pointCount.Variable));
    }
  }

  // The Send is added first, so the Read follows its command in the block.
  auto* send = static_cast<TSendScript*>(block->AddScript(SEND));
  // Any nonzero SendEndChars becomes a true flag.
  send->SetSend(&device, stored.Command, stored.SendEndChars != 0, nullptr, ntSTANDARD, 1, false);
  if (data.Variable) {
    auto* read = static_cast<TReadScript*>(block->AddScript(READ));
    read->SetRead(&device, data.Variable, response, true, true);
    response.ClearVariables();
  }
  return true;
}

} // namespace vork
