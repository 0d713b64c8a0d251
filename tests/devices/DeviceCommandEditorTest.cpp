// The device command editor: every check of Add with its message, defaults after a
// successful Add, UpDate and Delete acting at once, OK keeping the list order and Cancel
// destroying only what was added while it was open.

#include "DeviceTestKit.h"
#include "devices/CoreDevice.h"
#include "devices/DeviceScript.h"
#include "dialogs/AddDeviceScriptsPresenter.h"

#include <gtest/gtest.h>

#include <functional>

namespace vork {
namespace {

using test::TDeviceHost;

TEST(DeviceCommandEditorTest, EveryCheckHasItsMessage) {
  TDeviceHost host;
  TCoreDevice core;
  TAddDeviceScriptsPresenter editor(host);
  ASSERT_TRUE(editor.Open(core));
  // Each case is a label for SCOPED_TRACE, a lambda that spoils one field of an editor that is
  // otherwise ready to add, and the single message the host must record for that field.
  struct TCase {
    const char* What;
    std::function<void(TAddDeviceScriptsPresenter&)> Fill;
    const char* Message;
  };
  const std::vector<TCase> cases = {
      {"no command", [](auto& e) { e.Command = ""; }, "You must enter a command"},
      {"no size", [](auto& e) { e.IsResponse = true; e.Size = ""; }, "You must enter a number of points to read."},
      {"no array size", [](auto& e) { e.IsResponse = true; e.SetVariableCount(true); e.Size = ""; },
       "You must enter a Read Command array size."},
      {"size 0", [](auto& e) { e.IsResponse = true; e.Size = "0"; }, "The number of points must be an integer value greater than zero."},
      {"size text", [](auto& e) { e.IsResponse = true; e.Size = "x"; }, "The number of points must be an integer value greater than zero."},
      {"array size 1", [](auto& e) { e.IsResponse = true; e.SetVariableCount(true); e.Size = "1"; },
       "The Read command array size must be an integer value greater than one."},
      {"no bytes", [](auto& e) { e.IsResponse = true; e.BytesPerPoint = ""; }, "You must enter a number of bytes/point to read in"},
      {"bytes 0", [](auto& e) { e.IsResponse = true; e.BytesPerPoint = "0"; }, "The number of bytes/point must be an integer greater than zero"},
      {"binary 5", [](auto& e) { e.IsResponse = true; e.SetBinary(true); e.BytesPerPoint = "5"; },
       "The number of bytes/point for binary data cannot be greater than 4"},
      {"blank delimiter", [](auto& e) { e.IsResponse = true; e.Size = "3"; e.Delimiter = ""; },
       "The delimiter cannot be blank when reading in an ASCII array."},
      {"long delimiter", [](auto& e) { e.IsResponse = true; e.SetVariableCount(true); e.Delimiter = ",;"; },
       "The delimiter cannot more than one character long."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Clearing the recorded texts before each case keeps the comparison exact, so a stray second
    // message from any case fails the test.
    host.User.Clear();
    // The command is filled in before Fill runs, so only the "no command" case blanks it and every
    // other case fails on its own field alone.
    editor.Command = "MEAS?";
    c.Fill(editor);
    EXPECT_FALSE(editor.AddClicked());
    EXPECT_EQ(host.User.Texts(), std::vector<std::string>{c.Message});
    EXPECT_EQ(editor.Count(), 0);
    // Cancel and a fresh Open return the fields to their opening state, so settings such as binary
    // or variable count do not carry over into the next case.
    editor.CancelClicked();
    ASSERT_TRUE(editor.Open(core));
  }
  // One value never needs a delimiter; a binary array neither.
  editor.Command = "V?";
  editor.IsResponse = true;
  editor.Delimiter = "";
  EXPECT_TRUE(editor.AddClicked());
  // After a successful Add the fields go back to the defaults: delimiter ";" and bytes/point
  // "100".
  EXPECT_EQ(editor.Delimiter, ";"); // back to the defaults
  EXPECT_EQ(editor.BytesPerPoint, "100");
  editor.Command = "CURV?";
  editor.IsResponse = true;
  editor.SetBinary(true);
  // Switching to binary changes bytes/point from the default "100" to "4", which stays within the
  // binary limit of 4 checked above.
  EXPECT_EQ(editor.BytesPerPoint, "4");
  editor.SetVariableCount(true);
  // Turning on the variable count fills Size with "10" and renames its label, so an array size is
  // present before Add.
  EXPECT_EQ(editor.Size, "10");
  EXPECT_EQ(editor.SizeLabel(), "Size of Read Command");
  editor.Delimiter = "";
  EXPECT_TRUE(editor.AddClicked());
  // The editor list shows both entries in the order they were added.
  EXPECT_EQ(editor.CommandList(), (std::vector<std::string>{"Send(V?)+Read(String)", "Send(CURV?)+Read(String[variable])"}));

  // A second presenter is opened while the host reports a running experiment; Open refuses and
  // records exactly one message.
  host.ExperimentRunning = true;
  host.User.Clear();
  TAddDeviceScriptsPresenter other(host);
  EXPECT_FALSE(other.Open(core));
  EXPECT_EQ(host.User.Texts(), std::vector<std::string>{"Cannot edit these when the experiment is running"});
}

TEST(DeviceCommandEditorTest, UpdateDeleteOkAndCancel) {
  TDeviceHost host;
  TCoreDevice core;
  // The device already holds A and B before the editor opens, so the editor list starts with them
  // at indices 0 and 1.
  core.NewCommand("A");
  core.NewCommand("B");
  TAddDeviceScriptsPresenter editor(host);
  ASSERT_TRUE(editor.Open(core));
  editor.Command = "C";
  editor.SendEndChars = false;
  ASSERT_TRUE(editor.AddClicked());
  // UpDate acts on the command at once.
  editor.EditEntry(0);
  // EditEntry loads entry 0 into the fields and turns the Add button into UpDate until the next
  // Add.
  EXPECT_EQ(editor.AddCaption(), "UpDate");
  EXPECT_EQ(editor.Command, "A");
  editor.Command = "A2";
  editor.IsResponse = true;
  // InterpretAs 1 with Size "4" appears in the display text as Integer[4].
  editor.InterpretAs = 1;
  editor.Size = "4";
  editor.Delimiter = ",";
  ASSERT_TRUE(editor.AddClicked());
  EXPECT_EQ(editor.AddCaption(), "Add");
  // The change is checked on the device itself, not on the editor list, so it is in place before
  // OK or Cancel.
  EXPECT_EQ(core.CommandAt(0)->DisplayText(), "Send(A2)+Read(Integer[4])");
  // Delete acts at once too.
  editor.DeleteEntry(1);
  // A count of 1 shows that C, added in the editor, is not yet in the device; only A2 is left
  // after B is deleted.
  EXPECT_EQ(core.CommandCount(), 1);
  editor.CancelClicked(); // only C (added while open) goes
  EXPECT_EQ(core.CommandCount(), 1);
  // Cancel undoes neither the update nor the delete; A2 is still the only command.
  EXPECT_EQ(core.CommandAt(0)->Command, "A2");

  // The editor list now reads A2, Z, Y, so index 1 below is Z.
  ASSERT_TRUE(editor.Open(core));
  editor.Command = "Z";
  ASSERT_TRUE(editor.AddClicked());
  editor.Command = "Y";
  ASSERT_TRUE(editor.AddClicked());
  editor.DeleteEntry(1); // Z, never in the device
  editor.OkClicked();
  // OK appends Y after A2 and leaves out Z, which was deleted before it ever reached the device.
  ASSERT_EQ(core.CommandCount(), 2);
  EXPECT_EQ(core.CommandAt(0)->Command, "A2");
  EXPECT_EQ(core.CommandAt(1)->Command, "Y");
  // Commands that OK moves into the device have their owner list pointed at that device.
  EXPECT_EQ(core.CommandAt(1)->PownerList, &core);
  EXPECT_TRUE(host.Modified);
}

} // namespace
} // namespace vork
