#pragma once
// The copy of a command kept on the experiment's clipboard. Each command that can be copied
// has its own copy class; this is their common base.

namespace vork {

class TCopyScript {
public:
  TCopyScript() = default;
  TCopyScript(const TCopyScript&) = delete;
  TCopyScript& operator=(const TCopyScript&) = delete;
  virtual ~TCopyScript() = default;
  // An attribute or device the copy names is being deleted: the copy can no longer be pasted.
  virtual void ForgetReferences() {}
};

} // namespace vork
