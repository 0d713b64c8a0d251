#pragma once
// Writes one of the program's binary files: little-endian primitives in record order.
//
// A file is never overwritten in place: the bytes go to a temporary file beside it, and
// Commit() replaces the old file only when everything has been written and flushed. A writer
// destroyed without Commit() (an error part-way) removes its temporary file and leaves the
// previous good file untouched.

#include "stream/ComponentProps.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vork {

class TScript;
class TVariable;

class TWriteFile {
public:
  TWriteFile(std::string fileName, bool blockMode = false);
  TWriteFile(const TWriteFile&) = delete;
  TWriteFile& operator=(const TWriteFile&) = delete;
  ~TWriteFile();

  void WriteString(const std::string& text);
  void WriteInt32(std::int32_t value);
  void WriteFloat32(float value);
  void WriteByte(std::uint8_t value);
  // An icon is Int32 n then n bytes of PNG (n = 0: no icon).
  void WriteIcon(const std::vector<std::uint8_t>& png);
  // A component is Int32 n then n bytes of UTF-8 JSON with its display properties.
  void WriteComponent(const TComponentProps& component);

  // 100 + the object's position in the object table, numbering objects in the order of the
  // first request.
  std::int32_t ObjectId(const void* object);
  // Room for about count objects, so that the table of a large experiment is made once
  // rather than rehashed again and again as it grows.
  void ReserveObjectIds(std::size_t count) { FObjectIds.reserve(count); }

  std::vector<TScript*>& BlockScriptList() { return FBlockScripts; }
  // Only a block-mode writer has this list; otherwise null.
  const std::vector<TVariable*>* BlockVariableList() const { return FBlockMode ? &FBlockVariables : nullptr; }
  // A block-mode writer lists each variable reference it wrote once, in writing order.
  void NoteBlockVariable(TVariable* reference) {
    if (FBlockMode && FBlockVariableSeen.insert(reference).second) FBlockVariables.push_back(reference);
  }

  const std::string& FileName() const { return FFileName; }
  // Flushes, syncs and puts the file in place. Throws EWriteError on failure.
  void Commit();

private:
  void Put(const void* bytes, std::size_t count);
  void Open();

  std::string FFileName;
  std::string FTempName;
  std::FILE* FFile = nullptr;
  bool FBlockMode;
  std::unordered_map<const void*, std::int32_t> FObjectIds;
  std::vector<TScript*> FBlockScripts;
  std::vector<TVariable*> FBlockVariables;
  std::unordered_set<const TVariable*> FBlockVariableSeen;
};

} // namespace vork
