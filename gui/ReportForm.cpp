/*
 * Builds the report dialog as a Qt view over TReportPresenter. Check boxes pass the user's choices
 * to the presenter, and Rebuild pulls the presenter's listing back into a read-only preview.
 * Print, Clipboard and Save act on that preview or hand off to the presenter. The constructor
 * creates every widget and calls FPresenter.Show() before the first Rebuild, so the preview is
 * filled before the dialog appears. AskPrinter and AskSaveName, when set, replace the real print
 * and save dialogs, so the buttons can run without a user.
 */
#include "ReportForm.h"

#include "HelpWindow.h"
#include "QtText.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vork::gui {

TReportForm::TReportForm(TExperiment& experiment, const TDeviceList* devices, TUserInterface& ui, QWidget* parent)
    : QDialog(parent), FPresenter(experiment, devices, ui) {
  setObjectName(QStringLiteral("ReportForm"));
  setWindowTitle(ToQ(FPresenter.Caption()));
  FPreview = new QTextEdit(this);
  FPreview->setObjectName(QStringLiteral("Preview"));
  FPreview->setReadOnly(true);
  FPreview->setLineWrapMode(QTextEdit::NoWrap);

  auto* choose = new QGroupBox(QStringLiteral("Choose what to report:"), this);
  auto* boxes = new QVBoxLayout(choose);
  for (int i = 0; i < rbCOUNT; ++i) {
    const auto box = static_cast<TReportBox>(i);
    // One check box is made per TReportBox value from 0 to rbCOUNT-1 and stored by that index so
    // Rebuild can find it again; its object name is the caption with spaces removed.
    FBoxes[box] = new QCheckBox(QString::fromLatin1(TReportPresenter::BoxCaption(box)), choose);
    FBoxes[box]->setObjectName(QString::fromLatin1(TReportPresenter::BoxCaption(box)).remove(QLatin1Char(' ')));
    boxes->addWidget(FBoxes[box]);
    // A click (not a programmatic change) rebuilds the report.
    connect(FBoxes[box], &QCheckBox::clicked, this, [this, box](bool checked) {
      // The presenter is told first because Rebuild rereads every box from it, so what the
      // presenter holds, not the box's own state, is what ends up shown.
      FPresenter.SetChecked(box, checked);
      Rebuild();
    });
  }
  boxes->addStretch();

  auto* print = new QPushButton(QStringLiteral("Print"), this);
  print->setObjectName(QStringLiteral("Print"));
  auto* clipboard = new QPushButton(QStringLiteral("Clipboard"), this);
  clipboard->setObjectName(QStringLiteral("Clipboard"));
  auto* save = new QPushButton(QStringLiteral("Save"), this);
  save->setObjectName(QStringLiteral("Save"));
  auto* done = new QPushButton(QStringLiteral("Done"), this);
  done->setObjectName(QStringLiteral("Done"));
  // Done is the default button, so Enter closes the dialog through accept.
  done->setDefault(true);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  help->setObjectName(QStringLiteral("Help"));
  connect(print, &QPushButton::clicked, this, [this] { PrintClick(); });
  connect(clipboard, &QPushButton::clicked, this, [this] { ClipboardClick(); });
  connect(save, &QPushButton::clicked, this, [this] { SaveClick(); });
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  BindHelp(this, help, FPresenter.HelpContext());

  auto* side = new QVBoxLayout;
  side->addWidget(choose, 1);
  for (QPushButton* b : {print, clipboard, save, done, help}) side->addWidget(b);
  auto* outer = new QHBoxLayout(this);
  outer->addWidget(FPreview, 1);
  outer->addLayout(side);
  // The size is measured in button heights so it follows the font: a 30-pixel button gives a 690
  // by 510 dialog.
  const int unit = print->sizeHint().height();
  resize(23 * unit, 17 * unit);

  // Show must come before the first Rebuild, since Rebuild reads Checked, Visible and Report from
  // the presenter.
  FPresenter.Show();
  Rebuild();
}

void TReportForm::Rebuild() {
  for (int i = 0; i < rbCOUNT; ++i) {
    const auto box = static_cast<TReportBox>(i);
    // setChecked does not emit clicked, so syncing the boxes here never loops back into the click
    // handler.
    FBoxes[box]->setChecked(FPresenter.Checked(box));
    FBoxes[box]->setVisible(FPresenter.Visible(box));
  }
  // Inserted as text with formats: comments and sent strings may hold "<", "&" or "{",
  // which must reach the page as they are.
  FPreview->clear();
  QTextCursor cursor(FPreview->document());
  bool first = true;
  for (const TListingLine& line : FPresenter.Report().Lines()) {
    QTextCharFormat format;
    format.setFontWeight(line.Bold ? QFont::Bold : QFont::Normal);
    format.setFontUnderline(line.Underline);
    // A block is started only between lines, so n lines give n paragraphs with no empty trailing
    // one, and each line's bold and underline cover only its own text.
    if (!first) cursor.insertBlock();
    first = false;
    cursor.insertText(ToQ(std::string(line.Text)), format);
  }
  // Puts the preview's cursor, and with it the scroll position, at the start of the report.
  FPreview->moveCursor(QTextCursor::Start);
}

void TReportForm::PrintClick() {
  // Nothing happens when the presenter says printing is not possible; the clipboard uses the same
  // check.
  if (!FPresenter.CanPrint()) return;
  QPrinter printer;
  printer.setDocName(ToQ(FPresenter.DocumentTitle()));
  // The hook, when set, stands in for QPrintDialog; either way a refusal returns before anything
  // is printed.
  if (AskPrinter) {
    if (!AskPrinter(printer)) return;
  } else {
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
  }
  // The preview's own document is printed, so the page carries the same text and formats as the
  // screen.
  FPreview->document()->print(&printer);
}

void TReportForm::ClipboardClick() {
  if (!FPresenter.CanPrint()) return;
  // setMimeData hands ownership of this object to the clipboard, so it is not deleted here.
  auto* data = new QMimeData;
  // Both HTML and plain text are offered: rich targets keep bold and underline, plain ones still
  // get the text.
  data->setHtml(FPreview->document()->toHtml());
  data->setText(FPreview->document()->toPlainText());
  QApplication::clipboard()->setMimeData(data);
}

void TReportForm::SaveClick() {
  const QString proposed = ToQ(FPresenter.ProposedName());
  // filterIndex stays 0, the first filter, unless a dialog sets it.
  int filterIndex = 0;
  QString path;
  if (AskSaveName) {
    path = AskSaveName(proposed, filterIndex);
  } else {
    // The default suffix follows the chosen filter, so the dialog's overwrite question is
    // asked about the name that is really written.
    const QStringList filters = {QStringLiteral("Rich Text  (*.rtf)"), QStringLiteral("Text File (*.txt)"),
                                 QStringLiteral("All Files (*)")};
    const QStringList suffixes = {QStringLiteral("rtf"), QStringLiteral("txt"), QString()};
    QFileDialog dialog(this, QStringLiteral("Save As"), proposed);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    // Starts with rtf because the first filter is the one selected when the dialog opens.
    dialog.setDefaultSuffix(suffixes[0]);
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&](const QString& f) { dialog.setDefaultSuffix(suffixes.value(static_cast<int>(filters.indexOf(f)))); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    path = dialog.selectedFiles().front();
    // The index follows the filters list: 0 rich text, 1 text, 2 all files.
    filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  }
  // An empty path, which the hook returns on cancel, saves nothing.
  if (path.isEmpty()) return;
  FPresenter.Save(PathFromQ(path), filterIndex);
}

} // namespace vork::gui
