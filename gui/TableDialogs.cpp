/*
 * Three table dialogs. The first edits the table title, its font and per-series labels through a
 * TTableLabelsPresenter. The second picks the columns to print with a checkable list mirroring
 * TPrintTablePresenter::Items. The third shows print status while it drives a print job page by
 * page from timers.
 */
#include "TableDialogs.h"

#include "HelpWindow.h"
#include "QtText.h"
#include "outputs/TablePrintJob.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vork::gui {

// --- Table Labels --------------------------------------------------------------------------

TTableLabelsForm::TTableLabelsForm(TTableLabelsPresenter& presenter, TUserInterface& ui, const QFont& font,
                                   QWidget* parent)
    : QDialog(parent), FPresenter(presenter), FUI(ui), FFont(font) {
  BindHelp(this, nullptr, presenter.HelpContext());
  setObjectName(QStringLiteral("TableLabelsForm"));
  setWindowTitle(ToQ(presenter.Caption()));
  auto* layout = new QVBoxLayout(this);
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(new QLabel(QStringLiteral("Table Title"), this));
  FTitle = new QLineEdit(ToQ(presenter.TableTitle), this);
  FTitle->setObjectName(QStringLiteral("TableTitleEdit"));
  FTitle->setFont(FFont);
  titleRow->addWidget(FTitle);
  auto* fontButton = new QPushButton(QStringLiteral("Font..."), this);
  fontButton->setObjectName(QStringLiteral("FontButton"));
  fontButton->setAutoDefault(false);
  titleRow->addWidget(fontButton);
  layout->addLayout(titleRow);

  FSeriesPanel = new QWidget(this);
  auto* panel = new QHBoxLayout(FSeriesPanel);
  panel->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("Series"), FSeriesPanel));
  FSeries = new QListWidget(FSeriesPanel);
  FSeries->setObjectName(QStringLiteral("SeriesList"));
  left->addWidget(FSeries);
  panel->addLayout(left);
  auto* fields = new QFormLayout;
  FName = new QLineEdit(FSeriesPanel);
  FName->setObjectName(QStringLiteral("SeriesNameEdit"));
  FShow = new QCheckBox(QStringLiteral("Show Series"), FSeriesPanel);
  FShow->setObjectName(QStringLiteral("ShowSeriesCheck"));
  FShowX = new QCheckBox(QStringLiteral("Show X Values"), FSeriesPanel);
  FShowX->setObjectName(QStringLiteral("ShowXCheck"));
  FShowY = new QCheckBox(QStringLiteral("Show Y Values"), FSeriesPanel);
  FShowY->setObjectName(QStringLiteral("ShowYCheck"));
  FXLabel = new QLineEdit(FSeriesPanel);
  FXLabel->setObjectName(QStringLiteral("XLabelEdit"));
  FYLabel = new QLineEdit(FSeriesPanel);
  FYLabel->setObjectName(QStringLiteral("YLabelEdit"));
  fields->addRow(QStringLiteral("Series Name"), FName);
  fields->addRow(FShow);
  fields->addRow(FShowX);
  fields->addRow(FShowY);
  fields->addRow(QStringLiteral("X Label"), FXLabel);
  fields->addRow(QStringLiteral("Y Label"), FYLabel);
  auto* apply = new QPushButton(QStringLiteral("Apply"), FSeriesPanel);
  apply->setObjectName(QStringLiteral("ApplyButton"));
  apply->setAutoDefault(false);
  fields->addRow(apply);
  panel->addLayout(fields);
  layout->addWidget(FSeriesPanel);
  // The list is filled from SeriesNames in order, so row i names series i; Apply relies on this
  // when it renames the item at Selected.
  FSeriesPanel->setVisible(presenter.SeriesPanelVisible());
  for (const std::string& name : presenter.SeriesNames) FSeries->addItem(ToQ(name));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    // The series fields are taken first, so edits not yet applied reach the presenter before Ok
    // judges them. The dialog closes only when Ok returns true.
    TakeSeries();
    FPresenter.TableTitle = FromQ(FTitle->text());
    if (FPresenter.Ok(FUI)) accept();
  });
  connect(apply, &QPushButton::clicked, this, [this] {
    TakeSeries();
    // The list item is renamed only when a series is selected; item(-1) would return no item.
    if (FPresenter.Apply(FUI) && FPresenter.Selected >= 0)
      FSeries->item(FPresenter.Selected)->setText(ToQ(FPresenter.SeriesName));
  });
  connect(fontButton, &QPushButton::clicked, this, [this] {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, FFont, this);
    // getFont reports a cancel through ok, and a cancel leaves FFont and the title's font
    // unchanged.
    if (!ok) return;
    FFont = chosen;
    FTitle->setFont(FFont);
  });
  // Choosing a row refills every field from the presenter's values for that series.
  connect(FSeries, &QListWidget::currentRowChanged, this, [this](int row) { ShowSeries(row); });
  for (QCheckBox* box : {FShow, FShowX, FShowY}) connect(box, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
  // setCurrentRow emits currentRowChanged, so ShowSeries fills the fields for the preselected
  // series. With Selected at -1 the fields stay empty.
  if (presenter.Selected >= 0) FSeries->setCurrentRow(presenter.Selected);
  UpdateEnabled();
}

void TTableLabelsForm::ShowSeries(int index) {
  // Select runs first so the presenter's current-series fields hold the chosen series before they
  // are read.
  FPresenter.Select(index);
  FName->setText(ToQ(FPresenter.SeriesName));
  FShow->setChecked(FPresenter.ShowSeries);
  FShowX->setChecked(FPresenter.ShowX);
  FShowY->setChecked(FPresenter.ShowY);
  FXLabel->setText(ToQ(FPresenter.XLabel));
  FYLabel->setText(ToQ(FPresenter.YLabel));
  UpdateEnabled();
}

void TTableLabelsForm::TakeSeries() {
  // The values are copied as typed, with no checking; Apply or Ok decide whether they are
  // accepted.
  FPresenter.SeriesName = FromQ(FName->text());
  FPresenter.ShowSeries = FShow->isChecked();
  FPresenter.ShowX = FShowX->isChecked();
  FPresenter.ShowY = FShowY->isChecked();
  FPresenter.XLabel = FromQ(FXLabel->text());
  FPresenter.YLabel = FromQ(FYLabel->text());
}

void TTableLabelsForm::UpdateEnabled() {
  // Only Show Series counts here: unchecking it hides the X/Y check boxes and both label edits,
  // which are hidden rather than disabled.
  const bool shown = FShow->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(FShowX), static_cast<QWidget*>(FShowY), static_cast<QWidget*>(FXLabel),
                     static_cast<QWidget*>(FYLabel)})
    w->setVisible(shown);
}

// --- Print Table ---------------------------------------------------------------------------

TPrintTableForm::TPrintTableForm(TPrintTablePresenter& presenter, TUserInterface& ui, QWidget* parent)
    : QDialog(parent), FPresenter(presenter) {
  setObjectName(QStringLiteral("PrintTableForm"));
  BindHelp(this, nullptr, presenter.HelpContext());
  setWindowTitle(ToQ(presenter.Caption()));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(ToQ(presenter.Prompt()), this));
  FColumns = new QListWidget(this);
  FColumns->setObjectName(QStringLiteral("ColumnList"));
  layout->addWidget(FColumns);
  auto* checks = new QHBoxLayout;
  auto* all = new QPushButton(QStringLiteral("Check All"), this);
  all->setObjectName(QStringLiteral("CheckAllButton"));
  auto* none = new QPushButton(QStringLiteral("Uncheck All"), this);
  none->setObjectName(QStringLiteral("UncheckAllButton"));
  for (QPushButton* b : {all, none}) {
    b->setAutoDefault(false);
    checks->addWidget(b);
  }
  layout->addLayout(checks);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* print = buttons->addButton(QStringLiteral("Print"), QDialogButtonBox::AcceptRole);
  print->setObjectName(QStringLiteral("PrintButton"));
  buttons->addButton(QDialogButtonBox::Cancel);
  layout->addWidget(buttons);
  // The presenter's Items are the source of truth; CheckAll changes them and Fill rebuilds the
  // list from them.
  Fill();
  connect(all, &QPushButton::clicked, this, [this] {
    FPresenter.CheckAll(true);
    Fill();
  });
  connect(none, &QPushButton::clicked, this, [this] {
    FPresenter.CheckAll(false);
    Fill();
  });
  connect(FColumns, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const int row = FColumns->row(item);
    // Rows map to Items by position because Fill adds one item per entry in order; the bounds
    // check skips rows without an entry.
    if (row >= 0 && row < static_cast<int>(FPresenter.Items.size()))
      FPresenter.Items[static_cast<std::size_t>(row)].Checked = item->checkState() == Qt::Checked;
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // ui is captured by reference, so it must outlive the dialog.
  connect(buttons, &QDialogButtonBox::accepted, this, [this, &ui] {
    if (FPresenter.Ok(ui)) accept();
  });
}

void TPrintTableForm::Fill() {
  // Blocks itemChanged during the rebuild, so setting the new items' check states does not run the
  // handler; signals resume when quiet goes out of scope.
  const QSignalBlocker quiet(FColumns);
  FColumns->clear();
  for (const TPrintColumnItem& entry : FPresenter.Items) {
    auto* item = new QListWidgetItem(ToQ(entry.Text), FColumns);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(entry.Checked ? Qt::Checked : Qt::Unchecked);
  }
}

// --- Print Status --------------------------------------------------------------------------

TPrintStatusForm::TPrintStatusForm(const std::string& title, TTablePrintJob& job, std::function<bool()> printPage,
                                   QWidget* parent)
    : QDialog(parent), FTitle(title), FJob(job) {
  setObjectName(QStringLiteral("PrintStatusForm"));
  setWindowTitle(QStringLiteral("Print Status"));
  auto* layout = new QVBoxLayout(this);
  FStatus = new QLabel(ToQ(TPrintTablePresenter::StatusText(title)), this);
  FStatus->setObjectName(QStringLiteral("PrintStatusLabel"));
  FStatus->setMinimumWidth(280);
  layout->addWidget(FStatus);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  // Cancel only asks the job to stop and does not close the dialog. The dialog closes when
  // printPage next returns false.
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { FJob.Cancel(); });
  // One page per turn of the event loop: plots, Stop and Cancel are served in between.
  FPrint = new QTimer(this);
  // With interval 0 the timer fires on every pass of the event loop. Each pass prints one page,
  // and printing stops once printPage returns false.
  FPrint->setInterval(0);
  connect(FPrint, &QTimer::timeout, this, [this, printPage] {
    if (!printPage()) {
      FPrint->stop();
      FJob.Finish();
      accept();
    }
  });
  FPoll = new QTimer(this);
  FPoll->setInterval(100);
  connect(FPoll, &QTimer::timeout, this, [this] {
    // The label keeps the initial status text until the job reports a page above zero; after that
    // it shows the page every 100 ms.
    if (FJob.Page() > 0) FStatus->setText(ToQ(TPrintTablePresenter::PageText(FTitle, FJob.Page())));
  });
  // Both timers start here, so printing begins as soon as an event loop runs, for example when the
  // dialog is executed.
  FPrint->start();
  FPoll->start();
}

} // namespace vork::gui
