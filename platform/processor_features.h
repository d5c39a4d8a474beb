// What the processor offers beyond the x86-64 baseline, asked once. The vector implementations
// of the picture work are chosen by it at run time, so one build runs on every x86-64 processor
// (and the portable implementations everywhere else).
#pragma once

namespace platform {

bool ProcessorHasSsse3();
bool ProcessorHasAvx2();

}  // namespace platform
