#include "SendAndReadForm.h"

#include "QtText.h"
#include "ReadScriptForm.h"
#include "SendScriptForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vork::gui {

namespace {

// A dialog shown as a page: a plain widget whose own buttons are left out.
template <class Form>
Form* Page(QTabWidget* pages, const char* caption, std::initializer_list<const char*> hidden) {
  auto* form = new Form(pages);
  form->setWindowFlags(Qt::Widget);
  for (const char* name : hidden)
    if (auto* w = form->template findChild<QWidget*>(name)) w->hide();
  pages->addTab(form, caption);
  return form;
}

} // namespace

TSendAndReadForm::TSendAndReadForm(QWidget* parent) : QDialog(parent) {
  setObjectName("SendAndReadForm");
  setWindowTitle("Send and Read");
  FPages = new QTabWidget(this);
  FPages->setObjectName("Pages");
  FSend = Page<TSendScriptForm>(FPages, "Send", {"OK", "Cancel", "EndCharsBox"});
  FRead = Page<TReadScriptForm>(FPages, "Read", {"OK", "Cancel", "Help"});
  FRead->findChild<QCheckBox*>("WhitespaceDelimiter")->setText("Whitespace is a delimiter?");
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Cancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FPages);
  layout->addLayout(buttons);

  // One device for both pages: a choice on either is the other's too. Each page's own handler
  // has taken the choice into its presenter first; a signal that does not match it comes from
  // the page reloading its list, not from the user.
  auto* sendDevices = FSend->findChild<QComboBox*>("DeviceComboBox");
  auto* readDevices = FRead->findChild<QComboBox*>("DeviceBox");
  connect(sendDevices, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!FPresenter || index < 0 || index != FPresenter->Send.DeviceBox.ItemIndex) return;
    if (FPresenter->Read.DeviceBox.ItemIndex == index) return;
    FPresenter->SelectDevice(index);
    FRead->Refresh();
  });
  connect(readDevices, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!FPresenter || index < 0 || index != FPresenter->Read.DeviceBox.ItemIndex) return;
    if (FPresenter->Send.DeviceBox.ItemIndex == index) return;
    FPresenter->SelectDevice(index);
    FSend->Refresh();
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    if (!FPresenter) return;
    FRead->Store();
    FPresenter->OkClicked();
    if (FPresenter->ModalResult() != mrNone) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSendAndReadForm::Preview(TSendAndReadPresenter& presenter) {
  FPresenter = &presenter;
  setWindowTitle(ToQ(presenter.Caption()));
  FSend->Preview(presenter.Send);
  FRead->Preview(presenter.Read);
  ShowPage(presenter.Page);
  adjustSize();
}

void TSendAndReadForm::ShowModal(TSendAndReadPresenter& presenter) {
  Preview(presenter);
  FSend->FocusText();
  if (exec() != Accepted && presenter.ModalResult() == mrNone) presenter.CancelClicked();
  FPresenter = nullptr;
}

void TSendAndReadForm::ShowPage(int page) { FPages->setCurrentIndex(page); }

} // namespace vork::gui
