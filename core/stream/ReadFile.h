#pragma once
// Reads one of the program's binary files, primitive by primitive, in the order the writer
// wrote them. The whole file is taken into memory on the first read, so that every length
// field can be checked against what is really left before anything is allocated for it.

#include "stream/ComponentProps.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vork {

class TObject;
class TScript;
class TVariable;

class TReadFile {
public:
  explicit TReadFile(std::string fileName);
  // Reads from bytes already in memory (the clipboard, tests, fuzzing).
  static TReadFile FromBytes(std::string bytes, std::string name = "<memory>");

  void ReadString(std::string& text);
  std::string ReadString();
  void ReadInt32(std::int32_t& value);
  std::int32_t ReadInt32();
  void ReadFloat32(float& value);
  float ReadFloat32();
  void ReadByte(std::uint8_t& value);
  std::uint8_t ReadByte();
  void ReadIcon(std::vector<std::uint8_t>& png);
  TComponentProps ReadComponent();

  // Stores the trimmed text and looks its number up (0 for empty or unknown texts).
  void SetVersion(const std::string& text);
  int Version = 0;
  std::string VersionText;

  std::vector<TVariable*>& VariableList() { return FVariableList; }
  // The same references by the object id they wait for, in reading order; kept with the
  // list by TVariable, so that an attribute's record finds its references without a search.
  std::unordered_map<std::int32_t, std::vector<TVariable*>>& WaitingById() { return FWaitingById; }
  std::vector<TScript*>& DeviceAttributeScriptList() { return FDeviceScripts; }

  // An attribute record whose references are bound later, all in one walk (TVariable).
  struct TDeferredAttribute {
    TObject* Attribute;
    std::int32_t Id;
    std::int32_t Count; // users the record says it has
  };
  // Null unless binding is deferred (TVariable::TDeferBinding).
  std::vector<TDeferredAttribute>* DeferredAttributes() { return FDeferring ? &FDeferred : nullptr; }

  const std::string& FileName() const { return FFileName; }
  std::size_t Position() const { return FPos; }
  std::size_t Remaining();
  bool AtEnd() { return Remaining() == 0; }

private:
  void Load();
  void Take(void* out, std::size_t count);

  std::string FFileName;
  std::optional<std::string> FBytes;
  std::size_t FPos = 0;
  std::vector<TVariable*> FVariableList;
  std::unordered_map<std::int32_t, std::vector<TVariable*>> FWaitingById;
  std::vector<TScript*> FDeviceScripts;
  bool FDeferring = false;
  std::vector<TDeferredAttribute> FDeferred;

  friend class TVariable;
};

inline constexpr const char* kStreamReadError = "Stream read error";

} // namespace vork
