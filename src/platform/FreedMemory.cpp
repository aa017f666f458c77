#include "platform/FreedMemory.h"

// Any header of the C library says which library it is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tandril::FreedMemory {

void returnToSystem() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace tandril::FreedMemory
