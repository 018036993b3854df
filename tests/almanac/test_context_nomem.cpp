// Preparing a record when memory runs out: every allocation of the
// preparation is made to fail in turn; the record must come back cleared
// with everything it had obtained released. The test replaces calloc and
// free for the whole process, so it lives in an executable of its own and
// stands aside under AddressSanitizer, which owns the allocator there.
#include "zodrel.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define ZODREL_TEST_OWN_ALLOCATOR 0
#else
#define ZODREL_TEST_OWN_ALLOCATOR 1
#endif

#if ZODREL_TEST_OWN_ALLOCATOR
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void __libc_free(void *);

namespace {
bool armed = false;
int callsUntilFailure = 0;  // the call with this number (from 1) fails
int calls = 0;
void *live[64];
int liveCount = 0;
}  // namespace

extern "C" void *calloc(size_t count, size_t size) {
    if (!armed) return __libc_calloc(count, size);
    if (++calls == callsUntilFailure) return nullptr;
    void *p = __libc_calloc(count, size);
    if (p && liveCount < 64) live[liveCount++] = p;
    return p;
}

extern "C" void free(void *p) {
    if (armed && p) {
        for (int i = 0; i < liveCount; ++i) {
            if (live[i] == p) {
                live[i] = live[--liveCount];
                break;
            }
        }
    }
    __libc_free(p);
}
#endif

namespace {

TEST(PrepareWithoutMemory, EveryFailedAllocationLeavesTheRecordCleared) {
#if !ZODREL_TEST_OWN_ALLOCATOR
    GTEST_SKIP() << "AddressSanitizer owns the allocator";
#else
    // First count the allocations of one successful preparation.
    AlmanacContext c = {};
    Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &c);  // Swiss Ephemeris' own first set-up
    Zodrel_CloseEx(&c);
    calls = 0;
    callsUntilFailure = 0;
    liveCount = 0;
    armed = true;
    Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &c);
    armed = false;
    const int total = calls;
    ASSERT_GE(total, 28);  // 3 tables, the pointer array, 24 buffers
    ASSERT_NE(c.planetText, nullptr);
    Zodrel_CloseEx(&c);

    static const AlmanacContext zero = {};
    for (int failing = 1; failing <= total; ++failing) {
        SCOPED_TRACE(failing);
        std::memset(&c, 0x5A, sizeof c);
        calls = 0;
        liveCount = 0;
        callsUntilFailure = failing;
        armed = true;
        Zodrel_InitializeEx(ZODREL_TEST_EPHE_DIR, &c);
        armed = false;
        EXPECT_EQ(std::memcmp(&c, &zero, sizeof c), 0);
        EXPECT_EQ(liveCount, 0) << "allocations kept after the failure";
        // The cleared record is refused by the calculation and closes cleanly.
        c.year = 2024;
        c.month = 5;
        c.day = 7;
        Zodrel_CalculateBasicInfoParameters(&c);
        EXPECT_EQ(c.julianDayUT, 0.0);
        Zodrel_CloseEx(&c);
    }
#endif
}

}  // namespace
