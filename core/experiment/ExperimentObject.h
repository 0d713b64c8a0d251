#pragma once
// The base of everything in the experiment view: blocks, commands and the blank line.

#include "base/Object.h"
#include "tree/TreeNode.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vork {

// What ExperimentType() answers; aiBLOCK doubles as the tree level of blocks.
enum TExperimentItem { aiBLANK = -1, aiBLOCK = 0, aiSCRIPT = 1 };

using TColor = std::uint32_t; // 0xRRGGBB
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clBlue = 0x0000FF;
inline constexpr TColor clRed = 0xFF0000;

// How a node wants to be drawn when it draws itself (DrawNode answers true).
struct TNodeDrawInfo {
  std::string Text;
  TColor Color = clBlack;
  bool UseColor = false;
  bool Italic = false;
  bool Frame = false;   // the current block's frame
  int ImageIndex = -1;
};

class TExperimentObject : public TObject {
public:
  explicit TExperimentObject(TTreeNode* node) : AExpNode(node) {}

  TTreeNode* AExpNode;             // the node in the experiment view
  TTreeNode* DebugNode = nullptr;  // the node in the debugger, while it shows this object

  virtual int Edit() = 0;
  // Fills info and returns true when the object draws its node itself.
  virtual bool DrawNode(TNodeDrawInfo& info) = 0;
  virtual TExperimentItem ExperimentType() const = 0;

  // Destroys the object together with its node (and whatever hangs below the node).
  void Destroy() { AExpNode->Delete(); }
};

// Creates an object of class Obj on node; the node owns it.
template <class Obj, class... Args>
Obj* CreateOnNode(TTreeNode* node, Args&&... args) {
  auto object = std::make_unique<Obj>(node, std::forward<Args>(args)...);
  Obj* raw = object.get();
  node->SetData(std::move(object));
  return raw;
}

} // namespace vork
