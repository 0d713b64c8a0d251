/*
 * Drives the main window through a scripted tour and saves a PNG of each window and dialog into a
 * folder. TakeScreenshots opens the window with a private settings file and fills an empty
 * experiment through BuildExampleExperiment. It then shows each output window, form and dialog in
 * turn, filling some fields first, and counts every picture that could not be saved. Modal dialogs
 * are captured by the modal helper, which starts a timer before opening them so that the picture
 * is taken from inside the dialog's own event loop. Later steps rely on blocks, variables, outputs
 * and devices created by earlier ones.
 */
#include "Screenshots.h"

#include "AboutBox.h"
#include "AlignForm.h"
#include "CalculateScriptForm.h"
#include "IncrementForm.h"
#include "InteractiveForm.h"
#include "ScanForDevicesForm.h"

#include "ChangeVarForm.h"
#include "AddDeviceScriptsForm.h"
#include "DataForm.h"
#include "DebugForm.h"
#include "DeviceForm.h"
#include "DevicePanel.h"
#include "DrawBlockEditor.h"
#include "EditBlockForm.h"
#include "HelpWindow.h"
#include "ImportExportShots.h"
#include "NodeView.h"
#include "PreferencesForm.h"
#include "QtText.h"
#include "TableDialogs.h"
#include "TableForm.h"
#include "CopyDataForm.h"
#include "GraphForm.h"
#include "OutputWindowMenus.h"
#include "TextOutputForm.h"
#include "TreeModel.h"
#include "VORKForm.h"
#include "devices/CoreDevice.h"
#include "devices/Device.h"
#include "devices/DeviceScript.h"
#include "devices/Holders.h"
#include "datafiles/ExperimentFileList.h"
#include "diagram/DrawParts.h"
#include "experiment/Block.h"
#include "experiment/Experiment.h"
#include "outputs/Output.h"
#include "outputs/TablePrintJob.h"
#include "scripts/BlankScript.h"
#include "scripts/CommentScript.h"
#include "scripts/DecScript.h"
#include "scripts/LabelScript.h"
#include "scripts/RepeatScript.h"
#include "scripts/WaitScript.h"
#include "variables/DataList.h"
#include "variables/DataNameList.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QPushButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>
#include <cmath>
#include <qcustomplot.h>

namespace vork::gui {

namespace {

// Adds a script of the given type to the block; the result is null when the new script is of
// another class, so every caller checks it.
template <class Cls>
Cls* Add(TBlock* block, TScriptType type) {
  return dynamic_cast<Cls*>(block->AddScript(type));
}

// Shows and raises the widget, then runs the event loop five times so layout and painting settle
// before grab copies its pixels.
bool Save(QWidget* widget, const QString& folder, const QString& name) {
  widget->show();
  widget->raise();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  // The file is the name plus .png inside folder, and a saved or FAILED line goes to standard
  // output either way.
  const bool ok = widget->grab().save(QDir(folder).filePath(name + ".png"));
  QTextStream(stdout) << (ok ? "saved " : "FAILED ") << name << ".png\n";
  return ok;
}

} // namespace

void BuildExampleExperiment(TVORKForm& form) {
  TExperiment* x = form.Experiment();
  TDrawParts& parts = x->Diagram();
  TDrawBlockEditor* editor = form.BlockEditor();
  // Each diagram box is created at its position and then gets an experiment block from AddBlock.
  TDrawBlock* b0 = parts.AddBlock("Block 0", 20, 20);
  TBlock* start = x->AddBlock(b0);
  TDrawBlock* b1 = parts.AddBlock("Measure", 200, 30);
  TBlock* measure = x->AddBlock(b1);
  TDrawBlock* b2 = parts.AddBlock("Finish", 200, 190);
  TBlock* finish = x->AddBlock(b2);
  measure->SetBlockName("Measure");
  finish->SetBlockName("Finish");
  parts.Connect(b0, b1);
  TDrawLine* line = parts.Connect(b1, b2);
  line->UpdateGeometry();
  line->InsertBendPoint(0, {330, 140});

  x->SelectBlock(start->AExpNode);
  if (auto* c = Add<TCommentScript>(start, COMMENT)) c->SetCommentText("Measure the sample three times");
  if (auto* w = Add<TWaitScript>(start, WAIT)) w->SetTime(100);
  if (auto* w = Add<TWaitScript>(start, WAIT)) {
    w->SetTime(5000);
    w->SetCommentedOut(true);
  }
  x->SelectBlock(measure->AExpNode);
  TLabelScript* label = Add<TLabelScript>(measure, LABEL);
  if (label) label->SetLabelName("Again");
  if (auto* w = Add<TWaitScript>(measure, WAIT)) w->SetTime(200);
  // The Repeat is pointed at the Again label with a count of 3, and only when both scripts were
  // created.
  if (auto* r = Add<TRepeatScript>(measure, REPEAT); r && label) r->SetLabelAndCount(label, 3);
  x->SelectBlock(finish->AExpNode);
  if (auto* c = Add<TCommentScript>(finish, COMMENT)) c->SetCommentText("All done");

  auto* singles = static_cast<TDataList*>(x->DataSingleList);
  auto* arrays = static_cast<TDataList*>(x->DataArrayList);
  singles->CreateNamed(start, eatFLOAT, 1, "Voltage");
  singles->CreateNamed(measure, eatINTEGER, 1, "Count");
  arrays->CreateNamed(measure, eatFLOAT, 10, "Readings");
  x->SelectBlock(measure->AExpNode);
  // Runs once all blocks, scripts and variables exist: the boxes are rendered, the form is told of
  // the change, and then the editor redraws.
  for (TDrawBlock* box : {b0, b1, b2}) box->Render();
  form.ExperimentChanged(true);
  editor->Draw();
}

int TakeScreenshots(const QString& folder, const QString& file) {
  QDir().mkpath(folder);
  // The settings file lives in a temporary directory that is deleted when TakeScreenshots returns.
  QTemporaryDir settings;
  TVORKFormOptions options;
  options.SettingsFile = settings.filePath("settings.ini");
  TVORKForm form(options);
  form.Initialise(file);
  // The example is built only when the given file, or an empty name, left the experiment with no
  // blocks.
  if (!form.Experiment()->HasBlocks()) BuildExampleExperiment(form);
  form.resize(1400, 860);
  form.ExperimentView()->expandAll();
  int failures = 0;
  // Every failed save raises failures, which is the function's result.
  auto shot = [&](QWidget* w, const char* name) {
    if (!Save(w, folder, QString::fromLatin1(name))) ++failures;
  };
  shot(&form, "main-window");

  // The output windows with the values a short run would have left in them.
  TOutputList& outputs = OutputListOf(*form.Experiment());
  // The output form is cast to the expected window class; any other class skips that picture.
  if (auto* text = dynamic_cast<TTextOutputForm*>(outputs.AddOutput("Readings", eatTEXT, 1)->OutputForm())) {
    // Fourteen lines of i and 0.25·i² as std::to_string writes them; i = 3 gives "3, 2.250000".
    for (int i = 1; i <= 14; ++i) text->Lines.push_back(std::to_string(i) + ", " + std::to_string(0.25 * i * i));
    text->ShowOutput();
    shot(text->Window(), "text-output");
    text->HideOutput();
  }
  if (auto* big = dynamic_cast<TBigNumForm*>(outputs.AddOutput("Temperature", eatBIGNUM, 1)->OutputForm())) {
    big->Label = "21.537";
    big->ShowOutput();
    shot(big->Window(), "big-number-output");
    big->HideOutput();
  }

  // The about box, splash, preferences and align windows are shown without a modal loop, and each
  // is hidden or closed right after its picture.
  TAboutBox about(&form);
  shot(&about, "about");
  about.hide();
  QWidget* splash = ShowSplash();
  shot(splash, "splash");
  splash->close();
  form.Preferences()->SetFolder(TPreferencesForm::fExperiment, QDir::homePath());
  shot(form.Preferences(), "preferences");
  form.Preferences()->hide();
  TAlignForm align(&form);
  shot(&align, "align-blocks");
  align.hide();

  // Blocks().front() needs at least one block, which the example provides when the file had none.
  TBlock* block = form.Experiment()->Blocks().front();
  form.EditBlockForm()->Load(ToQ(block->BlockName), QString(), block->IsStartBlock, false);
  shot(form.EditBlockForm(), "edit-experiment-block");
  form.EditBlockForm()->hide();

  auto* singles = static_cast<TDataList*>(form.Experiment()->DataSingleList);
  // This presenter is only previewed into the data form with the field values set below, not run
  // as a dialog.
  TDataFormPresenter variable(*singles, nullptr);
  variable.VarName = "Temperature";
  variable.IniValue = "21.5";
  variable.Type = eatFLOAT;
  form.DataForm()->Preview(variable);
  shot(form.DataForm(), "variables");
  form.DataForm()->hide();
  auto* arrays = static_cast<TDataList*>(form.Experiment()->DataArrayList);
  TDataFormPresenter array(*arrays, nullptr);
  array.VarName = "Spectrum";
  array.Type = eatFLOAT;
  array.ArraySize = "100";
  form.DataForm()->Preview(array);
  shot(form.DataForm(), "variables-array");
  form.DataForm()->hide();

  std::vector<TData*> offered;
  singles->GetAllVariables(offered);
  // Every single variable is offered to the rename-or-reassign form.
  TChangeVarPresenter change(form.UI(), singles->DataNameList(), offered, true);
  form.ChangeVarForm()->Preview(change);
  shot(form.ChangeVarForm(), "rename-or-reassign");
  form.ChangeVarForm()->hide();

  // The command dialogs open modally: a timer inside their event loop takes the picture
  // and closes them again.
  // A message box in place of the dialog (the command refused to open) is no picture of it.
  auto modal = [&](const char* name, const std::function<void(QWidget*)>& fill, const std::function<void()>& open) {
    // A new timer is made for each modal call and parented to form. It checks every 20 ms for an
    // active modal dialog and deletes itself after the first one it finds.
    auto* poll = new QTimer(&form);
    poll->setInterval(20);
    // The captured references, fill among them, are used while open() is still inside the dialog's
    // modal loop.
    QObject::connect(poll, &QTimer::timeout, &form, [&, poll, name] {
      // Null until the dialog has appeared, so the timer simply keeps polling.
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      poll->stop();
      poll->deleteLater();
      // A message box counts as a failure, and its text is printed instead of a picture.
      if (qobject_cast<QMessageBox*>(dialog)) {
        QTextStream(stdout) << "FAILED " << name << ".png: " << static_cast<QMessageBox*>(dialog)->text() << "\n";
        ++failures;
      } else {
        fill(dialog);
        shot(dialog, name);
      }
      // reject ends the modal loop, so open() returns and the tour moves on.
      dialog->reject();
    });
    poll->start();
    open();
  };
  modal(
      "calculator",
      [](QWidget* dialog) {
        if (auto* edit = dialog->findChild<QLineEdit*>("CalculateEdit")) edit->setText("Count*2+sin(0.5)");
      },
      [&] { form.CommandEntry("Calculate"); });
  // none leaves a dialog exactly as it opened.
  auto none = [](QWidget*) {};
  // A Label without a loop in the last block, for the Repeat dialog to offer.
  TBlock* lastBlock = form.Experiment()->Blocks().back();
  form.Experiment()->SelectBlock(lastBlock->AExpNode);
  if (auto* label = Add<TLabelScript>(lastBlock, LABEL)) label->SetLabelName("retry");
  // Each pair is a picture name and the command name passed to CommandEntry.
  for (const auto& [name, key] : std::vector<std::pair<const char*, const char*>>{
           {"wait", "Wait"}, {"label", "Label"}, {"comment", "Comment"}, {"repeat", "Repeat"},
           {"repeat-until", "RepeatUntil"}, {"if-then", "IfThen"}})
    modal(name, none, [&form, key = std::string(key)] { form.CommandEntry(key); });
  // The debugger after a few steps, paused inside the loop.
  modal(
      "debugger",
      [](QWidget* dialog) {
        auto* debug = qobject_cast<TDebugForm*>(dialog);
        // Seven steps. After each, events are processed in 20 ms slices while the session is
        // executing or StepDown is true, so the next Step starts from a paused session.
        for (int i = 0; debug && i < 7; ++i) {
          debug->Session().Step();
          while (debug->Session().Executing() || debug->Session().StepDown()) QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
      },
      [&] { form.DebugClick(); });
  // Only the first block with a decision script is pictured; with none, that picture is skipped.
  for (TBlock* b : form.Experiment()->Blocks())
    if (b->PdecScript) {
      modal("decision", none, [b] { b->PdecScript->Edit(); });
      break;
    }
  // Increment offers the current block's variables: a block that has some.
  auto* singleList = static_cast<TDataList*>(form.Experiment()->DataSingleList);
  TBlock* withVariables = nullptr;
  for (TBlock* b : form.Experiment()->Blocks()) {
    std::vector<TData*> visible;
    singleList->GetBlockVariables(b, visible);
    if (!visible.empty()) {
      withVariables = b;
      break;
    }
  }
  // When no block has single variables, an integer Count is created on the first block so
  // Increment has one to offer.
  if (!withVariables) {
    withVariables = form.Experiment()->Blocks().front();
    singleList->CreateNamed(withVariables, eatINTEGER, 1, "Count");
  }
  form.Experiment()->SelectBlock(withVariables->AExpNode);
  modal(
      "increment",
      [](QWidget* dialog) {
        if (auto* edit = dialog->findChild<QLineEdit*>("IncEdit")) edit->setText("1");
      },
      [&] { form.CommandEntry("Increment"); });

  // Concatenate stores into a text variable of the current block.
  TBlock* current = form.Experiment()->Blocks().front();
  form.Experiment()->SelectBlock(current->AExpNode);
  // The Command string variable is created only when no variable of that name exists already.
  if (!form.Experiment()->DataSingleList->FindByName("Command"))
    static_cast<TDataList*>(form.Experiment()->DataSingleList)->CreateNamed(current, eatSTRING, 1, "Command");
  modal(
      "concatenate",
      [](QWidget* dialog) {
        if (auto* edit = dialog->findChild<QLineEdit*>("ConcatenateEdit")) edit->setText("FREQ {Count} MHZ");
      },
      [&] { form.CommandEntry("Concatenate"); });

  // The output dialogs over the current block's variables, and an output window's number
  // format.
  modal(
      "add-output",
      [](QWidget* dialog) {
        if (auto* edit = dialog->findChild<QLineEdit*>("TitleEdit")) edit->setText("Voltages");
      },
      [&] { form.AddAttributeClick(OUTPUT, "output"); });
  modal("plot", none, [&] { form.CommandEntry("Plot"); });
  // The data files and the commands that use them.
  modal("single-file", [](QWidget* d) { d->findChild<QLineEdit*>("FileName")->setText("/home/lab/sweep.csv"); },
        [&] { form.AddAttributeClick(SINGLEEXPFILE, "single file"); });
  modal("multiple-file", [](QWidget* d) { d->findChild<QLineEdit*>("BaseEdit")->setText("run"); },
        [&] { form.AddAttributeClick(MULTIEXPFILE, "multifile"); });
  // A single file and a 50-element Levels array are added before the file commands open.
  SingleFilesOf(*form.Experiment()).AddFile("/home/lab/sweep.csv", true, false, false);
  static_cast<TDataList*>(form.Experiment()->DataArrayList)->CreateNamed(current, eatFLOAT, 50, "Levels");
  modal("output-to-file", none, [&] { form.CommandEntry("OutputToFile"); });
  modal("read-from-file", [](QWidget* d) { d->findChild<QLineEdit*>("FileName")->setText("levels.txt"); },
        [&] { form.CommandEntry("ReadFile"); });
  modal("clear-output", none, [&] { form.CommandEntry("ClearOutput"); });
  // Number format is pictured only when output 0 exists and is a text window.
  if (auto* text = dynamic_cast<TTextOutputForm*>(outputs.Output(0) ? outputs.Output(0)->OutputForm() : nullptr))
    modal("number-format", none, [text] { text->Menus()->NumberFormatClick(); });

  // The device panel with two socket instruments, and the device dialog editing one.
  TDeviceList& devices = form.Devices()->List();
  // Two socket devices are made, each moved under its own socket holder and shown in the panel
  // list.
  for (auto [name, port] : {std::pair{"Bench meter", 5025}, std::pair{"Power supply", 5026}}) {
    TDevice* d = devices.NewDevice();
    d->CoreDevice().DeviceName = name;
    d->CoreDevice().SendTerm1 = d->CoreDevice().ReadTerm1 = 10;
    d->MoveToHolder(devices.Tree().SocketHolder("127.0.0.1", port));
    d->UpdateListItem();
  }
  // The panel is captured through the device view's parent widget.
  shot(form.Devices()->View()->parentWidget(), "device-panel");
  TDeviceForm& deviceForm = form.Devices()->DeviceForm();
  // The device dialog is loaded with the first device in the list and previewed, not run modally.
  deviceForm.Presenter().ShowEdit(*devices.Devices().front());
  deviceForm.Preview();
  shot(&deviceForm, "device-dialog");
  deviceForm.Presenter().Hide();
  deviceForm.hide();
  TCoreDevice& meter = devices.Devices().front()->CoreDevice();
  meter.NewCommand("*RST");
  TDeviceScript* reading = meter.NewCommand("MEAS:VOLT?");
  // MEAS:VOLT? gets a read response of type float; EditEntry(1) then opens the entry at index 1 of
  // the command list.
  reading->Response = std::make_unique<TReadResponse>();
  reading->Response->AValueType = eatFLOAT;
  TAddDeviceScriptsForm& commands = form.Devices()->CommandForm();
  commands.Presenter().Open(meter);
  commands.Presenter().EditEntry(1);
  commands.Preview();
  shot(&commands, "device-commands");
  commands.Presenter().CancelClicked();
  commands.hide();

  // The device command dialogs, over the two socket instruments and, where this machine has
  // them, a device on the first GPIB board and one on the first serial port.
  bool hasGpib = false, hasSerial = false;
  for (auto [type, name] : {std::pair{MBX_GPIB, "Scope"}, std::pair{RS232, "Balance"}}) {
    // Takes the first root of each kind; with no root or no child holder, that device is not made
    // and its flag stays false.
    THolderCommunication* root = devices.Tree().FindRoot(type, 0);
    if (!root || root->Children.empty()) continue;
    (type == MBX_GPIB ? hasGpib : hasSerial) = true;
    TDevice* d = devices.NewDevice();
    d->CoreDevice().DeviceName = name;
    d->MoveToHolder(root->Children.front().get());
    d->UpdateListItem();
  }
  modal(
      "send",
      [](QWidget* dialog) {
        if (auto* edit = dialog->findChild<QLineEdit*>("CommandEdit")) edit->setText("FREQ");
      },
      [&] { form.CommandEntry("Send"); });
  modal(
      "send-binary",
      [](QWidget* dialog) {
        if (auto* arrayBox = dialog->findChild<QComboBox*>("ArrayComboBox")) arrayBox->setCurrentIndex(0);
      },
      [&] { form.CommandEntry("SendBinary"); });
  modal("clear-device-buffer", [](QWidget*) {}, [&] { form.CommandEntry("ClearDeviceBuffer"); });
  if (hasGpib) {
    modal("send-gpib", [](QWidget*) {}, [&] { form.CommandEntry("SendGPIB"); });
    modal("serial-poll", [](QWidget*) {}, [&] { form.CommandEntry("SerialPoll"); });
  }
  // The GPIB and RS-232 dialogs are pictured only when such a device was made above.
  if (hasSerial) modal("send-rs232", [](QWidget*) {}, [&] { form.CommandEntry("SendRS232"); });
  modal(
      "send-and-read",
      [](QWidget* dialog) {
        if (auto* edit = dialog->findChild<QLineEdit*>("CommandEdit")) edit->setText("MEAS:VOLT?");
      },
      [&] { form.CommandEntry("SendAndRead"); });
  // The scan dialog opens only where a board can be scanned.
  TScanForDevicesPresenter& scan = form.Devices()->ScanForm()->Presenter();
  scan.RefreshBusList();
  // RefreshBusList runs first so Buses lists this machine's boards; with none, the scan picture is
  // skipped.
  if (!scan.Buses().empty()) modal("scan-for-devices", none, [&] { form.Devices()->ScanForDevices(); });
  // The interactive window after one exchange (nobody listens on the port: an error row).
  TInteractiveForm* interact = form.Devices()->InteractiveForm();
  form.Devices()->Interact(devices.Devices().front().get());
  interact->findChild<QLineEdit*>("SendText")->setText("*IDN?");
  interact->findChild<QPushButton*>("Send")->click();
  // Waits at most 500 turns of 10 ms, about five seconds, for the send to finish, processing
  // events on each turn.
  for (int i = 0; i < 500 && interact->Busy(); ++i) {
    QThread::msleep(10);
    QApplication::processEvents();
  }
  shot(interact, "interactive-window");
  interact->close();

  // The table window after a run of 300 rows on two channels, and its dialogs.
  if (auto* table = dynamic_cast<TTableForm*>(outputs.AddOutput("Spectrum", eatTABLE, 2)->OutputForm())) {
    for (int i = 0; i < 300; ++i) {
      table->Grid.DataSet(0)->AddPoint(static_cast<float>(i), static_cast<float>(0.5 * i));
      // Channel 1 gets a point only on even i, so it has 150 points against 300 on channel 0; i =
      // 10 gives (10, 5) and (10, 1).
      if (i % 2 == 0) table->Grid.DataSet(1)->AddPoint(static_cast<float>(i), static_cast<float>(i * i) / 100.0F);
    }
    // Fixed notation with two decimals is applied before the window is shown.
    table->Notation = ntFIXED;
    table->Decimals = 2;
    table->ApplyNumberFormat();
    table->ShowOutput();
    table->Window()->resize(460, 360);
    table->RunFinished();
    table->Repaint();
    shot(table->Window(), "table-output");
    modal("table-labels", none, [table] { table->LabelsClick(); });
    modal("print-table", none, [table] { table->PrintClick(); });
    modal(
        "copy-data",
        [](QWidget* dialog) {
          if (auto* all = dialog->findChild<QPushButton*>("AddAllButton")) all->click();
        },
        [table] { table->CopyClick(); });
    TCopyObject entry{0, 299, 9, 299, "Series1"};
    TCopyRowSelectPresenter rows(entry);
    // The row-select form is built directly over its own presenter instead of through the copy
    // dialog.
    TCopyRowSelectForm rowSelect(rows, form.UI(), &form);
    shot(&rowSelect, "copy-row-select");
    rowSelect.hide();
    TTablePrintJob job(table->Grid, table->Grid.LargestRowCount());
    std::int32_t first = 0, end = 0;
    // The job is advanced by two NextPage calls before the status form is shown.
    job.NextPage(40, first, end);
    job.NextPage(40, first, end);
    TPrintStatusForm status(table->Title, job, [] { return true; }, &form);
    // Long enough for the status to show the page being printed.
    status.show();
    QEventLoop wait;
    // This local loop runs for 150 ms and quits on the single-shot timer.
    QTimer::singleShot(150, &wait, &QEventLoop::quit);
    wait.exec();
    shot(&status, "print-status");
    status.hide();
    table->HideOutput();
  }

  // The graph window with two series after a run, and its dialogs.
  if (auto* graph = dynamic_cast<TGraphForm*>(outputs.AddOutput("Sweep", eatGRAPH, 2)->OutputForm())) {
    for (int i = 0; i <= 100; ++i) {
      // 101 points per series for i from 0 to 100: a sine of amplitude 5 with a period of about
      // 63, and a line from -2 up to 3.
      graph->AddPoint(0, i, 5 * std::sin(i / 10.0));
      graph->AddPoint(1, i, 0.05 * i - 2);
    }
    graph->Series[0].Title = "Signal";
    graph->Series[1].Title = "Drift";
    graph->Series[1].MarkerVisible = true;
    graph->Series[1].MarkerStyle = 1;
    graph->XAxis.Title = "Time (s)";
    graph->YAxis.Title = "Volts";
    graph->ShowLegend = true;
    graph->ShowOutput();
    graph->Window()->resize(640, 420);
    graph->Repaint();
    graph->Plot()->replot();
    shot(graph->Window(), "graph-output");
    modal("graph-titles", none, [graph] { graph->TitlesClick(); });
    modal("graph-attributes", none, [graph] { graph->AttributesClick(); });
    modal("plot-attributes", none, [graph] { graph->PlotAttributesClick(1); });
    modal("active-scrolling", none, [graph] { graph->ActiveScrollingClick(); });
    graph->HideOutput();
  }

  // ShootImportExportDialogs is given a saver built on Save, and the number it returns is added to
  // failures.
  failures += ShootImportExportDialogs(form.UI(), &form, [&](QWidget* w, const char* name) {
    return Save(w, folder, QString::fromLatin1(name));
  });
  // The report dialog is opened through the main window's Report action.
  modal("report", none, [&] { form.Action("Report")->trigger(); });
  // The help picture is taken only when ShowTopic returns a window.
  if (THelpWindow* help = THelpWindow::ShowTopic(&form, 56)) shot(help, "help-report");

  // FloatClick is called once before the floating start-stop picture and once after it.
  form.FloatClick();
  shot(form.FloatingStartStop(), "floating-start-stop");
  form.FloatClick();
  return failures;
}

} // namespace vork::gui
