#pragma once
// Where the experiment's many small objects live: tree nodes, commands, variables and their
// references, expressions. An experiment of 100,000 commands holds about a million of them;
// from the general heap they end up scattered over its free lists, so that walking the
// experiment (listing, running, saving) misses the caches at every object, and destroying it
// spends most of its time in the heap's bookkeeping for neighbouring free blocks.
//
// Here they are placed one after another in 16 KB chunks, in the order they are made (a read
// makes a command's objects together), and a chunk goes back to the heap in one piece when
// the last object in it is gone. Freeing an object only counts it off its chunk. Each thread
// fills a chunk of its own; an object may be freed on any thread.
//
// Under the address and thread sanitizers every object comes from the general heap, so that
// use-after-free and races on these objects stay visible.

#include <cstddef>

namespace vork::pool {

void* Allocate(std::size_t size);
void Release(void* object, std::size_t size) noexcept;

// Whether objects are placed in chunks here (not in sanitizer builds).
bool Pooling() noexcept;
// Chunks made and not yet given back.
std::size_t LiveChunks() noexcept;

// For the buffers of containers that belong to such objects and are sized once, when the
// object is made (a compiled expression): they lie beside it and go with its chunk. A buffer
// that grows leaves its earlier sizes in the chunk until the chunk goes, so containers that
// grow over their life keep the general heap.
template <class T>
struct TAllocator {
  using value_type = T;
  TAllocator() = default;
  template <class U>
  TAllocator(const TAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { Release(p, n * sizeof(T)); }
  friend bool operator==(const TAllocator&, const TAllocator&) noexcept { return true; }
};

} // namespace vork::pool

// In a class: its objects and those of every class derived from it come from the pool. The
// class's destructor must be virtual when objects are deleted through a base pointer, so
// that the sized delete receives the size they were made with.
#define VORK_POOLED                                                                     \
  static void* operator new(std::size_t size) { return ::vork::pool::Allocate(size); } \
  static void operator delete(void* object, std::size_t size) noexcept { ::vork::pool::Release(object, size); }
