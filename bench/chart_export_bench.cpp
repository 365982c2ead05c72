// mavo-chart as a whole process: start, compute, write, exit. Real time per run, since the work
// happens in the child. PNG and CSV of the chart, and the Michel-Levy chart as PDF, SVG and PNG,
// side by side in one run, for one illuminant (D68).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace {

// Runs mavo-chart with `arguments` to its end; false if it failed.
bool runChart(const std::vector<std::string>& arguments) {
    mavo::testing::SpawnOptions options;
    options.argv = {MAVO_CHART_BINARY};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.parentDeathSignal = 0;  // waited for right here; no launcher inside the timing
    const pid_t pid = mavo::testing::spawnProcess(options);
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string scratchFile(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr ? tmp : "/tmp") + "/mavo_chart_bench_" + name;
}

void exportChart(benchmark::State& state, const char* name, std::vector<std::string> command = {}) {
    const std::string output = scratchFile(name);
    command.insert(command.end(), {"--illuminant", "d68", "--output", output});
    for (auto _ : state) {
        if (!runChart(command)) {
            state.SkipWithError("mavo-chart failed");
            break;
        }
    }
    unlink(output.c_str());
}

void pngExport(benchmark::State& state) { exportChart(state, "chart.png"); }
void csvExport(benchmark::State& state) { exportChart(state, "chart.csv"); }
// The Michel-Levy chart with two marked lines, as a user would draw it.
void michelLevy(benchmark::State& state, const char* name) {
    exportChart(state, name, {"michel-levy", "--mark", "quartz=0.009", "--mark", "calcite=0.172"});
}
void michelLevyPdf(benchmark::State& state) { michelLevy(state, "michel_levy.pdf"); }
void michelLevySvg(benchmark::State& state) { michelLevy(state, "michel_levy.svg"); }
void michelLevyPng(benchmark::State& state) { michelLevy(state, "michel_levy.png"); }

BENCHMARK(pngExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(csvExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(michelLevyPdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(michelLevySvg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(michelLevyPng)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
