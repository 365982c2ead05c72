// mavo-chart map with several outputs from one run: each file as a run of it alone writes it, all
// of them or none, and the line of progress that a long map shows on a terminal, and only there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/chart_run.h"
#include "e2e/map_run.h"
#include "support/child_process.h"
#include "support/folder_events.h"
#include "support/text_files.h"

namespace mavo::testing {
namespace {

namespace fs = std::filesystem;

unsigned char level(int x, int y, int band) {
    return static_cast<unsigned char>(40 + 3 * x + 5 * y + 30 * band);
}

// A small field at `angles` of the stage: each photograph dimmer where the stage turns a pixel's
// grain towards extinction, so that a fit finds one.
std::vector<std::string> writeStageSeries(const std::string& folder,
                                          const std::vector<double>& angles) {
    std::vector<std::string> paths;
    for (const double angle : angles) {
        paths.push_back(folder + "/s-" + std::to_string(static_cast<int>(angle)) + ".png");
        writeImage(paths.back(), 24, 16, 3, [angle](int x, int y, int band) {
            const double turn = (angle - 3.0 * x) * M_PI / 90.0;
            return static_cast<unsigned char>(
                std::lround(level(x, y, band) * (0.3 + 0.7 * std::pow(std::sin(turn), 2))));
        });
    }
    return paths;
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// One output of a run: its option and its file's name.
struct Output {
    const char* option;
    const char* name;
};

// Every output of one run is the file that a run of it alone writes, and the summary is the one of
// the map alone: a photograph and a stage series.
TEST(MapOutputs, EachOfSeveralOutputsIsTheFileOfARunOfItAlone) {
    TempDir dir;
    writeImage(dir.path() + "/s.png", 40, 30, 3, level);
    const std::vector<std::string> series = writeStageSeries(dir.path(), {0, 22.5, 45, 67.5});
    const struct {
        const char* name;
        std::vector<std::string> images;
        std::vector<Output> outputs;
    } cases[] = {
        {"one photograph",
         {dir.path() + "/s.png"},
         {{"--output", "map.tif"}, {"--output", "map.png"}, {"--output", "map.csv"},
          {"--histogram", "hist.csv"}}},
        {"a stage series",
         {series.begin(), series.end()},
         {{"--output", "map.tif"}, {"--output", "map.png"}, {"--extinction", "ext.tif"},
          {"--brightest", "bright.png"}, {"--histogram", "hist.png"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string together = dir.path() + "/together";
        fs::create_directory(together);
        std::vector<std::string> arguments = {"map"};
        arguments.insert(arguments.end(), c.images.begin(), c.images.end());
        if (c.images.size() > 1) {
            arguments.insert(arguments.end(), {"--stage", "0,22.5,45,67.5"});
        }
        std::vector<std::string> all = arguments;
        for (const Output& output : c.outputs) {
            all.insert(all.end(), {output.option, together + "/" + output.name});
        }
        const ChartRun run = runChart(all);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(filesIn(together).size(), c.outputs.size());
        for (const Output& output : c.outputs) {
            SCOPED_TRACE(output.name);
            const std::string alone = dir.path() + "/alone";
            fs::create_directory(alone);
            std::vector<std::string> one = arguments;
            one.insert(one.end(), {output.option, alone + "/" + output.name});
            if (std::string(output.option) != "--output") {
                one.insert(one.end(), {"--output", alone + "/beside.tif"});
            }
            const ChartRun single = runChart(one);
            ASSERT_EQ(single.status, 0) << single.errors;
            EXPECT_TRUE(readFile(together + "/" + output.name) ==
                        readFile(alone + "/" + output.name));
            // The count of distinct colours searched too: a CSV beside an image counts each
            // colour once.
            EXPECT_NE(run.output.find("distinct colours searched"), std::string::npos);
            EXPECT_EQ(run.output, single.output);
            fs::remove_all(alone);
        }
        fs::remove_all(together);
    }
}

// What cannot go together is refused before any work: one line, status 2, no file.
TEST(MapOutputs, OutputsThatCannotGoTogetherAreRefused) {
    TempDir dir;
    const std::string image = dir.path() + "/s.png";
    writeImage(image, 40, 30, 3, level);
    const std::string map = dir.path() + "/map";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* reason;
    } cases[] = {
        {"two TIFFs", {"--output", map + ".tif", "--output", map + "-2.tiff"},
         "is a second TIFF map after"},
        {"two to standard output", {"--output", "-", "--output", "-"}, "is a second CSV map"},
        {"a PNG twice", {"--output", map + ".png", "--histogram", map + ".png"},
         "is the file of --output"},
        {"a crop beside an image", {"--output", map + ".csv", "--output", map + ".png",
                                    "--crop", "0,0,4,4"}, "--crop is for CSV"},
        {"an output onto the image", {"--output", map + ".tif", "--output", image},
         "an output must not replace an input"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"map", image};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        expectRefusal(runChart(arguments), c.reason);
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"s.png"});
    }
}

// A failure after the map is answered, in any output or in the temporary file the layers are
// answered into, leaves none of the outputs and no temporary file: one line, status 2.
TEST(MapOutputs, AFailureInAnyOutputLeavesNoneOfThem) {
    TempDir dir;
    const std::string image = dir.path() + "/s.png";
    writeImage(image, 40, 30, 3, level);
    const std::string folder = dir.path() + "/folder.csv";
    fs::create_directory(folder);
    const std::string out = dir.path() + "/out";
    fs::create_directory(out);
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        const char* reason;
    } cases[] = {
        {"a histogram into a folder", {"--histogram", folder}, {}, "Is a directory"},
        {"a histogram on a full disk", {"--histogram", out + "/full.csv"}, {}, "No space left"},
        {"no room for the answered layers", {}, {"TMPDIR=" + dir.path() + "/none"},
         "cannot write the map's temporary file"},
    };
    fs::create_symlink("/dev/full", out + "/full.csv");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = {MAVO_CHART_BINARY, "map", image};
        for (const char* name : {"map.tif", "map.png", "map.csv"}) {
            argv.insert(argv.end(), {"--output", out + "/" + name});
        }
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        expectRefusal(runProgram(argv, c.environment), c.reason);
        EXPECT_EQ(filesIn(out), std::vector<std::string>{"full.csv"});
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{});
    }
}

// An interrupting signal while the layers are answered into their temporary file removes it, as it
// removes the outputs' own: nothing is left in TMPDIR or beside the outputs.
TEST(MapOutputs, ASignalWhileTheLayersAreAnsweredLeavesNoFile) {
    TempDir dir;
    const std::string image = dir.path() + "/s.png";
    writeImage(image, 1500, 1000, 3, level);
    const std::string work = dir.path() + "/work";
    const std::string out = dir.path() + "/out";
    fs::create_directory(work);
    fs::create_directory(out);
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, work.c_str(), IN_CREATE), 0);
    ChildProcess map({MAVO_CHART_BINARY, "map", image, "--output", out + "/map.tif", "--output",
                      out + "/map.png"},
                     {"TMPDIR=" + work});
    const bool seen = waitForName(
        watch, [](const std::string& name) { return name.size() > 2 &&
                                                    name.substr(name.size() - 2) == ".v"; },
        60);
    ::kill(map.pid(), SIGTERM);
    ::close(watch);
    EXPECT_TRUE(seen);
    EXPECT_EQ(map.waitForExit(60), 128 + SIGTERM) << map.standardError();
    EXPECT_EQ(filesIn(work), std::vector<std::string>{});
    EXPECT_EQ(filesIn(out), std::vector<std::string>{});
}

// A run of mavo-chart map whose standard error is `errorPath` (a terminal or a pipe), and what it
// wrote there, read from `readEnd` as it comes.
struct WatchedRun {
    int status = -1;
    std::string summary;
    std::string errors;
};

WatchedRun runWatched(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, const std::string& errorPath,
                      int readEnd, const std::string& folder) {
    SpawnOptions options;
    options.argv = {MAVO_CHART_BINARY};
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    options.environment = environment;
    options.standardOutput = folder + "/summary.txt";
    options.standardError = errorPath;
    const pid_t pid = spawnProcess(options);
    WatchedRun run;
    fcntl(readEnd, F_SETFL, fcntl(readEnd, F_GETFL) | O_NONBLOCK);
    const auto drain = [&] {
        char buffer[4096];
        for (ssize_t got; (got = ::read(readEnd, buffer, sizeof buffer)) > 0;) {
            run.errors.append(buffer, static_cast<std::size_t>(got));
        }
    };
    for (;;) {
        pollfd watched{readEnd, POLLIN, 0};
        ::poll(&watched, 1, 50);
        drain();
        if (const std::optional<int> status = endedStatus(pid)) {
            run.status = *status;
            break;
        }
    }
    drain();
    run.summary = readFile(options.standardOutput);
    return run;
}

// On a terminal, a map shows how far it has come on one line rewritten in place, once the delay
// has passed (here at once), ends it at 100% and clears it before the summary or a failure's
// line. Before the delay (here ten minutes), and on a pipe, nothing.
TEST(MapProgress, ShownOnATerminalOnlyAndClearedAtTheEnd) {
    TempDir dir;
    const std::string image = dir.path() + "/s.png";
    writeImage(image, 200, 150, 3, level);
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string terminal = ::ttyname(slave);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const std::string pipe = "/dev/fd/" + std::to_string(pipeEnds[1]);
    const std::vector<std::string> atOnce = {"MAVO_PROGRESS_AFTER_MS=0"};
    const std::string map = dir.path() + "/map";
    const std::vector<std::string> both = {"map", image, "--output", map + ".tif",
                                           "--output", map + ".png"};

    const WatchedRun shown = runWatched(both, atOnce, terminal, master, dir.path());
    ASSERT_EQ(shown.status, 0) << shown.errors;
    EXPECT_EQ(shown.errors.rfind("\rmavo-chart: map ", 0), 0u) << shown.errors;
    const std::string last = shown.errors.substr(shown.errors.rfind("\rmavo-chart: map "));
    EXPECT_EQ(last, "\rmavo-chart: map 100%\r                    \r") << shown.errors;
    EXPECT_EQ(shown.summary.rfind("map of 200 x 150 pixels", 0), 0u) << shown.summary;

    const struct {
        const char* name;
        std::vector<std::string> environment;
        std::string errorPath;
        int readEnd;
    } quiet[] = {
        {"on a pipe", atOnce, pipe, pipeEnds[0]},
        {"before the delay", {"MAVO_PROGRESS_AFTER_MS=600000"}, terminal, master},
    };
    for (const auto& c : quiet) {
        SCOPED_TRACE(c.name);
        const WatchedRun run = runWatched(both, c.environment, c.errorPath, c.readEnd, dir.path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(run.summary, shown.summary);
    }

    // A failure's line starts on a line of its own: the progress is cleared first.
    fs::create_directory(dir.path() + "/folder.csv");
    std::vector<std::string> failing = both;
    failing.insert(failing.end(), {"--histogram", dir.path() + "/folder.csv"});
    const WatchedRun failed = runWatched(failing, atOnce, terminal, master, dir.path());
    EXPECT_EQ(failed.status, 2);
    const std::size_t cleared = failed.errors.rfind("                    \r");
    ASSERT_NE(cleared, std::string::npos) << failed.errors;
    EXPECT_EQ(failed.errors.substr(cleared + 21).rfind("mavo-chart: cannot write", 0), 0u)
        << failed.errors;
    for (int descriptor : {master, slave, pipeEnds[0], pipeEnds[1]}) {
        ::close(descriptor);
    }
}

}  // namespace
}  // namespace mavo::testing
