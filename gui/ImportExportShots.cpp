/*
 * Builds each import and export dialog on sample data, steps it to the state worth showing and
 * hands it to shot under a fixed picture name, counting the pictures that fail. The text import
 * dialog is pictured four times as it is walked through its source, delimited, data-set and
 * fixed-width pages. Each dialog lives in its own block, so it is destroyed before the next one is
 * built.
 */
#include "ImportExportShots.h"

#include "ExportMatLabForm.h"
#include "ImportForm.h"
#include "ImportMatLabForm.h"
#include "LogToFileForm.h"
#include "matlab/MatFile.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cmath>

namespace vork::gui {

namespace {

// A button that is not found is skipped without complaint, so a renamed button makes the next
// picture show an earlier state rather than count as a failure.
void Press(QWidget* dialog, const char* name) {
  if (auto* b = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name))) b->click();
}

} // namespace

int ShootImportExportDialogs(TUserInterface& ui, QWidget* parent,
                             const std::function<bool(QWidget*, const char*)>& shot) {
  int failures = 0;
  // Every picture ends with hide(), which is why the form is shown again before its next buttons
  // are pressed.
  auto take = [&](QWidget* w, const char* name) {
    if (!shot(w, name)) ++failures;
    w->hide();
  };
  // Six lines of four columns: a header line, then five rows of numbers.
  const std::vector<std::string> lines = {"Time,Volts,Time,Amps", "0.0,1.25,0.0,0.010", "0.5,1.31,0.5,0.012",
                                          "1.0,1.36,1.0,0.015",   "1.5,1.40,1.5,0.019", "2.0,1.43,2.0,0.024"};
  {
    TImportForm form(ui, parent);
    form.Start(lines);
    take(&form, "import-text-source");
    // Index 0 of the Starting Row list is "All" and index k is row k, so 2 starts at the second
    // line and skips the header.
    form.Presenter().SetStartRow(2);
    form.show();
    Press(&form, "Next");
    Press(&form, "Delimit");
    take(&form, "import-text-delimited");
    form.show();
    Press(&form, "Next");
    take(&form, "import-text-data-sets");
    form.Start({"  1.25   0.010  20.1", "  1.31   0.012  20.3", "  1.36   0.015  20.2"});
    form.show();
    if (auto* fixed = form.findChild<QRadioButton*>(QStringLiteral("Fixed"))) fixed->click();
    Press(&form, "Next");
    // PlaceBreak takes a pixel offset from the text's left edge, so these set breaks after the 6th
    // and 13th characters. Pcharwidth is only measured by the fixed-width view's Refresh, which
    // Next runs, so these calls must follow the press.
    form.Presenter().PlaceBreak(6 * form.Presenter().Pcharwidth);
    form.Presenter().PlaceBreak(13 * form.Presenter().Pcharwidth);
    take(&form, "import-text-fixed-width");
  }

  // The folder and everything in it are removed when dir goes out of scope at the end of the
  // function, after the MAT file and the log name have been used.
  QTemporaryDir dir;
  const std::string file = dir.filePath(QStringLiteral("sweep.mat")).toStdString();
  std::vector<double> sweep;
  // 100 values: even c gives the ramp 0, 0.5 … 12, and odd c gives a sine scaled by 2 or 4.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 25; ++r) sweep.push_back(c % 2 == 0 ? r * 0.5 : std::sin(r * 0.3) * (c + 1));
  WriteMatFileMatrix(file, "sweep", sweep.data(), 4, 25);
  const double one[3] = {1, 2, 3};
  WriteMatFileMatrix(file, "gain", one, 1, 3);
  {
    TImportMatLabDataForm form(ui, parent);
    // A file that does not load skips this picture without counting a failure.
    if (form.Load(file)) {
      form.Presenter().ReadAs = TImportMatLabPresenter::TReadAs::Pairs;
      Press(&form, "Add");
      take(&form, "import-matlab");
    }
  }
  {
    TExportMatLabDataForm form(ui, parent);
    std::vector<std::unique_ptr<TExportEntry>> entries;
    for (const char* name : {"Volts", "Amps", "Temperature"}) {
      std::vector<double> x, y;
      // Temperature gets 40 points and the other two get 100.
      for (int i = 0; i < (name[0] == 'T' ? 40 : 100); ++i) {
        x.push_back(i);
        y.push_back(std::cos(i * 0.1));
      }
      entries.push_back(std::make_unique<TExportEntry>(name, x, y));
    }
    form.Load(std::move(entries));
    // Indices into entries, so Volts and Amps are selected.
    form.Presenter().AddSelected({0, 1});
    form.Fill();
    take(&form, "export-matlab");
  }
  {
    TLogToFileForm form(ui, parent);
    form.Presenter().FileNameEdit = dir.filePath(QStringLiteral("temperature-log.txt")).toStdString();
    form.Presenter().TimeStamp = true;
    form.Fill();
    take(&form, "bignum-log-to-file");
  }
  return failures;
}

} // namespace vork::gui
