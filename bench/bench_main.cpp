// The main of the benchmarks that take Google Benchmark's: its run, in a program that owns the
// process's copy and drag managers as the desktop program does.

#include "application/q7_process_managers.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    const Q7_NS::ProcessManagers managers;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
