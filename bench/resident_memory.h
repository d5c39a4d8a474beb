// The peak of this process's resident memory, for benchmarks that measure what a window's work
// adds to it.
#pragma once

namespace bench {

// The peak is counted again from now.
void ResetPeakResident();
// The peak of resident memory since the last reset, in MiB.
double PeakResidentMiB();

}  // namespace bench
