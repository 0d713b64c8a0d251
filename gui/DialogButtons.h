#pragma once
// Pieces the small setting dialogs share: their closing button row, named check boxes and
// line edits (tests find widgets by object name), and the OK / Add hook-up to a presenter.

#include "experiment/ExperimentHost.h"

#include <QDialog>
#include <QPushButton>

class QCheckBox;
class QHBoxLayout;
class QLineEdit;

namespace vork::gui {

// OK (the default button), Add when `add` is given, Cancel and Help on the dialog's topic.
// Cancel rejects the dialog; OK and Add are the caller's to connect.
QHBoxLayout* DialogButtonRow(QDialog* dialog, QPushButton*& ok, QPushButton** add, int helpTopic);

QCheckBox* NamedCheck(QWidget* parent, const char* caption, const char* name);
QLineEdit* NamedEdit(QWidget* parent, const char* name);

// OK asks the presenter and closes the dialog once it has a result. `presenterOf` returns the
// presenter of the moment (null before the dialog is given one).
template <class PresenterOf>
void ConnectOk(QDialog* dialog, QPushButton* ok, PresenterOf presenterOf) {
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, presenterOf] {
    auto* presenter = presenterOf();
    if (!presenter) return;
    presenter->OkClicked();
    if (presenter->ModalResult() != mrNone) dialog->accept();
  });
}

// OK as above; Add asks the presenter and reloads the dialog, which stays open for the next.
template <class PresenterOf, class Reload>
void ConnectOkAndAdd(QDialog* dialog, QPushButton* ok, QPushButton* add, PresenterOf presenterOf, Reload reload) {
  ConnectOk(dialog, ok, presenterOf);
  QObject::connect(add, &QPushButton::clicked, dialog, [presenterOf, reload] {
    auto* presenter = presenterOf();
    if (!presenter) return;
    presenter->AddClicked();
    reload();
  });
}

} // namespace vork::gui
