/*
 * Saves outputs as text files for the headless runner. Each output's name becomes a unique base
 * name, and each window's DataText is written byte for byte to folder/<name>.txt.
 */
#include "outputs/OutputSave.h"

#include "base/Cp1252.h"
#include "outputs/Output.h"
#include "outputs/OutputForm.h"
#include "stream/WriteFile.h"

#include <set>

namespace vork {

void SaveTextFile(const std::string& path, const std::string& text) {
  TWriteFile writer(path);
  // Each char is written as one raw byte, with no conversion of the text.
  for (const char c : text) writer.WriteByte(static_cast<std::uint8_t>(c));
  writer.Commit();
}

std::vector<std::string> OutputFileBaseNames(TOutputList& list) {
  std::vector<TOutput*> outputs;
  list.Outputs(outputs);
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (TOutput* output : outputs) {
    std::string base = Cp1252ToUtf8(output->AttributeName);
    for (char& c : base)
      if (c == '/' || c == '\0') c = '_';
    if (base.empty()) base = "output";
    std::string name = base;
    // A repeated name is numbered from 2: "a", "a", "a" become "a", "a (2)", "a (3)".
    for (int n = 2; !taken.insert(name).second; ++n) name = base + " (" + std::to_string(n) + ")";
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> SaveOutputsAsText(TOutputList& list, const std::string& folder) {
  std::vector<TOutput*> outputs;
  list.Outputs(outputs);
  // Names and outputs come from the same Outputs walk, so names[i] belongs to outputs[i].
  const std::vector<std::string> names = OutputFileBaseNames(list);
  std::vector<std::string> written;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    TOutputForm* form = outputs[i]->OutputForm();
    // An output without a window is skipped, but its name stays reserved.
    if (!form) continue;
    // An empty folder means the current directory.
    const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + names[i] + ".txt";
    SaveTextFile(path, form->DataText());
    written.push_back(path);
  }
  return written;
}

} // namespace vork
