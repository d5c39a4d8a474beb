/*
 * Reads the kernel's resident high-water mark from /proc/self/status (VmHWM, in KiB) and restarts
 * it by writing 5 to /proc/self/clear_refs; gives 0 when the key is absent.
 */
#include "bench/resident_memory.h"

#include <fstream>
#include <string>

namespace bench {

void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

}  // namespace bench
