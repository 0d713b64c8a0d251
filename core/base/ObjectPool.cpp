#include "base/ObjectPool.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VORK_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VORK_POOL_OFF 1
#endif
#endif

namespace vork::pool {

namespace {

std::atomic<std::size_t> GLiveChunks{0};

} // namespace

#ifdef VORK_POOL_OFF

void* Allocate(std::size_t size) { return ::operator new(size); }
// The heap takes objects back without their size (clang leaves sized deallocation off).
void Release(void* object, std::size_t) noexcept { ::operator delete(object); }
bool Pooling() noexcept { return false; }

#else

namespace {

// Small enough that the heap serves a chunk from memory it already has (a 64 KB chunk at its
// own alignment is a fresh mapping, page faults and all), large enough for a few hundred
// objects.
constexpr std::size_t kChunkSize = 16 * 1024;
// Bigger objects are rare and come from the heap.
constexpr std::size_t kLargest = 512;
constexpr std::size_t kAlign = 16;
// A chunk being filled counts this many objects on top of the real ones, so that frees of its
// objects cannot bring it to zero while more may still be placed in it.
constexpr std::int64_t kFilling = std::int64_t{1} << 40;

struct alignas(kAlign) TChunkHead {
  std::atomic<std::int64_t> Live;
};
static_assert(sizeof(TChunkHead) == kAlign);

TChunkHead* HeadOf(void* object) {
  return reinterpret_cast<TChunkHead*>(reinterpret_cast<std::uintptr_t>(object) & ~(kChunkSize - 1));
}

void FreeChunk(TChunkHead* head) noexcept {
  head->~TChunkHead();
  std::free(head);
  GLiveChunks.fetch_sub(1, std::memory_order_relaxed);
}

// The chunk this thread fills.
class TFilling {
public:
  TFilling() = default;
  TFilling(const TFilling&) = delete;
  TFilling& operator=(const TFilling&) = delete;
  ~TFilling() { Retire(); }

  void* Place(std::size_t size) {
    if (static_cast<std::size_t>(End - Next) < size) Start();
    void* object = Next;
    Next += size;
    ++Placed;
    return object;
  }

private:
  void Start() {
    Retire();
    void* memory = std::aligned_alloc(kChunkSize, kChunkSize);
    if (!memory) throw std::bad_alloc();
    GLiveChunks.fetch_add(1, std::memory_order_relaxed);
    Head = new (memory) TChunkHead{kFilling};
    Next = static_cast<char*>(memory) + sizeof(TChunkHead);
    End = static_cast<char*>(memory) + kChunkSize;
    Placed = 0;
  }
  // No more objects go into the chunk: it now counts only the objects still alive in it.
  void Retire() noexcept {
    if (!Head) return;
    if (Head->Live.fetch_sub(kFilling - Placed, std::memory_order_acq_rel) == kFilling - Placed) FreeChunk(Head);
    Head = nullptr;
    Next = End = nullptr;
  }

  TChunkHead* Head = nullptr;
  char* Next = nullptr;
  char* End = nullptr;
  std::int64_t Placed = 0;
};

thread_local TFilling GFilling;

} // namespace

void* Allocate(std::size_t size) {
  if (size > kLargest) return ::operator new(size);
  return GFilling.Place((size + kAlign - 1) & ~(kAlign - 1));
}

void Release(void* object, std::size_t size) noexcept {
  if (!object) return;
  if (size > kLargest) {
    ::operator delete(object);
    return;
  }
  TChunkHead* head = HeadOf(object);
  if (head->Live.fetch_sub(1, std::memory_order_acq_rel) == 1) FreeChunk(head);
}

bool Pooling() noexcept { return true; }

#endif

std::size_t LiveChunks() noexcept { return GLiveChunks.load(std::memory_order_relaxed); }

} // namespace vork::pool
