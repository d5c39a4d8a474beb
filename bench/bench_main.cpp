// The benchmarks' main: an application first, so the benchmarks of the live panes and of the
// whole program can make widgets; on a real X display (an Xvfb of our own when there is none) so
// that painting costs what it costs a user, offscreen only without any X server.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "bench/x_display.h"

int main(int argc, char** argv) {
    bench::XDisplay display;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", display.Available() ? "xcb" : "offscreen", 1);
    }
    std::fprintf(stderr, "painting on: %s %s\n", std::getenv("QT_QPA_PLATFORM"),
                 display.Available() ? std::getenv("DISPLAY") : "");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
