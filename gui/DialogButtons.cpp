/*
 * Builds the pieces the small setting dialogs share: the closing button row, plus check boxes and
 * line edits that carry an object name. Every button comes from Button, which names it after its
 * caption, so OK, Add, Cancel and Help can be found by name.
 */
#include "DialogButtons.h"

#include "HelpWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace vork::gui {

namespace {

QPushButton* Button(QDialog* dialog, const QString& caption) {
  auto* button = new QPushButton(caption, dialog);
  button->setObjectName(caption);
  return button;
}

} // namespace

QHBoxLayout* DialogButtonRow(QDialog* dialog, QPushButton*& ok, QPushButton** add, int helpTopic) {
  ok = Button(dialog, QStringLiteral("OK"));
  ok->setDefault(true);
  auto* cancel = Button(dialog, QStringLiteral("Cancel"));
  auto* help = Button(dialog, QStringLiteral("Help"));
  BindHelp(dialog, help, helpTopic);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  // Add goes between OK and Cancel and is made only when the caller passes somewhere to store it;
  // like OK, it is left unconnected.
  if (add) {
    *add = Button(dialog, QStringLiteral("Add"));
    row->addWidget(*add);
  }
  row->addWidget(cancel);
  row->addWidget(help);
  return row;
}

QCheckBox* NamedCheck(QWidget* parent, const char* caption, const char* name) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QLineEdit* NamedEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

} // namespace vork::gui
