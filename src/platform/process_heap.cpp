#include "platform/process_heap.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korvane::platform {

namespace {

#if defined(__GLIBC__)
// The largest the C library accepts; by default it raises its own threshold
// this far as it sees large blocks freed, so large replies are not mapped
// and unmapped afresh on each call.
constexpr int kHeapServedBlockLimit = 32 * 1024 * 1024;
constexpr int kFreeTopKept = 64 * 1024 * 1024;
#endif

}  // namespace

void hold_freed_heap_between_bursts() {
#if defined(__GLIBC__)
  // Only the main heap's free top can be handed back on demand.
  (void)mallopt(M_ARENA_MAX, 1);
  (void)mallopt(M_MMAP_THRESHOLD, kHeapServedBlockLimit);
  (void)mallopt(M_TRIM_THRESHOLD, kFreeTopKept);
#endif
}

void release_idle_heap() {
#if defined(__GLIBC__)
  (void)malloc_trim(0);
#endif
}

}  // namespace korvane::platform
