#pragma once
// The two lists of variables in the attribute view: single variables and array variables.
// The variables are the children of the list's node, kept sorted by the position of their
// block among the experiment's blocks (so one block's variables are contiguous). Each list
// has its own name list: a single variable and an array may share a name.

#include "experiment/ExpAttribute.h"
#include "values/ExpAttType.h"
#include "variables/Data.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vork {

class TBlock;
class TDataNameList;
class TExperimentHost;
class TListing;
class TWriteFile;
class TReadFile;

// How a command dialog prepares the variable dialog before AddForCommand opens it.
struct TDataFormSetup {
  bool StringEnabled = true;
  bool IntegerEnabled = true;
  bool FloatEnabled = true;
  TExpAttType Type = eatSTRING;
};

class TDataList : public TExpAttList {
public:
  TDataList(TTreeNode* node, TExperiment& experiment);
  ~TDataList() override;

  // The name list, made on first need.
  TDataNameList& DataNameList();
  bool HasDataNameList() const { return FDataNameList != nullptr; }

  // The attribute view's "Add": refused while running or without a current block;
  // otherwise AddForCommand(current block, true).
  virtual void AddOne();
  // "Add Many": the same refusals; otherwise the variable dialog in add mode.
  virtual void AddMany();
  // 1 for the single list, 2 for the array list.
  virtual int GetListKind() const = 0;
  // A new variable of block from the dialog's fields (name, type, size, read-only,
  // initial value), placed among its block's variables.
  virtual TData* CreateFromDialog(TBlock* block, const TVariableFields& fields);
  // The variable dialog for a command's "new variable" button; null when cancelled.
  virtual TData* AddForCommand(TBlock* block, bool allowreadonly, const TDataFormSetup* setup = nullptr);
  // Appends the variables owned by block.
  virtual void GetBlockVariables(const TBlock* block, std::vector<TData*>& out) const;
  // Clears out and appends every variable, in list order.
  virtual void GetAllVariables(std::vector<TData*>& out) const;
  // A variable named "nothing" on node, to be filled by reading its record.
  virtual TData* CreateForLoading(TExpAttType type, TTreeNode* node, TBlock* block) = 0;
  // A new, not read-only variable named name (single list: size 1; array list: size > 1,
  // the array size), placed among its block's variables.
  virtual TData* CreateNamed(TBlock* block, TExpAttType type, std::int32_t size, const std::string& name) = 0;
  // Could variable serve a command that needs type and size?
  virtual bool IsSuitable(TExpAttType type, std::int32_t size, const TData& variable) const = 0;

  bool IsArrayList() const { return GetListKind() == 2; }
  TData* Variable(int index) const;
  // The variable of that name (any case), or null.
  TData* FindByName(const std::string& name);
  // Orders the nodes by the position of their block among the experiment's blocks.
  void SortByBlock();
  // Every variable of block shows the block's new name.
  void RefreshBlockNames(const TBlock* block);
  // Destroys the variables that belong to block (and the commands that use them).
  void DestroyBlockVariables(const TBlock* block);

  // The list's section of an experiment file (runs of variables per block).
  void WriteList(TWriteFile& writer);
  void ReadList(TReadFile& reader);
  // The list's section of a block file: the block's variables and those of other blocks
  // that the saved commands use (the writer's BlockVariableList).
  void WriteBlockVariables(TWriteFile& writer, const TBlock* block);
  // Reads a block file's section into block; a name already in use is renamed or
  // reassigned by the user (TChangeVarForm without Cancel).
  void ReadBlockVariables(TReadFile& reader, TBlock* block);

  // The report section: a header line and one line per variable.
  void ListAttributes(TListing& listing) override;

  TExperimentHost& Host() const;

protected:
  // Adds a node for a new variable under the list's node.
  TTreeNode* NewNode(const std::string& text);
  // Names, sorts and shows a variable just made.
  void Place(TData& variable, const std::string& name);
  // "a variable" or "an array".
  virtual std::string KindText() const = 0;
  virtual std::string ReportHeader() const = 0;
  virtual std::string ReportLine(TData& variable) const = 0;

private:
  void ResolveNameConflict(TData& variable, const std::string& name);
  std::unique_ptr<TDataNameList> FDataNameList;
};

class TDataSingleList : public TDataList {
public:
  using TDataList::TDataList;
  int GetListKind() const override { return 1; }
  TData* CreateForLoading(TExpAttType type, TTreeNode* node, TBlock* block) override;
  TData* CreateNamed(TBlock* block, TExpAttType type, std::int32_t size, const std::string& name) override;
  // Same type and size 1.
  bool IsSuitable(TExpAttType type, std::int32_t size, const TData& variable) const override;

protected:
  std::string KindText() const override { return "a variable"; }
  std::string ReportHeader() const override { return "Name\t\tType\tBlock\t\tCommands Using"; }
  std::string ReportLine(TData& variable) const override;
};

class TDataArrayList : public TDataList {
public:
  using TDataList::TDataList;
  int GetListKind() const override { return 2; }
  TData* CreateForLoading(TExpAttType type, TTreeNode* node, TBlock* block) override;
  TData* CreateNamed(TBlock* block, TExpAttType type, std::int32_t size, const std::string& name) override;
  // Same type, size at least 2 and an array at least that large.
  bool IsSuitable(TExpAttType type, std::int32_t size, const TData& variable) const override;

protected:
  std::string KindText() const override { return "an array"; }
  std::string ReportHeader() const override { return "Name\t\tSize\tType\tBlock\t\tCommands Using"; }
  std::string ReportLine(TData& variable) const override;
};

// The dialog through which device commands obtain a variable: the block's suitable
// variables to pick from, or a new name. Null when cancelled.
TData* SelectOrCreateVariable(TDataList& list, const std::string& caption, TBlock* block, std::int32_t size,
                              TExpAttType type);

} // namespace vork
