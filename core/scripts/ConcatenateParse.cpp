/*
 * Turns a Concatenate template into pieces. SplitTemplate cuts the text into literal runs and
 * brace placeholders, Resolve looks each placeholder up among the experiment's single and array
 * variables, and MakePiece turns each entry into a text or variable piece. ParseTemplate chains
 * these and, with checking off, folds unresolved placeholders into the surrounding text.
 */
#include "scripts/ConcatenateParse.h"

#include "base/Assert.h"
#include "experiment/Experiment.h"
#include "scripts/ConcatenatePiece.h"
#include "scripts/ConcatenateScript.h"
#include "values/NumberText.h"
#include "variables/Data.h"
#include "variables/DataList.h"
#include "variables/VariableData.h"

namespace vork {

// A piece opened by '{' is a placeholder closed by '}'; any other first character starts a literal
// run that ends at the next '{'.
TParseString::TParseString(char first) : Text(1, first), Closing(first == '{' ? '}' : '{') {}

void TParseString::Resolve(TExperiment& experiment, bool showErrors) {
  // Every outcome starts from nothing found, so each early return leaves the piece unresolved.
  PdData = nullptr;
  PdDataIndex = nullptr;
  PiDataIndex = -1;
  // A placeholder the template ends inside is text: there is no name to look up.
  if (!IsVariable() || !Complete) return;
  // The braces are dropped: "{arr[i]}" gives "arr[i]", whose name is "arr" and whose index text is
  // "i".
  const std::string inner = Text.substr(1, Text.size() - 2);
  const std::size_t open = inner.find('[');
  if (open == std::string::npos) {
    PdData = experiment.DataSingleList->FindByName(inner);
    if (PdData || !showErrors) return;
    // An array named without an element is told what is missing.
    if (experiment.DataArrayList->FindByName(inner)) throw EConcatenateParseError(inner + ":You must specify an index.");
    throw EConcatenateParseError(inner + " is is not a variable.");
  }
  const std::string name(TrimBlanks(std::string_view(inner).substr(0, open)));
  auto* array = dynamic_cast<TDataArray*>(experiment.DataArrayList->FindByName(name));
  if (!array) {
    if (showErrors) throw EConcatenateParseError(name + " is is not a variable.");
    return;
  }
  PdData = array;
  // The index runs from the '[' to the last ']' (blanks around it do not count).
  std::string indexText;
  const std::size_t close = inner.rfind(']');
  if (close != std::string::npos && close > open)
    indexText = std::string(TrimBlanks(std::string_view(inner).substr(open + 1, close - open - 1)));
  if (indexText.empty()) {
    PdData = nullptr;
    if (showErrors) throw EConcatenateParseError(inner + ":You must specify an index.");
    return;
  }
  // With arr of size 5, "{arr[4]}" selects element 4 and "{arr[5]}" fails. Text that is negative
  // or not a number is tried as a variable name below.
  if (const std::optional<std::int32_t> number = TextToInt32(indexText); number && *number >= 0) {
    const std::int32_t size = array->GetSize();
    if (*number < size) {
      PiDataIndex = *number;
      return;
    }
    PdData = nullptr;
    if (showErrors)
      throw EConcatenateParseError("Index " + Int32ToText(*number) + " is outside the size of " + array->Name + "[" +
                                   Int32ToText(size) + "]");
    return;
  }
  // Only an integer single variable can serve as an index.
  auto* index = dynamic_cast<TDataSingle*>(experiment.DataSingleList->FindByName(indexText));
  if (index && index->DataType == eatINTEGER) {
    PdDataIndex = index;
    return;
  }
  // With checking off, an element nobody can select stays in the text as it was typed.
  PdData = nullptr;
  if (showErrors) throw EConcatenateParseError(indexText + " is an invalid index.");
}

std::unique_ptr<TConcatenatePiece> TParseString::MakePiece(TConcatenateScript* owner) const {
  // Literal runs and unresolved placeholders both become text pieces, braces included.
  if (!PdData) return std::make_unique<TStringPiece>(owner, Text);
  auto reference = MakeVariableReference(owner, PdData);
  // An array reference takes either the index variable or the constant element Resolve found.
  if (auto* array = dynamic_cast<TVariableDataArray*>(reference.get())) {
    if (PdDataIndex)
      array->ArrayIndex().SetIndexVariable(PdDataIndex);
    else
      array->ArrayIndex().SetIndex(PiDataIndex);
  }
  return std::make_unique<TVariablePiece>(owner, std::move(reference));
}

TParseList SplitTemplate(const std::string& text) {
  TParseList list;
  std::unique_ptr<TParseString> current;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (!current) {
      current = std::make_unique<TParseString>(c);
      ++i;
      continue;
    }
    if (c == current->Closing) {
      // The '{' is not consumed: i stays put, so the next pass starts a placeholder with it. For
      // "ab{x}c" this gives "ab", "{x}", "c".
      if (!current->IsVariable()) {
        // The '{' opens the next piece.
        list.push_back(std::move(current));
        continue;
      }
      current->Text += c;
      ++i;
      // The first '}' after an inner '{' closes only that pair, so "{a{b}c}" completes at its last
      // '}'. A second inner '{' just sets Nested again, so deeper nesting is not counted.
      if (current->Nested) {
        current->Nested = false;
      } else {
        current->Complete = true;
        list.push_back(std::move(current));
      }
      continue;
    }
    current->Text += c;
    ++i;
    if (c == '{' && current->IsVariable()) current->Nested = true;
  }
  // A placeholder the text ends inside, such as "{x", is kept with Complete false and stays text.
  if (current) list.push_back(std::move(current));
  return list;
}

void ResolveAll(TParseList& list, TExperiment& experiment, bool showErrors) {
  for (auto& piece : list) {
    if (piece->IsVariable()) piece->Resolve(experiment, showErrors);
  }
}

TParseList ParseTemplate(const std::string& text, TExperiment& experiment, bool checkVariables) {
  TParseList list = SplitTemplate(text);
  ResolveAll(list, experiment, checkVariables);
  // With checking on, Resolve throws on the first bad placeholder and no list is returned.
  if (!checkVariables) MergeUnresolved(list);
  return list;
}

void MergeUnresolved(TParseList& list) {
  TParseList merged;
  for (auto& piece : list) {
    // Only runs of unresolved pieces merge: "ab", "{nope}", "c" become the one text "ab{nope}c",
    // while a resolved placeholder starts a new run.
    if (!piece->PdData && !merged.empty() && !merged.back()->PdData) {
      merged.back()->Text += piece->Text;
      continue;
    }
    merged.push_back(std::move(piece));
  }
  list = std::move(merged);
}

} // namespace vork
