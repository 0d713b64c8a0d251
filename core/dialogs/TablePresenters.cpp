/*
 * Backs the table window's Table Labels and Print Table dialogs by copying data set fields into
 * presenter fields and writing them back on Apply or OK. In Table Labels, Selected indexes both
 * SeriesNames and the grid's data sets, which are filled in the same order. Print Table makes two
 * check items for each data set that has values, X first and then Y. On OK it clears every data
 * set's print flags and then sets the checked ones.
 */
#include "dialogs/TablePresenters.h"

#include "base/UserInterface.h"
#include "outputs/Output.h"
#include "outputs/TableOutput.h"
#include "values/NumberText.h"

#include <algorithm>

namespace vork {

// --- Table Labels --------------------------------------------------------------------------

TTableLabelsPresenter::TTableLabelsPresenter(TTableOutput& table) : FTable(&table) {
  TableTitle = table.Title;
  for (std::int32_t i = 0; i < table.Grid.DataSetCount(); ++i) SeriesNames.push_back(table.Grid.DataSet(i)->Name);
  // The first data set is chosen at once, so the series fields are already filled when the panel
  // shows.
  if (!SeriesNames.empty()) Select(0);
}

void TTableLabelsPresenter::Select(std::int32_t index) {
  const TVORKGridDataSet* set = FTable->Grid.DataSet(index);
  // When no data set is found, Selected becomes -1 and the series fields keep whatever they held
  // before.
  Selected = set ? index : -1;
  if (!set) return;
  SeriesName = set->Name;
  ShowSeries = set->ShowX || set->ShowY;
  ShowX = set->ShowX;
  ShowY = set->ShowY;
  XLabel = set->XHeader;
  YLabel = set->YHeader;
}

bool TTableLabelsPresenter::Apply(TUserInterface& ui) {
  TVORKGridDataSet* set = FTable->Grid.DataSet(Selected);
  if (!set) {
    ui.Message("You must select a series to edit");
    return false;
  }
  // Unchecking Show hides both columns but leaves the name and headers as they were, so the label
  // checks are skipped.
  if (!ShowSeries) {
    set->ShowX = false;
    set->ShowY = false;
  } else {
    if (TrimBlanks(XLabel).empty()) {
      ui.Message("You must enter a label for the x values.");
      return false;
    }
    if (TrimBlanks(YLabel).empty()) {
      ui.Message("You must enter a label for the y values.");
      return false;
    }
    if (TrimBlanks(SeriesName).empty()) {
      ui.Message("You must enter a series label.");
      return false;
    }
    set->XHeader = XLabel;
    set->YHeader = YLabel;
    set->Name = SeriesName;
    set->ShowX = ShowX;
    set->ShowY = ShowY;
    // The list entry is renamed as well, so the Series list matches the data set.
    SeriesNames[static_cast<std::size_t>(Selected)] = SeriesName;
  }
  // Columns are rebuilt on both branches, because hiding a series changes the column set too.
  FTable->Grid.RebuildColumns();
  FTable->ApplyNumberFormat();
  return true;
}

bool TTableLabelsPresenter::Ok(TUserInterface& ui) {
  if (TrimBlanks(TableTitle).empty()) {
    ui.Message("You must enter a title for the table.");
    return false;
  }
  // Apply's checks run as part of OK, so a blank series field keeps the dialog open even when the
  // title is valid.
  if (SeriesPanelVisible() && !Apply(ui)) return false;
  if (FTable->Poutput)
    FTable->Poutput->SetName(TableTitle);
  else
    FTable->SetTitle(TableTitle);
  return true;
}

// --- Print Table ---------------------------------------------------------------------------

bool TPrintTablePresenter::Open(TUserInterface& ui) {
  Items.clear();
  const TVORKGridData& grid = FTable->Grid;
  if (grid.DataSetCount() == 0) {
    ui.Message(kMsgNothingToPrint);
    return false;
  }
  for (std::int32_t i = 0; i < grid.DataSetCount(); ++i) {
    const TVORKGridDataSet& set = *grid.DataSet(i);
    // Empty data sets get no items. For example, three data sets with one of them empty give four
    // items.
    if (set.DataCount() == 0) continue;
    Items.push_back({i, true, set.Name + ": " + set.XHeader, set.ShowX});
    Items.push_back({i, false, set.Name + ": " + set.YHeader, set.ShowY});
  }
  if (Items.empty()) {
    ui.Message(kMsgNoDataToPrint);
    return false;
  }
  return true;
}

void TPrintTablePresenter::CheckAll(bool checked) {
  for (TPrintColumnItem& item : Items) item.Checked = checked;
}

bool TPrintTablePresenter::Ok(TUserInterface& ui) {
  if (std::none_of(Items.begin(), Items.end(), [](const TPrintColumnItem& i) { return i.Checked; })) {
    ui.Message(kMsgSelectColumns);
    return false;
  }
  TVORKGridData& grid = FTable->Grid;
  // All flags are cleared first, so columns of empty data sets, which have no items, end up
  // unprinted.
  for (std::int32_t i = 0; i < grid.DataSetCount(); ++i) {
    grid.DataSet(i)->PrintX = false;
    grid.DataSet(i)->PrintY = false;
  }
  for (const TPrintColumnItem& item : Items)
    if (TVORKGridDataSet* set = grid.DataSet(item.DataSet)) (item.IsX ? set->PrintX : set->PrintY) = item.Checked;
  return true;
}

} // namespace vork
