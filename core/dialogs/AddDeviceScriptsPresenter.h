#pragma once
// The device command editor ("Edit Device Scripts") without its widgets: the stored commands
// of one device, each a text to send and optionally how to read the answer. Edits and
// deletions act on the commands at once; OK puts the listed commands into the device in list
// order; Cancel destroys only the commands added while the editor was open.

#include <memory>
#include <string>
#include <vector>

namespace vork {

class TCoreDevice;
class TDeviceScript;
class TExperimentHost;

class TAddDeviceScriptsPresenter {
public:
  explicit TAddDeviceScriptsPresenter(TExperimentHost& host);
  ~TAddDeviceScriptsPresenter();

  std::string Caption() const { return "Edit Device Scripts"; }
  // Refused while an experiment runs ("Cannot edit these when the experiment is running").
  bool Open(TCoreDevice& device);

  // The command list: display texts in order.
  std::vector<std::string> CommandList() const;
  int Count() const { return static_cast<int>(FList.size()); }

  // Fields.
  std::string Command;
  bool IsResponse = false;
  bool SendEndChars = true;
  bool Binary = false;
  int InterpretAs = 0; // String, Integer, Float
  bool VariableCount = false;
  std::string Size = "1";
  std::string BytesPerPoint = "100";
  bool StoreByteCount = false;
  std::string Delimiter = ";";
  bool LeftToRight = true;

  void SetBinary(bool binary);
  void SetVariableCount(bool variable);
  // "Number of Points to Read" or "Size of Read Command".
  std::string SizeLabel() const { return VariableCount ? "Size of Read Command" : "Number of Points to Read"; }
  // "Add", or "UpDate" while an entry is edited.
  std::string AddCaption() const { return FEditing >= 0 ? "UpDate" : "Add"; }
  int EditingIndex() const { return FEditing; }

  // Add or UpDate: checks the fields (each failure has its message); on success the fields
  // go back to their defaults.
  bool AddClicked();
  // Loads an entry into the fields for UpDate.
  void EditEntry(int index);
  void DeleteEntry(int index);
  void OkClicked();
  void CancelClicked();

private:
  bool Check();
  void Store(TDeviceScript& command) const;
  void Defaults();

  TExperimentHost* FHost;
  TCoreDevice* FDevice = nullptr;
  std::vector<TDeviceScript*> FList;
  std::vector<std::unique_ptr<TDeviceScript>> FNew; // added while open, not in the device yet
  int FEditing = -1;
};

} // namespace vork
