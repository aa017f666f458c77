#pragma once

namespace tandril::FreedMemory {

// Gives the memory that the C library's allocator holds free back to the system, where the library can
// (glibc's malloc_trim). Freed blocks of a large value that were not mapped on their own, and the free
// space of the threads' arenas around them, otherwise stay the process's resident memory.
void returnToSystem();

} // namespace tandril::FreedMemory
