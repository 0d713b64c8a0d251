#pragma once
// Experiment attributes (outputs, variables, data files) and the lists in the attribute
// view that hold them.

#include "base/Object.h"
#include "tree/TreeNode.h"

#include <string>
#include <vector>

namespace vork {

class TExperiment;
class TVariable;
class TCopyScript;
class TListing;
class TWriteFile;
class TReadFile;
enum TExpAttType : signed char;

enum TExpAttViewKind { ATTRIBUTE = 0, LIST = 1 };
enum TAttributeType { OUTPUT = 0, DATASINGLE = 1, DATAARRAY = 2, SINGLEEXPFILE = 3, MULTIEXPFILE = 4 };

class TExpAttViewData : public TObject {
public:
  explicit TExpAttViewData(TTreeNode* node) : AExpAttNode(node) {}
  TTreeNode* AExpAttNode;
  virtual TExpAttViewKind ExpAttDataType() const = 0;
  // Destroys the object together with its node.
  void Destroy() { AExpAttNode->Delete(); }
};

class TExpAttribute : public TExpAttViewData {
public:
  TExpAttribute(TTreeNode* node, TExperiment& experiment);
  ~TExpAttribute() override;

  TExpAttViewKind ExpAttDataType() const override { return ATTRIBUTE; }
  // Adds the reference if absent; returns its index among the users.
  virtual int AddVariable(TVariable* ref);
  virtual void RemoveVariable(TVariable* ref);
  virtual int Edit() = 0;
  virtual void SetName(const std::string& text);
  virtual TAttributeType AttributeType() const = 0;

  // Asks before deleting an attribute that commands use.
  bool ConfirmDelete();
  // Would every user still work with the new type?
  bool CheckTypeChange(TExpAttType type);
  // The type has changed: users that cannot follow are dropped with their commands.
  void ApplyTypeChange();
  bool IsReferencedBy(const TVariable* ref) const;
  bool HasReferences() const { return UseCount() > 0; }
  int UseCount() const { return static_cast<int>(Pvariablelist.size()) - FHoles; }
  // The references in the order they were bound.
  const std::vector<TVariable*>& Users() const {
    Compact();
    return Pvariablelist;
  }
  void SetCopyScript(TCopyScript* copy);
  void ClearCopyScript() { Pcopyscript = nullptr; }
  // Refreshes the node text of every distinct command that uses the attribute.
  void RefreshUserTexts();

  // The attribute reference record, written by every attribute after its own fields: Int32
  // use count (a block-mode writer counts only the users in its BlockVariableList) and, when
  // above 0, the attribute's ObjectId.
  void WriteAttributeRecord(TWriteFile& writer);
  // Reads it back: the node shows AttributeName, and every reference waiting in the
  // reader's VariableList with the stored id is bound and taken off the list. A negative
  // count, or a number bound other than the count, raises EReadError "Error reading attribute".
  void ReadAttributeRecord(TReadFile& reader);

  std::string AttributeName;
  TCopyScript* Pcopyscript = nullptr;
  TExperiment& Experiment() const { return *FExperiment; }

protected:
  // Destroys the commands that use this attribute, once each; derived classes call this at
  // the start of their own destructor so that commands die while the attribute is whole.
  void DetachUsers();

private:
  // Takes the holes that removals left out of the users list.
  void Compact() const;

  // The users; a removed user leaves a hole (null) until the holes are half the list, so
  // that taking users out one by one, from anywhere, costs time in proportion to them.
  mutable std::vector<TVariable*> Pvariablelist;
  mutable int FHoles = 0;
  TExperiment* FExperiment;
  bool FUsersDetached = false;
};

class TExpAttList : public TExpAttViewData {
public:
  TExpAttList(TTreeNode* node, TExperiment& experiment) : TExpAttViewData(node), Pexpowner(&experiment) {}
  TExpAttViewKind ExpAttDataType() const override { return LIST; }

  // With ask, asks first; then destroys every attribute of the list.
  void RemoveAll(bool ask);
  // Destroys every attribute that no command uses.
  void RemoveUnused();
  int Count() const { return AExpAttNode->Count(); }
  TExpAttribute* Item(int index) const;
  // The listing lines of the list's attributes (the report's sections).
  virtual void ListAttributes(TListing& listing);

  TExperiment* Pexpowner;
};

} // namespace vork
