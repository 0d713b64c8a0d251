/*
 * Implements the Plot, Clear Output and Add Output dialogs as passive views of their presenters.
 * Each form holds its presenter pointer only from Preview or ShowModal until the modal run ends,
 * and every signal handler does nothing while that pointer is null. Widget events push one change
 * into the presenter, and Load pulls its whole state back into the widgets, so a pick that refills
 * other lists shows at once. When a dialog closes without OK, CancelClicked is called only if the
 * presenter has not already set a modal result.
 */
#include "OutputDialogs.h"

#include "DialogButtons.h"
#include "ConditionPart.h"
#include "QtText.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vork::gui {

namespace {

// Editable combos, where text can be typed, are 110 pixels wide; pick-only lists are 160.
QComboBox* Combo(QWidget* parent, const char* name, bool editable) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  combo->setEditable(editable);
  combo->setMinimumWidth(editable ? 110 : 160);
  return combo;
}

} // namespace

// --- Plot ----------------------------------------------------------------------------------

TPlotScriptForm::TPlotScriptForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PlotScriptForm"));
  FOutput = Combo(this, "OutputCombo", false);
  FChannel = Combo(this, "ChannelCombo", true);
  FMaxChannel = new QLabel(this);
  FMaxChannel->setObjectName(QStringLiteral("MaxChannelLabel"));
  FY = Combo(this, "YVariableCombo", false);
  FYIndex = Combo(this, "YArrayCombo", true);
  FNone = new QRadioButton(QStringLiteral("None"), this);
  FNone->setObjectName(QStringLiteral("NoneButton"));
  FCounter = new QRadioButton(QStringLiteral("Counter"), this);
  FCounter->setObjectName(QStringLiteral("CounterButton"));
  FVariable = new QRadioButton(QStringLiteral("Variable"), this);
  FVariable->setObjectName(QStringLiteral("VariableButton"));
  auto* xChoice = new QButtonGroup(this);
  xChoice->addButton(FNone, static_cast<int>(TPlotX::None));
  xChoice->addButton(FCounter, static_cast<int>(TPlotX::Counter));
  xChoice->addButton(FVariable, static_cast<int>(TPlotX::Variable));
  FXPanel = new QWidget(this);
  FX = Combo(FXPanel, "XVariableCombo", false);
  FXIndex = Combo(FXPanel, "XArrayCombo", true);
  auto* xRow = new QHBoxLayout(FXPanel);
  xRow->setContentsMargins(0, 0, 0, 0);
  xRow->addWidget(new QLabel(QStringLiteral("X Variable"), FXPanel));
  xRow->addWidget(FX);
  xRow->addWidget(FXIndex);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Output"), this), 0, 0);
  grid->addWidget(FOutput, 0, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Channel"), this), 1, 0);
  grid->addWidget(FChannel, 1, 1);
  grid->addWidget(FMaxChannel, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Y Variable"), this), 2, 0);
  grid->addWidget(FY, 2, 1);
  grid->addWidget(FYIndex, 2, 2);
  auto* xBox = new QGroupBox(QStringLiteral("X"), this);
  auto* xLayout = new QVBoxLayout(xBox);
  auto* choices = new QHBoxLayout;
  choices->addWidget(FNone);
  choices->addWidget(FCounter);
  choices->addWidget(FVariable);
  choices->addStretch();
  xLayout->addLayout(choices);
  xLayout->addWidget(FXPanel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(xBox);
  layout->addLayout(DialogButtonRow(this, FOk, nullptr, 6));

  // StoreTyped runs before each pick because Load refills the editable combos and would lose their
  // typed text.
  connect(FOutput, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (!FPresenter) return;
    StoreTyped();
    FPresenter->SelectOutput(index);
    Load();
  });
  connect(FY, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (!FPresenter) return;
    StoreTyped();
    FPresenter->SelectY(index);
    Load();
  });
  connect(FX, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (!FPresenter) return;
    StoreTyped();
    FPresenter->SelectXVariable(index);
    Load();
  });
  // The button ids are the TPlotX values, so the id casts straight back.
  connect(xChoice, &QButtonGroup::idClicked, this, [this](int id) {
    if (!FPresenter) return;
    StoreTyped();
    FPresenter->SelectX(static_cast<TPlotX>(id));
    Load();
  });
  // A picked item of an editable combo is a pick, typed text is typed.
  for (auto [combo, model] : {std::pair{FChannel, &TPlotPresenter::ChannelBox}, std::pair{FYIndex, &TPlotPresenter::YIndexBox},
                              std::pair{FXIndex, &TPlotPresenter::XIndexBox}}) {
    connect(combo, qOverload<int>(&QComboBox::activated), this, [this, model](int index) {
      if (FPresenter) (FPresenter->*model).Select(index);
    });
  }
  // Typed text is stored first. The dialog closes only when OkClicked set a modal result;
  // otherwise it stays open for correction.
  connect(FOk, &QPushButton::clicked, this, [this] {
    if (!FPresenter) return;
    StoreTyped();
    FPresenter->OkClicked();
    if (FPresenter->ModalResult() != mrNone) accept();
  });
}

// Hands each editable combo's current text to its presenter box.
void TPlotScriptForm::StoreTyped() {
  if (!FPresenter) return;
  StoreComboText(FChannel, FPresenter->ChannelBox);
  StoreComboText(FYIndex, FPresenter->YIndexBox);
  StoreComboText(FXIndex, FPresenter->XIndexBox);
}

// Dereferences FPresenter without a check, so callers call it only while a presenter is set.
void TPlotScriptForm::Load() {
  TPlotPresenter& p = *FPresenter;
  setWindowTitle(ToQ(p.Caption()));
  LoadCombo(FOutput, p.OutputBox);
  LoadCombo(FChannel, p.ChannelBox);
  FMaxChannel->setText(ToQ(p.MaxChannelLabel));
  LoadCombo(FY, p.YBox);
  LoadCombo(FYIndex, p.YIndexBox);
  FYIndex->setVisible(p.YIndexVisible());
  FNone->setVisible(p.NoneVisible);
  // The blockers last until Load returns, so the buttons emit no toggled signals while Load sets
  // them.
  const QSignalBlocker b1(FNone), b2(FCounter), b3(FVariable);
  FNone->setChecked(p.XChoice == TPlotX::None);
  FCounter->setChecked(p.XChoice == TPlotX::Counter);
  FVariable->setChecked(p.XChoice == TPlotX::Variable);
  LoadCombo(FX, p.XBox);
  LoadCombo(FXIndex, p.XIndexBox);
  // Visibility follows the presenter each time, so the X panel and index combos appear or vanish
  // as choices change.
  FXPanel->setVisible(p.XPanelVisible());
  FXIndex->setVisible(p.XIndexVisible());
  FOk->setEnabled(p.OkEnabled());
}

void TPlotScriptForm::Preview(TPlotPresenter& presenter) {
  FPresenter = &presenter;
  Load();
}

void TPlotScriptForm::ShowModal(TPlotPresenter& presenter) {
  FPresenter = &presenter;
  Load();
  FOutput->setFocus();
  // A close with Escape or the title bar counts as Cancel unless the presenter already decided.
  // The pointer is cleared so that later signals hit the null guards.
  if (exec() != Accepted && presenter.ModalResult() == mrNone) presenter.CancelClicked();
  FPresenter = nullptr;
}

void TPlotScriptForm::FocusOutput() { FOutput->setFocus(); }
void TPlotScriptForm::FocusChannel() { FChannel->setFocus(); }
void TPlotScriptForm::FocusX() { FX->setFocus(); }
void TPlotScriptForm::FocusY() { FY->setFocus(); }

// --- Clear Output --------------------------------------------------------------------------

TClearScriptForm::TClearScriptForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ClearScriptForm"));
  FPrompt = new QLabel(this);
  FPrompt->setWordWrap(true);
  FOutput = Combo(this, "OutputCombo", false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FPrompt);
  layout->addWidget(FOutput);
  layout->addLayout(DialogButtonRow(this, FOk, nullptr, 67));
  connect(FOutput, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    // A pick only selects in the output box; no Load is needed.
    if (FPresenter) FPresenter->OutputBox.Select(index);
  });
  ConnectOk(this, FOk, [this] { return FPresenter; });
}

void TClearScriptForm::Load() {
  setWindowTitle(ToQ(FPresenter->Caption()));
  FPrompt->setText(ToQ(FPresenter->Prompt()));
  LoadCombo(FOutput, FPresenter->OutputBox);
  FOk->setEnabled(FPresenter->OkEnabled());
}

void TClearScriptForm::Preview(TClearPlotPresenter& presenter) {
  FPresenter = &presenter;
  Load();
}

void TClearScriptForm::ShowModal(TClearPlotPresenter& presenter) {
  FPresenter = &presenter;
  Load();
  FOutput->setFocus();
  // The same rule as the Plot dialog: Cancel only when the presenter has no result yet.
  if (exec() != Accepted && presenter.ModalResult() == mrNone) presenter.CancelClicked();
  FPresenter = nullptr;
}

// --- Add Output ----------------------------------------------------------------------------

namespace {
// A button's id is its position in these arrays. The arrays map it to the attribute type and the
// caption, and the object name drops spaces, so "Big Number" becomes "BigNumberButton".
constexpr TExpAttType kKindOrder[4] = {eatTEXT, eatBIGNUM, eatTABLE, eatGRAPH};
constexpr const char* kKindCaptions[4] = {"Text", "Big Number", "Table", "Graph"};
} // namespace

TAddOutputForm::TAddOutputForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AddOutputForm"));
  FTitle = NamedEdit(this, "TitleEdit");
  auto* kindBox = new QGroupBox(QStringLiteral("Output Type"), this);
  auto* kindLayout = new QVBoxLayout(kindBox);
  auto* kinds = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    FKinds[i] = new QRadioButton(QString::fromLatin1(kKindCaptions[i]), kindBox);
    FKinds[i]->setObjectName(QString::fromLatin1(kKindCaptions[i]).remove(QLatin1Char(' ')) + QStringLiteral("Button"));
    kinds->addButton(FKinds[i], i);
    kindLayout->addWidget(FKinds[i]);
  }
  FChannels = NamedEdit(this, "ChannelsEdit");
  FChannelsLabel = new QLabel(QStringLiteral("Number of Channels"), this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Title"), this), 0, 0);
  grid->addWidget(FTitle, 0, 1);
  grid->addWidget(kindBox, 1, 0, 1, 2);
  grid->addWidget(FChannelsLabel, 2, 0);
  grid->addWidget(FChannels, 2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(DialogButtonRow(this, FOk, &FAdd, 17));

  // textEdited fires only for user edits, not for setText in Load, so loading never writes back
  // into the presenter.
  connect(FTitle, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (FPresenter) FPresenter->Title = FromQ(text);
  });
  connect(FChannels, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (FPresenter) FPresenter->Channels = FromQ(text);
  });
  connect(kinds, &QButtonGroup::idClicked, this, [this](int id) {
    if (!FPresenter) return;
    // A new kind can change whether the channel count applies, so the whole form is reloaded.
    FPresenter->SetKind(kKindOrder[id]);
    Load();
  });
  ConnectOkAndAdd(this, FOk, FAdd, [this] { return FPresenter; }, [this] { Load(); });
}

void TAddOutputForm::Load() {
  TAddOutputPresenter& p = *FPresenter;
  setWindowTitle(ToQ(p.Caption()));
  // The title is reset only when it differs, since setText would move the cursor while the user is
  // typing.
  if (FTitle->text() != ToQ(p.Title)) FTitle->setText(ToQ(p.Title));
  for (int i = 0; i < 4; ++i) {
    const QSignalBlocker block(FKinds[i]);
    // Blocked one button at a time, so that setting the checks reports no toggles.
    FKinds[i]->setChecked(kKindOrder[i] == p.Kind());
  }
  FChannels->setText(ToQ(p.Channels));
  FChannels->setEnabled(p.ChannelsEnabled());
  FChannelsLabel->setEnabled(p.ChannelsEnabled());
  FAdd->setVisible(p.AddVisible());
}

void TAddOutputForm::Preview(TAddOutputPresenter& presenter) {
  FPresenter = &presenter;
  Load();
}

void TAddOutputForm::ShowModal(TAddOutputPresenter& presenter) {
  FPresenter = &presenter;
  Load();
  FTitle->setFocus();
  // As in the other dialogs, a close without a presenter result becomes CancelClicked, and the
  // pointer is cleared after the run.
  if (exec() != Accepted && presenter.ModalResult() == mrNone) presenter.CancelClicked();
  FPresenter = nullptr;
}

void TAddOutputForm::FocusTitle() { FTitle->setFocus(); }
void TAddOutputForm::FocusChannels() { FChannels->setFocus(); }

} // namespace vork::gui
