#include "MemoryTuning.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace MemoryTuning {

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Setting the mmap threshold also stops glibc from moving both limits on its
    // own; the trim threshold must then be set with it.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

} // namespace MemoryTuning
