#pragma once
// Saving the outputs of an experiment in their text form (what "Save As Text" writes), for
// the headless runner: one file per output in a folder.

#include <string>
#include <vector>

namespace vork {

class TOutputList;

// Writes every output's data to folder/<name>.txt, each written beside its target and put
// in place when complete. The name is the output's name in the file system's encoding, with
// "/" replaced by "_"; a name met twice gets " (2)", " (3)"... Returns the paths written.
// Throws EWriteError or EStreamError when a file cannot be written.
std::vector<std::string> SaveOutputsAsText(TOutputList& outputs, const std::string& folder);

// The file name (without extension) of every output, in list order, as SaveOutputsAsText
// names them.
std::vector<std::string> OutputFileBaseNames(TOutputList& outputs);

// Writes text to path through a file beside it that replaces path when complete.
void SaveTextFile(const std::string& path, const std::string& text);

} // namespace vork
