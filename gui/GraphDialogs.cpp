/*
 * Builds four graph dialogs: active scrolling, titles, axis attributes and plot attributes. Each
 * is bound at construction to a presenter it writes into. Helpers in the anonymous namespace
 * create named widgets already holding the presenter's values. OkCancel runs a closure that copies
 * the widgets into the presenter and accepts only if the presenter returns true. Colours are
 * platform integers stored in a button property and turned into QColor only for display and
 * picking. Plot Attributes edits one plot at a time, reloading every widget when the selection
 * changes or a plot is deleted, and its Apply commits without closing.
 */
#include "GraphDialogs.h"

#include "GraphPlotter.h"
#include "HelpWindow.h"
#include "QtText.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vork::gui {

namespace {

// The dialog stays open when ok returns false, so input the presenter rejects stays on screen for
// correction.
QDialogButtonBox* OkCancel(QDialog* dialog, const std::function<bool()>& ok) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkButton"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, ok] {
    if (ok()) dialog->accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

QComboBox* Combo(QWidget* parent, const char* name, const std::vector<std::string>& items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  for (const std::string& item : items) box->addItem(ToQ(item));
  return box;
}

QComboBox* AngleCombo(QWidget* parent, const char* name, int angle) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  for (int a : TGraphTitlesPresenter::Angles()) box->addItem(QString::number(a), a);
  // findData gives -1 when the presenter's angle is not among Angles(); max turns that into 0, so
  // an unlisted angle selects the first entry.
  box->setCurrentIndex(std::max(0, box->findData(angle)));
  return box;
}

QLineEdit* Edit(QWidget* parent, const char* name, const std::string& text) {
  auto* edit = new QLineEdit(ToQ(text), parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption, bool checked) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(checked);
  return box;
}

void ShowSwatch(QPushButton* button, std::int32_t colour) {
  button->setStyleSheet(QStringLiteral("background-color: %1").arg(ColourFromPlatform(colour).name()));
  // The platform integer kept in this property is what readers take back. The style sheet only
  // displays it, so no value is recovered from the shown QColor.
  button->setProperty("platformColour", colour);
}

QPushButton* ColourButton(QDialog* parent, const char* name, std::int32_t colour) {
  auto* button = new QPushButton(QStringLiteral("Colour..."), parent);
  button->setObjectName(QString::fromLatin1(name));
  ShowSwatch(button, colour);
  QObject::connect(button, &QPushButton::clicked, parent, [button, parent] {
    // A cancelled colour dialog returns an invalid QColor, leaving both swatch and property
    // unchanged.
    const QColor chosen = QColorDialog::getColor(ColourFromPlatform(button->property("platformColour").toInt()), parent);
    if (chosen.isValid()) ShowSwatch(button, PlatformFromColour(chosen));
  });
  return button;
}

} // namespace

// --- Active Scrolling -----------------------------------------------------------------------

TActiveScrollingForm::TActiveScrollingForm(QWidget* parent, TActiveScrollingPresenter& presenter)
    : QDialog(parent), FPresenter(&presenter) {
  BindHelp(this, nullptr, FPresenter->HelpContext());
  setObjectName(QStringLiteral("ActiveScrollingForm"));
  setWindowTitle(ToQ(presenter.Caption()));
  auto* form = new QFormLayout(this);
  FSeries = Combo(this, "SeriesBox", presenter.SeriesTitles);
  FSeries->setCurrentIndex(presenter.SelectedSeries);
  form->addRow(QStringLiteral("Series To Scroll With"), FSeries);
  FPoints = Edit(this, "PointsEdit", presenter.PointsText);
  form->addRow(QStringLiteral("Number of points"), FPoints);
  FDisable = Check(this, "DisableCheck", "Disable Active Scrolling?", presenter.Disable);
  form->addRow(FDisable);
  form->addRow(OkCancel(this, [this] {
    FPresenter->SelectedSeries = FSeries->currentIndex();
    FPresenter->PointsText = FromQ(FPoints->text());
    FPresenter->Disable = FDisable->isChecked();
    // The widgets are stored first so that Ok judges the values on screen, and its answer decides
    // whether the dialog closes.
    return FPresenter->Ok();
  }));
}

bool TActiveScrollingForm::Execute() {
  const bool accepted = exec() == QDialog::Accepted;
  // Finish is told the outcome whether the dialog was accepted or not; the other forms' Execute
  // only reports it.
  FPresenter->Finish(accepted);
  return accepted;
}

// --- Graph Titles ---------------------------------------------------------------------------

TGraphTitlesForm::TGraphTitlesForm(QWidget* parent, TGraphTitlesPresenter& presenter)
    : QDialog(parent), FPresenter(&presenter) {
  BindHelp(this, nullptr, FPresenter->HelpContext());
  setObjectName(QStringLiteral("GraphTitlesForm"));
  setWindowTitle(ToQ(presenter.Caption()));
  auto* form = new QFormLayout(this);
  FTitle = new QPlainTextEdit(ToQ(presenter.TitleText), this);
  FTitle->setObjectName(QStringLiteral("TitleMemo"));
  FTitle->setFixedHeight(70);
  form->addRow(QStringLiteral("Graph Title"), FTitle);
  FAlignment = Combo(this, "AlignmentBox", TGraphTitlesPresenter::Alignments());
  FAlignment->setCurrentIndex(presenter.Alignment);
  // The empty label places the alignment box under the title field without a caption of its own.
  form->addRow(QString(), FAlignment);
  FXLabel = Edit(this, "XLabelEdit", presenter.XLabel);
  FXAngle = AngleCombo(this, "XAngleBox", presenter.XAngle);
  auto* x = new QHBoxLayout;
  x->addWidget(FXLabel);
  x->addWidget(FXAngle);
  form->addRow(QStringLiteral("X Axis Label"), x);
  FYLabel = Edit(this, "YLabelEdit", presenter.YLabel);
  FYAngle = AngleCombo(this, "YAngleBox", presenter.YAngle);
  auto* y = new QHBoxLayout;
  y->addWidget(FYLabel);
  y->addWidget(FYAngle);
  form->addRow(QStringLiteral("Y Axis Label"), y);
  form->addRow(OkCancel(this, [this] {
    FPresenter->TitleText = FromQ(FTitle->toPlainText());
    FPresenter->Alignment = FAlignment->currentIndex();
    FPresenter->XLabel = FromQ(FXLabel->text());
    // Angles are read from item data, not the index, because AngleCombo stores each angle value as
    // the item's data.
    FPresenter->XAngle = FXAngle->currentData().toInt();
    FPresenter->YLabel = FromQ(FYLabel->text());
    FPresenter->YAngle = FYAngle->currentData().toInt();
    return FPresenter->Ok();
  }));
}

bool TGraphTitlesForm::Execute() { return exec() == QDialog::Accepted; }

// --- Set Graph Attributes -----------------------------------------------------------------

QWidget* TGraphAttributesForm::AxisBox(const char* name, TAxisWidgets& w, TGraphAttributesPresenter::TAxisFields& f) {
  auto* box = new QGroupBox(QString::fromLatin1(name) + QStringLiteral(" Axis"), this);
  const QString prefix = QString::fromLatin1(name);
  auto* form = new QFormLayout(box);
  // Each widget's name is the axis prefix plus a suffix, so X and Low give XLow, keeping the two
  // axis boxes apart.
  auto named = [&prefix](QWidget* widget, const char* suffix) {
    widget->setObjectName(prefix + QString::fromLatin1(suffix));
    return widget;
  };
  // Check and Edit are given empty names, which named then replaces; each cast returns to the type
  // just created.
  w.AutoMinimum = static_cast<QCheckBox*>(named(Check(box, "", "Auto Minimum", f.AutoMinimum), "AutoMinimum"));
  w.Low = static_cast<QLineEdit*>(named(Edit(box, "", f.Low), "Low"));
  w.AutoMaximum = static_cast<QCheckBox*>(named(Check(box, "", "Auto Maximum", f.AutoMaximum), "AutoMaximum"));
  w.High = static_cast<QLineEdit*>(named(Edit(box, "", f.High), "High"));
  w.AutoIncrement = static_cast<QCheckBox*>(named(Check(box, "", "Auto Increment", f.AutoIncrement), "AutoIncrement"));
  w.Increment = static_cast<QLineEdit*>(named(Edit(box, "", f.Increment), "Increment"));
  w.Logarithmic = static_cast<QCheckBox*>(named(Check(box, "", "Log Scale?", f.Logarithmic), "Log"));
  form->addRow(w.AutoMinimum, w.Low);
  form->addRow(w.AutoMaximum, w.High);
  form->addRow(w.AutoIncrement, w.Increment);
  form->addRow(w.Logarithmic);
  // A range field shows only while its automatic choice is off.
  for (auto [check, edit] : {std::pair{w.AutoMinimum, w.Low}, std::pair{w.AutoMaximum, w.High},
                             std::pair{w.AutoIncrement, w.Increment}}) {
    // Set once from the loaded value because toggled fires only on later changes. An axis loaded
    // with Auto Minimum checked hides Low from the start.
    edit->setVisible(!check->isChecked());
    connect(check, &QCheckBox::toggled, edit, [edit](bool on) { edit->setVisible(!on); });
  }
  return box;
}

// Every field is copied whether visible or not, so a hidden range keeps the text it was loaded
// with.
void TGraphAttributesForm::Store(const TAxisWidgets& w, TGraphAttributesPresenter::TAxisFields& f) {
  f.AutoMinimum = w.AutoMinimum->isChecked();
  f.AutoMaximum = w.AutoMaximum->isChecked();
  f.AutoIncrement = w.AutoIncrement->isChecked();
  f.Logarithmic = w.Logarithmic->isChecked();
  f.Low = FromQ(w.Low->text());
  f.High = FromQ(w.High->text());
  f.Increment = FromQ(w.Increment->text());
}

TGraphAttributesForm::TGraphAttributesForm(QWidget* parent, TGraphAttributesPresenter& presenter)
    : QDialog(parent), FPresenter(&presenter) {
  BindHelp(this, nullptr, FPresenter->HelpContext());
  setObjectName(QStringLiteral("GraphAttributesForm"));
  setWindowTitle(ToQ(presenter.Caption()));
  auto* layout = new QVBoxLayout(this);
  auto* axes = new QHBoxLayout;
  axes->addWidget(AxisBox("X", FX, presenter.X));
  axes->addWidget(AxisBox("Y", FY, presenter.Y));
  layout->addLayout(axes);
  layout->addWidget(OkCancel(this, [this] {
    // Both axes are written into the presenter before Ok runs, so it sees the two together.
    Store(FX, FPresenter->X);
    Store(FY, FPresenter->Y);
    return FPresenter->Ok();
  }));
}

bool TGraphAttributesForm::Execute() { return exec() == QDialog::Accepted; }

// --- Plot Attributes ------------------------------------------------------------------------

TPlotAttributesForm::TPlotAttributesForm(QWidget* parent, TPlotAttributesPresenter& presenter)
    : QDialog(parent), FPresenter(&presenter) {
  BindHelp(this, nullptr, FPresenter->HelpContext());
  setObjectName(QStringLiteral("PlotAttributesForm"));
  setWindowTitle(ToQ(presenter.Caption()));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  FLabels = Combo(this, "PlotLabelBox", presenter.Labels);
  top->addRow(QStringLiteral("Plot Label"), FLabels);
  FTitle = Edit(this, "TitleEdit", presenter.Title);
  top->addRow(QStringLiteral("Title"), FTitle);
  layout->addLayout(top);

  auto* line = new QGroupBox(QStringLiteral("Line"), this);
  auto* lineForm = new QFormLayout(line);
  FLineVisible = Check(line, "LineVisibleCheck", "Visible", true);
  FPenStyle = Combo(line, "PenStyleBox", TPlotAttributesPresenter::PenStyles());
  FLineWidth = new QSpinBox(line);
  FLineWidth->setObjectName(QStringLiteral("LineWidthSpin"));
  // Widths run from 1 to 100. Through the handler below, any width other than 1 disables the pen
  // style box, so a width of 3 greys it out.
  FLineWidth->setRange(1, 100);
  FLineColour = ColourButton(this, "LineColourButton", 0);
  lineForm->addRow(FLineVisible);
  lineForm->addRow(QStringLiteral("Style"), FPenStyle);
  lineForm->addRow(QStringLiteral("Width"), FLineWidth);
  lineForm->addRow(QStringLiteral("Colour"), FLineColour);
  connect(FLineWidth, &QSpinBox::valueChanged, this, [this](int width) { FPenStyle->setEnabled(width == 1); });

  auto* marker = new QGroupBox(QStringLiteral("Marker"), this);
  auto* markerForm = new QFormLayout(marker);
  FMarkerVisible = Check(marker, "MarkerVisibleCheck", "Visible", false);
  FMarkerStyle = Combo(marker, "MarkerStyleBox", TPlotAttributesPresenter::MarkerStyles());
  FMarkerFill = ColourButton(this, "MarkerFillButton", 0);
  FMarkerWidth = new QSpinBox(marker);
  FMarkerWidth->setObjectName(QStringLiteral("MarkerWidthSpin"));
  FMarkerWidth->setRange(0, 1000);
  FMarkerHeight = new QSpinBox(marker);
  FMarkerHeight->setObjectName(QStringLiteral("MarkerHeightSpin"));
  FMarkerHeight->setRange(0, 1000);
  markerForm->addRow(FMarkerVisible);
  markerForm->addRow(QStringLiteral("Style"), FMarkerStyle);
  markerForm->addRow(QStringLiteral("Fill"), FMarkerFill);
  markerForm->addRow(QStringLiteral("Width"), FMarkerWidth);
  markerForm->addRow(QStringLiteral("Height"), FMarkerHeight);
  // Showing the markers gives them the line's colour.
  connect(FMarkerVisible, &QCheckBox::toggled, this, [this](bool on) {
    // The current swatches go to the presenter first because SetMarkerVisible works from them. The
    // possibly changed MarkerFill is then shown.
    FPresenter->LineColour = FLineColour->property("platformColour").toInt();
    FPresenter->MarkerFill = FMarkerFill->property("platformColour").toInt();
    FPresenter->SetMarkerVisible(on);
    ShowSwatch(FMarkerFill, FPresenter->MarkerFill);
  });
  auto* groups = new QHBoxLayout;
  groups->addWidget(line);
  groups->addWidget(marker);
  layout->addLayout(groups);

  auto* buttons = new QHBoxLayout;
  auto* apply = new QPushButton(QStringLiteral("Apply"), this);
  apply->setObjectName(QStringLiteral("ApplyButton"));
  FDelete = new QPushButton(QStringLiteral("Delete"), this);
  FDelete->setObjectName(QStringLiteral("DeleteButton"));
  buttons->addWidget(apply);
  buttons->addWidget(FDelete);
  layout->addLayout(buttons);
  layout->addWidget(OkCancel(this, [this] {
    Store();
    // OK commits through Apply as well, so a failed Apply keeps the dialog open.
    return FPresenter->Apply();
  }));
  connect(apply, &QPushButton::clicked, this, [this] {
    Store();
    // The combo entry is renamed only after a successful Apply, keeping the list in step with the
    // stored title.
    if (FPresenter->Apply()) FLabels->setItemText(FPresenter->Selected, ToQ(FPresenter->Title));
  });
  connect(FDelete, &QPushButton::clicked, this, [this] {
    // When Delete refuses, nothing in the form changes.
    if (!FPresenter->Delete()) return;
    // With no plots left there is nothing to edit, so the dialog closes as rejected.
    if (FPresenter->Labels.empty()) {
      reject();
      return;
    }
    // Signals are blocked while the combo is refilled so that clear and addItem don't call Select
    // with passing indices. Load then sets the index the presenter chose.
    const QSignalBlocker block(FLabels);
    FLabels->clear();
    for (const std::string& label : FPresenter->Labels) FLabels->addItem(ToQ(label));
    Load();
  });
  // Switching plots changes the presenter's selection and reloads every widget; edits to the
  // previous plot are not stored first.
  connect(FLabels, &QComboBox::currentIndexChanged, this, [this](int index) {
    FPresenter->Select(index);
    Load();
  });
  Load();
}

void TPlotAttributesForm::Load() {
  const TPlotAttributesPresenter& p = *FPresenter;
  // Blocked so that loading the plot's marker state does not run the colour handler and overwrite
  // the presenter's colours.
  const QSignalBlocker block(FMarkerVisible);
  FLabels->setCurrentIndex(p.Selected);
  FTitle->setText(ToQ(p.Title));
  FLineVisible->setChecked(p.LineVisible);
  FPenStyle->setCurrentIndex(p.PenStyle);
  FLineWidth->setValue(p.LineWidth);
  // Taken from the presenter because the width handler does not fire when setValue leaves the
  // width unchanged.
  FPenStyle->setEnabled(p.PenStyleEnabled());
  ShowSwatch(FLineColour, p.LineColour);
  FMarkerVisible->setChecked(p.MarkerVisible);
  FMarkerStyle->setCurrentIndex(p.MarkerStyle);
  ShowSwatch(FMarkerFill, p.MarkerFill);
  FMarkerWidth->setValue(p.MarkerWidth);
  FMarkerHeight->setValue(p.MarkerHeight);
  FDelete->setEnabled(p.DeleteEnabled());
}

void TPlotAttributesForm::Store() {
  TPlotAttributesPresenter& p = *FPresenter;
  p.Title = FromQ(FTitle->text());
  p.LineVisible = FLineVisible->isChecked();
  p.PenStyle = FPenStyle->currentIndex();
  p.LineWidth = FLineWidth->value();
  // Colours come from the button property, which the colour picker and ShowSwatch keep current.
  p.LineColour = FLineColour->property("platformColour").toInt();
  p.MarkerVisible = FMarkerVisible->isChecked();
  p.MarkerStyle = FMarkerStyle->currentIndex();
  p.MarkerFill = FMarkerFill->property("platformColour").toInt();
  p.MarkerWidth = FMarkerWidth->value();
  p.MarkerHeight = FMarkerHeight->value();
}

// Unlike Active Scrolling, nothing is reported to the presenter on close, though Apply may already
// have committed changes.
bool TPlotAttributesForm::Execute() { return exec() == QDialog::Accepted; }

} // namespace vork::gui
