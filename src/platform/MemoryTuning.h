#pragma once

// How the C library's allocator hands memory back to the system.
//
// Qt's PDF writer takes two buffers of about 10 MB for every compressed stream
// (each page's content is one) and frees them again. With glibc's defaults the
// freed memory is given back at once, so every page of a long printout faults
// the same pages in anew. The program keeps freed memory of up to 64 MB for
// reuse and serves blocks below 32 MB from its heap; a printout of a few hundred
// pages runs about a fifth faster. Called once at start-up, before other threads
// exist. Does nothing where the C library offers no such setting.
namespace MemoryTuning {
void keepFreedMemoryForReuse();
}
