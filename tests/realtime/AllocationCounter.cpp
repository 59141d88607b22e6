// Replaces the C allocator's entry points for this program (glibc lets the
// main program define them) and forwards to glibc's own. Both operator new and
// JUCE's HeapBlock end up here, so every heap allocation is seen.

#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

void note()
{
    if (counting)
        ++allocations;
}
} // namespace

extern "C"
{
void* malloc (std::size_t size)
{
    note();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    note();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    note();
    return __libc_realloc (p, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    note();

    if (void* p = __libc_memalign (alignment, size))
    {
        *result = p;
        return 0;
    }

    return ENOMEM;
}

void free (void* p)
{
    __libc_free (p);
}
}

namespace quillmarsh::testing
{
AllocationCounter::AllocationCounter()
{
    allocations = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter()
{
    counting = false;
}

std::size_t AllocationCounter::count() const
{
    return allocations;
}
} // namespace quillmarsh::testing
