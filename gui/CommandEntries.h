#pragma once
// The command entries of the main window: one per command, reached from the command tool
// bar and the pop-up menus. The noun goes into the refusal "Cannot add <noun> while running
// an experiment.".

#include <string>
#include <vector>

namespace vork::gui {

struct TCommandEntry {
  const char* Key;   // stable name, also the object name of the tool button
  const char* Hint;  // tool bar hint ("short|long" puts long into status field 3)
  const char* Noun;
  int ScriptType;    // TScriptType, or -1 for Send and Read (two commands from one dialog)
  const char* Code;  // the letters on the tool bar icon
  bool DeviceCommand;
};

const std::vector<TCommandEntry>& CommandEntries();
const TCommandEntry* FindCommandEntry(const std::string& key);

// The menu captions and their entries, in menu order. "-" is a separator.
struct TMenuEntry {
  const char* Caption;
  const char* Key;
};
const std::vector<TMenuEntry>& InsertMenuEntries();     // after "Paste" and a separator
const std::vector<TMenuEntry>& AddScriptMenuEntries();  // experiment view "Add Script..."
const std::vector<TMenuEntry>& BlankLineMenuEntries();  // items shown on the blank line
const std::vector<TMenuEntry>& EditorAddScriptsEntries(); // block editor "Add Scripts..."
const std::vector<TMenuEntry>& DeviceCommandsEntries(); // device pop-up "Commands..."

} // namespace vork::gui
