#pragma once

namespace korvane::platform {

// The process's heap is used in bursts: a command builds, seals or opens a
// reply of tens of kilobytes to a few megabytes and frees it, and the window
// then sits idle for minutes. By default the C library hands freed memory
// back to the system as soon as 128 KiB of it lies at the top of the heap,
// and takes it back, page by zeroed page, on the next call; and each thread
// that allocates may get a heap of its own, whose free top is never handed
// back. These two calls keep freed memory while commands run and give all of
// it back once they have stopped.

// One heap for every thread; blocks up to 32 MiB are served from it, and its
// free top is not handed back until it reaches 64 MiB. Called once, at
// start, before any thread is made.
void hold_freed_heap_between_bursts();

// Hands every whole free page of the heap back to the system. Called after a
// quiet spell.
void release_idle_heap();

}  // namespace korvane::platform
