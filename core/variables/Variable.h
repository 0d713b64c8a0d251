#pragma once
// The base of the reference objects through which commands use attributes (variables,
// outputs, data files). A reference registers with its attribute, so that the attribute
// always knows its users and can refuse or propagate changes of type and deletion.
//
// Loading: a reference's Read stores the attribute's object id as PendingID and puts the
// reference on the reader's VariableList; the attribute's record, read later, binds every
// waiting reference with its id (ResolveReference) and takes it off the list. Callers of
// Read therefore never add the reference to that list themselves.

#include "base/Object.h"
#include "values/ExpAttType.h"

#include <cstdint>

namespace vork {

class TExpAttribute;
class TScript;
class TWriteFile;
class TReadFile;

class TVariable : public TObject {
public:
  explicit TVariable(TScript* scriptOwner) : ScriptOwner(scriptOwner) {}

  // The referenced attribute is being destroyed: forget it without telling it.
  virtual void DetachAttribute() = 0;
  // The attribute changed its type: true when the reference dropped it and the owning
  // command must be deleted.
  virtual bool AttributeTypeChanged() = 0;
  // While loading: bind to attribute when the pending id equals id.
  virtual bool ResolveReference(TObject* attribute, std::int32_t id) = 0;
  virtual bool CanAcceptType(TExpAttType type) = 0;
  virtual void Write(TWriteFile& writer) = 0;
  virtual void Read(TReadFile& reader) = 0;
  virtual TScript* GetScriptOwner() const { return ScriptOwner; }

  // An attribute's record has been read: binds every reference waiting on the reader's
  // VariableList for id (ResolveReference) and takes it off the list; returns how many.
  static std::int32_t BindWaiting(TReadFile& reader, TObject* attribute, std::int32_t id);

  // While one lives, attribute records read from reader only say what they wait for
  // (TReadFile::DeferredAttributes); Bind then binds every waiting reference in one walk
  // over the VariableList, in reading order, and checks each record's count of users.
  // Bound one attribute at a time, the references of a large experiment are visited all
  // over its memory once per attribute; in reading order they are visited as they lie.
  // Only for records whose users nobody looks at before Bind.
  class TDeferBinding {
  public:
    explicit TDeferBinding(TReadFile& reader);
    TDeferBinding(const TDeferBinding&) = delete;
    TDeferBinding& operator=(const TDeferBinding&) = delete;
    ~TDeferBinding();
    // Throws EReadError when a record's count of users is not met or two records share an id.
    void Bind();

  private:
    TReadFile& FReader;
  };

  TScript* ScriptOwner;
  std::int32_t PendingID = -1; // object id read from a file, -1 when none

private:
  friend class TExpAttribute;
  // Where this reference stands among its attribute's users, and on a reader's VariableList
  // while it waits there (-1: nowhere), so that neither list is searched for it.
  int FUserIndex = -1;
  int FWaitingIndex = -1;

protected:
  // Moves this reference from the users of slot's attribute to those of attribute and
  // stores attribute in slot (null unbinds).
  void Rebind(TExpAttribute*& slot, TExpAttribute* attribute);
  // In a block-mode writer, lists this reference among the references the file holds, so
  // that attribute records count only those users.
  void NoteWritten(TWriteFile& writer);
  // Reads an object id as PendingID and puts the reference on the reader's VariableList.
  void ReadPendingID(TReadFile& reader);

  // The owning command's text follows a change of binding.
  void RefreshOwnerText();
};

// A reference to any attribute by object id: the common part of output and data-file
// references. The attribute must be of the class the subclass accepts (Accepts).
class TVariableAttribute : public TVariable {
public:
  using TVariable::TVariable;
  ~TVariableAttribute() override;

  void DetachAttribute() override { FAttribute = nullptr; }
  bool ResolveReference(TObject* attribute, std::int32_t id) override;
  // The record: ObjectId of the attribute.
  void Write(TWriteFile& writer) override;
  void Read(TReadFile& reader) override;

  TExpAttribute* GetAttribute() const { return FAttribute; }
  void SetAttribute(TExpAttribute* attribute);

protected:
  virtual bool Accepts(const TExpAttribute& attribute) const = 0;
  TExpAttribute* FAttribute = nullptr;
};

} // namespace vork
