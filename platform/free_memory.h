// Hands the heap's free memory back to the system. The C library keeps what was freed for later
// use, so after a burst of buffers (many clients that came and went) the resident size would
// otherwise stay at its peak.
#pragma once

namespace platform {

void ReturnFreeMemory();

}  // namespace platform
