/*
 * Two hooks pass run start and Stop to the shared TStopSignal::Run() and the GPIB boards.
 */
#include "communication/RunHooks.h"

#include "communication/MbxGpib.h"
#include "communication/StopSignal.h"

namespace vork {

void StartChannelRun() {
  TStopSignal::Run().Clear();
  TMBXGPIB::StartRun();
}

void StopChannelTransfers() { TStopSignal::Run().Raise(); }

} // namespace vork
