// The MATLAB import over any bytes taken as a MAT-file: version 4, 5 or 7.3 headers, any
// class, any size, cut anywhere. Every listed matrix is chosen and read as pairs, as
// column 1 against the rest and individually; what comes out must agree with the sizes the
// import reported.

#include "../files/FuzzFileHost.h"
#include "matlab/ImportMatLab.h"
#include "transfer/TransferData.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using namespace vork;

void Check(bool condition) {
  if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/vork-fuzz-mat-" + std::to_string(::getpid()) + ".mat";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  fuzz::TSilentUI ui;
  TImportMatLabPresenter p(ui);
  // Small matrices keep each run quick; the refusal of larger ones is part of what runs.
  p.MaxElements = 4096;
  if (p.OpenFile(path)) {
    const auto arrays = static_cast<std::int32_t>(std::min<std::size_t>(p.Arrays.size(), 8));
    for (std::int32_t i = 0; i < arrays; ++i) {
      p.ChooseArray(i);
      const TImportMatLab& a = *p.CurrentArray();
      Check(a.IsLoaded());
      Check(a.AData.size() == static_cast<std::size_t>(a.ANumRows) * static_cast<std::size_t>(a.ANumCols));
      for (std::int32_t c = 0; c < a.ANumCols && c < 4; ++c) a.PreviewCell(c, 0);
      for (auto how : {TImportMatLabPresenter::TReadAs::Pairs, TImportMatLabPresenter::TReadAs::ColumnOneIsX,
                       TImportMatLabPresenter::TReadAs::Individually}) {
        p.ReadAs = how;
        p.StartRow = a.ANumRows > 1 ? 2 : 0;
        p.EndRow = 0;
        p.AddClicked();
      }
    }
    std::size_t points = 0;
    for (const auto& set : p.Sets) {
      Check(set->ARowCount >= 1 && set->ARowStart >= 0 && set->ARowStart + set->ARowCount <= set->Pcreator->ANumRows);
      points += static_cast<std::size_t>(set->ARowCount);
    }
    if (p.OkClicked()) {
      auto transfer = p.TakeTransferData();
      std::size_t taken = 0;
      for (std::int32_t s = 0; s < transfer->GetTSCount(); ++s)
        taken += static_cast<std::size_t>(transfer->GetSeries(s)->GetCount());
      Check(taken == points);
    }
  }
  ::unlink(path.c_str());
  return 0;
}
