/*
 * Holds the static tables of command types. CommandEntries ties each key string to two texts, a
 * script type, a short symbol and a flag, and several lists pair menu labels with those keys for
 * the different menus. Menus name commands by key; FindCommandEntry turns a key back into its
 * entry, whose type is what OpenCommandDialog switches on. Each table is built once, on its first
 * call, as a function-local static and returned by reference, so pointers into it stay valid for
 * the rest of the program's run.
 */
#include "CommandEntries.h"

#include "scripts/ScriptType.h"

namespace vork::gui {

const std::vector<TCommandEntry>& CommandEntries() {
  // The flag is true on eight rows: Send, Read, SendAndRead, SendGPIB, SendRS232, SendBinary,
  // SerialPoll and ClearDeviceBuffer. SendAndRead's type -1 is the kSendAndRead case of
  // OpenCommandDialog.
  static const std::vector<TCommandEntry> entries = {
      {"Label", "Add a label", "label command", LABEL, "Lb", false},
      {"Comment", "Add Comment", "comment command", COMMENT, "//", false},
      {"Wait", "Add Wait Command", "wait command", WAIT, "Wt", false},
      {"Calculate", "Calculate", "calculator command", CALCULATE, "=", false},
      {"IfThen", "If then script", "if then command", IFTHEN, "If", false},
      {"RepeatUntil", "Repeat Until", "repeat until command", REPUNTIL, "RU", false},
      {"Repeat", "Repeat Command", "repeat command", REPEAT, "Rp", false},
      {"Plot", "Plot a variable to an output", "plot command", PLOT, "Pl", false},
      {"Increment", "Increment a constant", "increment command", INCREMENT, "+1", false},
      {"Send", "Send a command to a device", "send command", SEND, "S", true},
      {"Read", "Read from a device", "read command", READ, "R", true},
      {"SendAndRead", "Send a command to and read from a device", "send and read commands", -1, "SR", true},
      {"SendGPIB", "Send GPIB commands.", "send GPIB command", SENDGPIB, "SG", true},
      {"SendRS232", "Send RS232 Clear Buffer Command", "send RS232 clear command", SENDRS232, "RS", true},
      {"SendBinary", "Send binary data to a device", "send binary command", SENDBINARY, "SB", true},
      {"SerialPoll", "Serial Poll", "serial poll command", SERIALPOLL, "SP", true},
      {"ReadFile", "Read From File", "Read From File command", READFILE, "RF", false},
      {"ClearOutput", "Clear an Output", "Clear Output command", CLEARPLOT, "CO", false},
      {"Concatenate", "Concatenate a String", "Concatenate command", CONCATENATE, "&&", false},
      {"ClearDeviceBuffer", "Clear a device's read buffer", "Clear device read buffer command", CLEARDEVICEBUFFER, "CB",
       true},
      {"OutputToFile", "Output variables to File|Output variables to File", "Output To File command", OUTPUTTOFILE, "OF",
       false},
      {"CreateNewFile", "Create A New File|Create a New File", "Create New File command", CREATENEWFILE, "NF", false},
  };
  return entries;
}

// Linear search over the 22 entries with exact, case-sensitive matching on the key: "RepeatUntil"
// matches and the label "Repeat Until" does not. An unknown key gives null.
const TCommandEntry* FindCommandEntry(const std::string& key) {
  for (const TCommandEntry& e : CommandEntries())
    if (key == e.Key) return &e;
  return nullptr;
}

// First the menu text, then the key passed to FindCommandEntry; all 22 keys of CommandEntries
// appear here.
const std::vector<TMenuEntry>& InsertMenuEntries() {
  static const std::vector<TMenuEntry> m = {
      {"Label", "Label"}, {"Comment", "Comment"}, {"Repeat", "Repeat"}, {"Wait", "Wait"},
      {"Repeat Until", "RepeatUntil"}, {"Increment", "Increment"}, {"If Then", "IfThen"},
      {"Calculate", "Calculate"}, {"Plot", "Plot"}, {"Send", "Send"}, {"Read", "Read"},
      {"Send and Read", "SendAndRead"}, {"Send GPIB", "SendGPIB"}, {"Send Binary", "SendBinary"},
      {"Serial Poll", "SerialPoll"}, {"Send RS232", "SendRS232"}, {"Read from file", "ReadFile"},
      {"Clear Plot", "ClearOutput"}, {"String Concatenate", "Concatenate"},
      {"Clear Device Read Buffer", "ClearDeviceBuffer"}, {"Output To File", "OutputToFile"},
      {"Create New File", "CreateNewFile"}};
  return m;
}

// The same keys as the Insert menu except Comment and IfThen, which this list leaves out, with the
// first label reading "Add Label".
const std::vector<TMenuEntry>& AddScriptMenuEntries() {
  static const std::vector<TMenuEntry> m = {
      {"Add Label", "Label"}, {"Repeat", "Repeat"}, {"Wait", "Wait"}, {"Repeat Until", "RepeatUntil"},
      {"Increment", "Increment"}, {"Calculate", "Calculate"}, {"Plot", "Plot"}, {"Send", "Send"},
      {"Read", "Read"}, {"Send and Read", "SendAndRead"}, {"Send GPIB", "SendGPIB"},
      {"Send Binary", "SendBinary"}, {"Serial Poll", "SerialPoll"}, {"Send RS232", "SendRS232"},
      {"Read from file", "ReadFile"}, {"Clear Output", "ClearOutput"}, {"String Concatenate", "Concatenate"},
      {"Clear Device Read Buffer", "ClearDeviceBuffer"}, {"Output To File", "OutputToFile"},
      {"Create New File", "CreateNewFile"}};
  return m;
}

// The same 22 keys as the Insert menu; the labels differ only in "Send And Read" and "Clear
// Output".
const std::vector<TMenuEntry>& BlankLineMenuEntries() {
  static const std::vector<TMenuEntry> m = {
      {"Label", "Label"}, {"Comment", "Comment"}, {"Repeat", "Repeat"}, {"Wait", "Wait"},
      {"Repeat Until", "RepeatUntil"}, {"Increment", "Increment"}, {"If Then", "IfThen"},
      {"Calculate", "Calculate"}, {"Plot", "Plot"}, {"Send", "Send"}, {"Read", "Read"},
      {"Send And Read", "SendAndRead"}, {"Send GPIB", "SendGPIB"}, {"Send Binary", "SendBinary"},
      {"Serial Poll", "SerialPoll"}, {"Send RS232", "SendRS232"}, {"Read from file", "ReadFile"},
      {"Clear Output", "ClearOutput"}, {"String Concatenate", "Concatenate"},
      {"Clear Device Read Buffer", "ClearDeviceBuffer"}, {"Output To File", "OutputToFile"},
      {"Create New File", "CreateNewFile"}};
  return m;
}

// The same 20 keys as AddScriptMenuEntries, with SendRS232 moved ahead of SendBinary and
// SerialPoll, and "Read From File" capitalised.
const std::vector<TMenuEntry>& EditorAddScriptsEntries() {
  static const std::vector<TMenuEntry> m = {
      {"Add Label", "Label"}, {"Repeat", "Repeat"}, {"Wait", "Wait"}, {"Repeat Until", "RepeatUntil"},
      {"Increment", "Increment"}, {"Calculate", "Calculate"}, {"Plot", "Plot"}, {"Send", "Send"},
      {"Read", "Read"}, {"Send and Read", "SendAndRead"}, {"Send GPIB", "SendGPIB"},
      {"Send RS232", "SendRS232"}, {"Send Binary", "SendBinary"}, {"Serial Poll", "SerialPoll"},
      {"Read From File", "ReadFile"}, {"Clear Output", "ClearOutput"}, {"String Concatenate", "Concatenate"},
      {"Clear Device Read Buffer", "ClearDeviceBuffer"}, {"Output To File", "OutputToFile"},
      {"Create New File", "CreateNewFile"}};
  return m;
}

// Exactly the eight keys whose flag is true in CommandEntries.
const std::vector<TMenuEntry>& DeviceCommandsEntries() {
  static const std::vector<TMenuEntry> m = {
      {"Send", "Send"}, {"Read", "Read"}, {"Send and Read", "SendAndRead"}, {"Send GPIB", "SendGPIB"},
      {"Serial Poll", "SerialPoll"}, {"Send RS232", "SendRS232"}, {"Send Binary", "SendBinary"},
      {"Clear Device Read Buffer", "ClearDeviceBuffer"}};
  return m;
}

} // namespace vork::gui
