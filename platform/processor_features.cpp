/*
 * Reports SSSE3 and AVX2 support, asking the processor once per feature on x86-64 and answering
 * false everywhere else.
 */
#include "platform/processor_features.h"

namespace platform {

bool ProcessorHasSsse3() {
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
#else
    return false;
#endif
}

bool ProcessorHasAvx2() {
#if defined(__x86_64__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

}  // namespace platform
