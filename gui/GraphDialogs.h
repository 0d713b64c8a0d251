#pragma once
// The graph window's dialogs as thin Qt views over their presenters: Active Scrolling,
// Graph Titles, Set Graph Attributes and Plot Attributes. Each copies the presenter's
// fields into its widgets, and back before OK or Apply asks the presenter.

#include "dialogs/GraphDialogs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace vork::gui {

class TActiveScrollingForm : public QDialog {
  Q_OBJECT
public:
  TActiveScrollingForm(QWidget* parent, TActiveScrollingPresenter& presenter);
  // Runs the dialog; the presenter's Finish follows either way.
  bool Execute();

private:
  TActiveScrollingPresenter* FPresenter;
  QComboBox* FSeries;
  QLineEdit* FPoints;
  QCheckBox* FDisable;
};

class TGraphTitlesForm : public QDialog {
  Q_OBJECT
public:
  TGraphTitlesForm(QWidget* parent, TGraphTitlesPresenter& presenter);
  bool Execute();

private:
  TGraphTitlesPresenter* FPresenter;
  QPlainTextEdit* FTitle;
  QComboBox* FAlignment;
  QLineEdit* FXLabel;
  QComboBox* FXAngle;
  QLineEdit* FYLabel;
  QComboBox* FYAngle;
};

class TGraphAttributesForm : public QDialog {
  Q_OBJECT
public:
  TGraphAttributesForm(QWidget* parent, TGraphAttributesPresenter& presenter);
  bool Execute();

private:
  struct TAxisWidgets {
    QCheckBox* AutoMinimum;
    QCheckBox* AutoMaximum;
    QCheckBox* AutoIncrement;
    QCheckBox* Logarithmic;
    QLineEdit* Low;
    QLineEdit* High;
    QLineEdit* Increment;
  };
  QWidget* AxisBox(const char* name, TAxisWidgets& w, TGraphAttributesPresenter::TAxisFields& f);
  void Store(const TAxisWidgets& w, TGraphAttributesPresenter::TAxisFields& f);
  TGraphAttributesPresenter* FPresenter;
  TAxisWidgets FX{};
  TAxisWidgets FY{};
};

class TPlotAttributesForm : public QDialog {
  Q_OBJECT
public:
  TPlotAttributesForm(QWidget* parent, TPlotAttributesPresenter& presenter);
  bool Execute();

private:
  void Load();
  void Store();
  TPlotAttributesPresenter* FPresenter;
  QComboBox* FLabels;
  QLineEdit* FTitle;
  QCheckBox* FLineVisible;
  QComboBox* FPenStyle;
  QSpinBox* FLineWidth;
  QPushButton* FLineColour;
  QCheckBox* FMarkerVisible;
  QComboBox* FMarkerStyle;
  QPushButton* FMarkerFill;
  QSpinBox* FMarkerWidth;
  QSpinBox* FMarkerHeight;
  QPushButton* FDelete;
};

} // namespace vork::gui
