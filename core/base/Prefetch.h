#pragma once
// Asking for memory before it is used. Walks over a large experiment step from object to
// object; where the next objects are known a few steps early, asking for them then lets many
// come from memory at once instead of one after the other.

#include <cstddef>

namespace vork {

// Asks for `lines` cache lines from `object` on. Always inlined: GCC takes a function that only
// prefetches for one without effect, and drops the calls.
[[gnu::always_inline]] inline void FetchLines(const void* object, std::size_t lines) {
  if (!object) return;
  const char* p = static_cast<const char*>(object);
  for (std::size_t line = 0; line < lines; ++line) __builtin_prefetch(p + 64 * line);
}

} // namespace vork
