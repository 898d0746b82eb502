// The heap settings the app starts with take effect in the C library.
#include "platform/process_heap.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace korvane::platform {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = true;  // the sanitizer's, not the C library's
#else
constexpr bool kOwnAllocator = false;
#endif

TEST(ProcessHeap, AFewMegabytesComeFromTheHeapAndStayThereWhenFreed) {
  if (kOwnAllocator) GTEST_SKIP() << "the sanitizer replaces the C library's allocator";
  hold_freed_heap_between_bursts();
  // hblkhd counts bytes in separately mapped blocks and arena counts bytes of the ordinary heap.
  // With the C library's default threshold a 4 MiB request would be mapped and raise hblkhd.
  const std::size_t mapped_before = mallinfo2().hblkhd;
  constexpr std::size_t kBlock = 4u << 20;
  void* block = std::malloc(kBlock);
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, kBlock);
  EXPECT_EQ(mallinfo2().hblkhd, mapped_before) << "a 4 MiB block was mapped apart from the heap";
  // Taken while the block is still held, so it is the baseline for both later checks: equal after
  // free(), smaller after the idle release.
  const std::size_t arena_in_use = mallinfo2().arena;
  std::free(block);
  EXPECT_EQ(mallinfo2().arena, arena_in_use) << "the freed block was handed back at once";

  release_idle_heap();
  EXPECT_LT(mallinfo2().arena, arena_in_use) << "the idle release kept the freed block";
}

}  // namespace
}  // namespace korvane::platform
