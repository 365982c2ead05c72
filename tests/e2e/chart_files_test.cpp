// mavo-chart's files and streams as a Unix user meets them: permissions, links, FIFOs and devices,
// full and closed standard output, signals in the middle of a write, odd arguments in messages,
// and memory running out. Where permissions matter the binary runs as an ordinary user: as the
// tests' own user, or as nobody (through setpriv) when the tests run as root.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/folder_events.h"
#include "support/text_files.h"

namespace mavo::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr const char* kSetpriv = "/usr/bin/setpriv";
constexpr const char* kPrlimit = "/usr/bin/prlimit";

ProgramRun run(const std::vector<std::string>& argv) { return runProgram(argv); }

std::vector<std::string> chart(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), MAVO_CHART_BINARY);
    return arguments;
}

bool runningAsRoot() { return geteuid() == 0; }

// `argv` as an ordinary user runs it: unchanged, or as nobody when the tests run as root.
std::vector<std::string> asOrdinaryUser(std::vector<std::string> argv) {
    if (runningAsRoot()) {
        argv.insert(argv.begin(),
                    {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    }
    return argv;
}

// Root can become an ordinary user only through setpriv; without it the case cannot be run.
bool canRunAsOrdinaryUser() { return !runningAsRoot() || access(kSetpriv, X_OK) == 0; }

// Gives `folder` and everything in it to nobody, when the tests run as root.
void giveToOrdinaryUser(const std::string& folder) {
    if (!runningAsRoot()) {
        return;
    }
    ASSERT_EQ(lchown(folder.c_str(), kNobody, kNobody), 0);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    }
}

// Everything below `folder`, relative and sorted: what a user sees with ls -A.
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        found.push_back(entry.path().string().substr(folder.size() + 1));
    }
    std::sort(found.begin(), found.end());
    return found;
}

mode_t permissionBits(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// One line on standard error, with the program's name first and no control character before its
// end.
void expectOneLine(const std::string& errors) {
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.rfind("mavo-chart: ", 0), 0u) << errors;
    EXPECT_EQ(errors.back(), '\n') << errors;
    EXPECT_TRUE(std::none_of(errors.begin(), errors.end() - 1, [](unsigned char c) {
        return c < 0x20 || c == 0x7f;
    })) << errors;
}

// The CSV of the default chart, as the program writes it to standard output.
const std::string& expectedCsv() {
    static const std::string csv = run(chart({"--output", "-"})).output;
    return csv;
}

// Writes `content` to `path` and gives it `mode`.
void writeText(const std::string& path, const std::string& content, mode_t mode) {
    std::ofstream(path, std::ios::binary) << content;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

struct FileCase {
    const char* what;
    bool asRoot;  // otherwise as an ordinary user, who owns the folder and what setUp makes
    std::function<void(const std::string& folder)> setUp;
    std::string output;  // the --output argument; "@" stands for the folder
    int status;
    std::string reason;  // for status 2: what the one line on standard error says ("@" as above)
    std::function<void(const std::string& folder, const ProgramRun& run)> check;
};

std::string inFolder(std::string text, const std::string& folder) {
    const auto at = text.find('@');
    return at == std::string::npos ? text : text.replace(at, 1, folder);
}

const std::string kLongName =
    std::string(251, 'n') + ".csv";  // 255 bytes, the most a name may have

const std::vector<FileCase> kFileCases = {
    {"a read-only file is refused and left as it was", false,
     [](const std::string& f) { writeText(f + "/ro.csv", "old", 0444); }, "@/ro.csv", 2,
     "cannot write '@/ro.csv': Permission denied",
     [](const std::string& f, const ProgramRun&) {
         EXPECT_EQ(readFile(f + "/ro.csv"), "old");
         EXPECT_EQ(permissionBits(f + "/ro.csv"), 0444u);
         EXPECT_EQ(entries(f), std::vector<std::string>{"ro.csv"});
     }},
    {"a replaced file keeps its permission bits", false,
     [](const std::string& f) { writeText(f + "/kept.csv", "old", 0640); }, "@/kept.csv", 0, "",
     [](const std::string& f, const ProgramRun&) {
         EXPECT_EQ(readFile(f + "/kept.csv"), expectedCsv());
         EXPECT_EQ(permissionBits(f + "/kept.csv"), 0640u);
         EXPECT_EQ(entries(f), std::vector<std::string>{"kept.csv"});
     }},
    {"a folder the user may not change keeps its file as it was", false,
     [](const std::string& f) {
         fs::create_directory(f + "/locked");
         writeText(f + "/locked/c.csv", "old", 0666);
         ASSERT_EQ(chmod((f + "/locked").c_str(), 0555), 0);
     },
     "@/locked/c.csv", 2, "cannot write '@/locked/c.csv': Permission denied",
     [](const std::string& f, const ProgramRun&) {
         EXPECT_EQ(readFile(f + "/locked/c.csv"), "old");
         EXPECT_EQ(entries(f), (std::vector<std::string>{"locked", "locked/c.csv"}));
         chmod((f + "/locked").c_str(), 0755);  // so that the folder can be cleared away
     }},
    {"a link leads to its file, which is replaced and keeps its mode", false,
     [](const std::string& f) {
         fs::create_directory(f + "/real");
         writeText(f + "/real/c.csv", "old", 0600);
         fs::create_symlink("real/c.csv", f + "/link.csv");
     },
     "@/link.csv", 0, "",
     [](const std::string& f, const ProgramRun&) {
         EXPECT_TRUE(fs::is_symlink(f + "/link.csv"));
         EXPECT_EQ(fs::read_symlink(f + "/link.csv"), "real/c.csv");
         EXPECT_EQ(readFile(f + "/real/c.csv"), expectedCsv());
         EXPECT_EQ(permissionBits(f + "/real/c.csv"), 0600u);
         EXPECT_EQ(entries(f), (std::vector<std::string>{"link.csv", "real", "real/c.csv"}));
     }},
    {"a link to nothing yet makes the file it names", false,
     [](const std::string& f) {
         fs::create_directory(f + "/real");
         fs::create_symlink(f + "/real/new.csv", f + "/new.csv");
     },
     "@/new.csv", 0, "",
     [](const std::string& f, const ProgramRun&) {
         EXPECT_TRUE(fs::is_symlink(f + "/new.csv"));
         EXPECT_EQ(readFile(f + "/real/new.csv"), expectedCsv());
         EXPECT_EQ(entries(f), (std::vector<std::string>{"new.csv", "real", "real/new.csv"}));
     }},
    {"a name of 255 bytes", false, [](const std::string&) {}, "@/" + kLongName, 0, "",
     [](const std::string& f, const ProgramRun&) {
         EXPECT_EQ(readFile(f + "/" + kLongName), expectedCsv());
         EXPECT_EQ(entries(f), std::vector<std::string>{kLongName});
     }},
    {"/dev/null is written, not replaced", false, [](const std::string&) {}, "/dev/null", 0, "",
     [](const std::string& f, const ProgramRun&) {
         EXPECT_TRUE(fs::is_character_file("/dev/null"));
         EXPECT_EQ(entries(f), std::vector<std::string>{});
     }},
    {"/dev/stdout is standard output", false, [](const std::string&) {}, "/dev/stdout", 0, "",
     [](const std::string& f, const ProgramRun& run) {
         EXPECT_EQ(run.output, expectedCsv());
         EXPECT_EQ(entries(f), std::vector<std::string>{});
     }},
    {"root may replace a read-only file, which stays read-only", true,
     [](const std::string& f) { writeText(f + "/ro.csv", "old", 0444); }, "@/ro.csv", 0, "",
     [](const std::string& f, const ProgramRun&) {
         EXPECT_EQ(readFile(f + "/ro.csv"), expectedCsv());
         EXPECT_EQ(permissionBits(f + "/ro.csv"), 0444u);
     }},
    {"root keeps the owner and group of a user's file", true,
     [](const std::string& f) {
         writeText(f + "/theirs.csv", "old", 0640);
         ASSERT_EQ(chown((f + "/theirs.csv").c_str(), kNobody, kNobody), 0);
     },
     "@/theirs.csv", 0, "",
     [](const std::string& f, const ProgramRun&) {
         struct stat status {};
         ASSERT_EQ(stat((f + "/theirs.csv").c_str(), &status), 0);
         EXPECT_EQ(status.st_uid, kNobody);
         EXPECT_EQ(status.st_gid, kNobody);
         EXPECT_EQ(status.st_mode & 07777, 0640u);
         EXPECT_EQ(readFile(f + "/theirs.csv"), expectedCsv());
         EXPECT_EQ(entries(f), std::vector<std::string>{"theirs.csv"});
     }},
};

TEST(ChartFiles, TargetsAreWrittenAsTheUserMayAndLeaveNothingElse) {
    ASSERT_FALSE(expectedCsv().empty());
    if (!canRunAsOrdinaryUser()) {
        GTEST_SKIP() << "running as root without " << kSetpriv
                     << " (util-linux): no ordinary user to be";
    }
    for (const FileCase& c : kFileCases) {
        SCOPED_TRACE(c.what);
        if (c.asRoot && !runningAsRoot()) {
            std::printf("not root: left out \"%s\"\n", c.what);
            continue;
        }
        TempDir folder;
        c.setUp(folder.path());
        if (!c.asRoot) {
            giveToOrdinaryUser(folder.path());
        }
        const std::vector<std::string> argv =
            chart({"--output", inFolder(c.output, folder.path())});
        const ProgramRun result = run(c.asRoot ? argv : asOrdinaryUser(argv));
        EXPECT_EQ(result.status, c.status) << result.errors;
        if (c.status == 2) {
            expectOneLine(result.errors);
            EXPECT_NE(result.errors.find(inFolder(c.reason, folder.path())), std::string::npos)
                << result.errors;
        } else {
            EXPECT_EQ(result.errors, "");
        }
        c.check(folder.path(), result);
    }
}

// Reads the FIFO at `path` to its end (blocking until a writer comes and goes).
std::string readFifo(const std::string& path) {
    std::string text;
    const int descriptor = open(path.c_str(), O_RDONLY);
    char buffer[4096];
    for (ssize_t n; descriptor >= 0 && (n = read(descriptor, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(descriptor);
    return text;
}

TEST(ChartFiles, FifoIsWrittenForItsReaderAndStaysAFifo) {
    if (!canRunAsOrdinaryUser()) {
        GTEST_SKIP() << "running as root without " << kSetpriv
                     << " (util-linux): no ordinary user to be";
    }
    TempDir folder;
    const std::string fifo = folder.path() + "/chart.csv";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    giveToOrdinaryUser(folder.path());
    std::string received;
    std::thread reader([&] { received = readFifo(fifo); });
    ChildProcess writer(asOrdinaryUser(chart({"--output", fifo})));
    const std::optional<int> status = writer.waitForExit(120);
    // Whatever the writer did, the reader gets a writer that comes and goes, and so its end.
    const int unblock = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (unblock >= 0) {
        close(unblock);
    }
    reader.join();
    EXPECT_EQ(status, 0) << writer.standardError();
    EXPECT_EQ(received, expectedCsv());
    struct stat info {};
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"chart.csv"});
}

TEST(ChartFiles, EveryOutputToAFailingStandardOutputEndsWithOneLineAndStatusTwo) {
    const std::vector<std::vector<std::string>> commands = {
        {"--output", "-"}, {"lookup", "#d4a05a"}, {"--help"}};
    struct Sink {
        const char* what;
        int error;                  // the errno the failure reports
        std::function<int()> open;  // the descriptor for standard output; -1 leaves it closed
    };
    const std::vector<Sink> sinks = {
        {">/dev/full", ENOSPC, [] { return ::open("/dev/full", O_WRONLY); }},
        {">&- (closed)", EBADF, [] { return -1; }},
        {"a pipe whose reader has gone", EPIPE,
         [] {
             int ends[2];
             if (pipe(ends) != 0) {
                 return -1;
             }
             close(ends[0]);
             return ends[1];
         }},
    };
    for (const Sink& sink : sinks) {
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(sink.what) + ", " + command[0]);
            const int descriptor = sink.open();
            const ProgramRun result = runWithStandardOutput(chart(command), descriptor);
            if (descriptor >= 0) {
                close(descriptor);
            }
            EXPECT_EQ(result.status, 2) << result.errors;
            expectOneLine(result.errors);
            EXPECT_NE(result.errors.find("standard output"), std::string::npos) << result.errors;
            EXPECT_NE(result.errors.find(std::strerror(sink.error)), std::string::npos)
                << result.errors;
        }
    }
}

std::string escapedNewlines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "\\n";
    }
    return text;
}

TEST(ChartFiles, MessagesAreOneLineWithControlsEscapedAndLongArgumentsCut) {
    TempDir folder;
    const std::string longPath = folder.path() + "/missing/" + std::string(5000, 'y') + ".csv";
    const struct {
        std::vector<std::string> arguments;
        std::string shown;  // what the message shows of the argument
    } cases[] = {
        {{"--illuminant", "a\nb", "--output", "-"}, "'a\\nb'"},
        {{"--illuminant", "\x1b[31mred\r", "--output", "-"}, "'\\x1b[31mred\\r'"},
        {{"--observer", "1\t0", "--output", "-"}, "'1\\t0'"},
        {{"--colours", "\xff\xfe", "--output", "-"}, "'\\xff\\xfe'"},
        {{"--colours",
          "a\xe2\x80\xa8"
          "b\xc2\x9b",
          "--output", "-"},
         "'a\\u2028b\\u009b'"},
        {{"--illuminant",
          "D\xc3\xa9"
          "65",
          "--output", "-"},
         "'D\xc3\xa9"
         "65'"},
        {{"--illuminant", std::string(100000, 'x'), "--output", "-"},
         "'" + std::string(64, 'x') + "...'"},
        // Escapes count by their width, and a cut never splits one.
        {{"--nonsense" + std::string(100000, '\n')}, "'--nonsense" + escapedNewlines(27) + "...'"},
        {{"--output", longPath}, "'" + longPath.substr(0, 64) + "...'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const ProgramRun result = run(chart(c.arguments));
        EXPECT_EQ(result.status, 2);
        expectOneLine(result.errors);
        EXPECT_NE(result.errors.find(c.shown), std::string::npos) << result.errors;
        EXPECT_LT(result.errors.size(), 200u) << result.errors;
    }
}

// The temporary file's name starts with ".".
bool startsWithDot(const std::string& name) { return name.rfind('.', 0) == 0; }

TEST(ChartFiles, SignalsDuringAWriteLeaveNoTemporaryFileAndTheOldFileWhole) {
    TempDir reference;
    const std::string expectedPng = reference.path() + "/chart.png";
    ASSERT_EQ(run(chart({"--output", expectedPng})).status, 0);
    const std::string expected[] = {readFile(expectedPng), expectedCsv()};
    const char* names[] = {"chart.png", "chart.csv"};
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    std::mt19937 random(std::random_device{}());
    int interrupted = 0;
    for (int i = 0; i < 30; ++i) {
        const int format = i % 3 == 2 ? 1 : 0;  // mostly PNG, whose write lasts longest
        const int signal = signals[i % 3];
        SCOPED_TRACE("run " + std::to_string(i) + ", " + names[format] + ", " + strsignal(signal));
        TempDir folder;
        const std::string target = folder.path() + "/" + names[format];
        writeText(target, "old", 0644);
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, folder.path().c_str(), IN_CREATE), 0);
        ChildProcess writer(chart({"--output", target}));
        // The signal comes at a random moment of the write: after the temporary file appears,
        // within about as long as the write of each format takes.
        if (waitForName(watch, startsWithDot, 60)) {
            const int spread = format == 0 ? 40000 : 2000;
            std::this_thread::sleep_for(std::chrono::microseconds(random() % spread));
        }
        kill(writer.pid(), signal);
        close(watch);
        const std::optional<int> status = writer.waitForExit(60);
        ASSERT_TRUE(status.has_value());
        const std::string left = readFile(target);
        EXPECT_TRUE(*status == 0 || *status == 128 + signal) << *status << writer.standardError();
        EXPECT_TRUE(left == "old" || left == expected[format]) << left.size() << " bytes";
        EXPECT_EQ(entries(folder.path()), std::vector<std::string>{names[format]});
        interrupted += *status == 128 + signal && left == "old";
    }
    EXPECT_GT(interrupted, 0) << "no run was ended by its signal before the file was in place";
}

TEST(ChartFiles, ASignalIgnoredByTheCallerStaysIgnoredDuringAWrite) {
    // As nohup, or a shell's background job, starts it.
    TempDir folder;
    const std::string target = folder.path() + "/chart.png";
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, folder.path().c_str(), IN_CREATE), 0);
    ChildProcess writer({"/bin/sh", "-c", "trap '' HUP; exec \"$0\" --output \"$1\"",
                         MAVO_CHART_BINARY, target});
    const bool temporarySeen = waitForName(watch, startsWithDot, 60);
    kill(writer.pid(), SIGHUP);
    close(watch);
    EXPECT_TRUE(temporarySeen);
    EXPECT_EQ(writer.waitForExit(60), 0) << writer.standardError();
    EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"chart.png"});
}

TEST(ChartFiles, FileSizeLimitEndsTheWriteAsSigxfszWouldAndLeavesTheOldFile) {
    for (const char* name : {"chart.png", "chart.csv"}) {
        SCOPED_TRACE(name);
        TempDir folder;
        const std::string target = folder.path() + "/" + name;
        writeText(target, "old", 0644);
        std::vector<std::string> argv = chart({"--output", target});
        argv.insert(argv.begin(), {kPrlimit, "--fsize=4096", "--core=0"});
        const ProgramRun result = run(argv);
        EXPECT_EQ(result.status, 128 + SIGXFSZ) << result.errors;
        EXPECT_EQ(readFile(target), "old");
        EXPECT_EQ(entries(folder.path()), std::vector<std::string>{name});
    }
}

#ifndef MAVO_SANITIZED  // the sanitizers reserve terabytes of address space at start
// The least address space, in KiB, in which the program reaches main and prints its version: the
// libraries it links (libvips and what it brings) are mapped, and their constructors run, before
// main. Below it GLib's constructor may even wait forever on a lock once an allocation fails: a
// run that has not ended within seconds counts as too little.
long startingAddressSpaceKib() {
    long enough = 4L << 20;  // 4 GiB
    long tooLittle = 1024;
    while (enough - tooLittle > 256) {
        const long middle = (enough + tooLittle) / 2;
        ChildProcess version({kPrlimit, "--as=" + std::to_string(middle * 1024), "--core=0",
                              MAVO_CHART_BINARY, "--version"});
        (version.waitForExit(10) == 0 ? enough : tooLittle) = middle;
    }
    return enough;
}

TEST(ChartFiles, RunningOutOfMemoryEndsWithOneLineNeverAnAbort) {
    const std::vector<std::vector<std::string>> commands = {
        {"--output", "@/chart.png"},
        {"--colours", "srgb", "--output", "@/chart.csv"},
        {"lookup", "#d4a05a"}};
    int outOfMemory = 0;
    // Runs the command in `kilobytes` of address space; true if it had enough.
    auto runWithin = [&](const std::vector<std::string>& command, long kilobytes) {
        SCOPED_TRACE(command.back() + " with " + std::to_string(kilobytes) + " KiB");
        TempDir folder;
        std::vector<std::string> argv = {kPrlimit, "--as=" + std::to_string(kilobytes * 1024),
                                         "--core=0", MAVO_CHART_BINARY};
        for (const std::string& argument : command) {
            argv.push_back(inFolder(argument, folder.path()));
        }
        const ProgramRun result = run(argv);
        // 127: the dynamic loader could not even map the libraries, before the program ran.
        EXPECT_TRUE(result.status == 0 || result.status == 2 || result.status == 127)
            << result.status << " " << result.errors;
        if (result.status == 2) {
            expectOneLine(result.errors);
            outOfMemory += result.errors.find("out of memory") != std::string::npos;
            EXPECT_EQ(entries(folder.path()), std::vector<std::string>{});
        }
        return result.status == 0;
    };
    // From what start-up needs up to where the command runs (at most 38 MiB above it): 2 MiB at a
    // time, then every 512 KiB of the last step, where running short turns into enough.
    constexpr long kStep = 2048;
    constexpr long kFineStep = 512;
    const long start = startingAddressSpaceKib();
    for (const auto& command : commands) {
        for (long kilobytes = start; kilobytes <= start + 38912; kilobytes += kStep) {
            if (runWithin(command, kilobytes)) {
                for (long fine = kilobytes - kStep + kFineStep; fine < kilobytes && fine > start;
                     fine += kFineStep) {
                    runWithin(command, fine);
                }
                break;
            }
        }
    }
    EXPECT_GT(outOfMemory, 0) << "no limit left the program without memory while it ran";
}
#endif

}  // namespace
}  // namespace mavo::testing
