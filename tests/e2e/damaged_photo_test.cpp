// Damaged photographs and outputs that cannot be written, as mavo-chart map and profile meet
// them: truncated and corrupt files, a header that declares more pixels than the file holds,
// formats that are not read, inputs that never end, outputs that clash with each other or with
// an input, a run that fails after its first output is written, and a signal once the new file is
// in place. A refusal is one line that names the file, status 2, and no file changed.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <vips/vips.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "e2e/map_run.h"
#include "support/folder_events.h"
#include "support/text_files.h"

namespace mavo::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrlimit = "/usr/bin/prlimit";

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// The names in `folder`, hidden ones (a temporary file left behind) included.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A ramp of retardations photographed as a camera would: enough pixels for several of libvips'
// tiles, so that more than one thread reads it, and without noise, so that its few distinct
// colours (and pairs of colours, with the plate) are quickly searched.
void writeRampPhoto(const std::string& path, int plateNm = 0) {
    Camera camera;
    camera.noiseLevels = 0.0;
    writeFieldPhoto(path, rampField(256, 192, 100.0, 1500.0), testRows(plateNm), camera);
}

// A TIFF of one band of 32-bit floats.
void writeFloatTiff(const std::string& path) {
    ASSERT_EQ(VIPS_INIT("mavo-tests"), 0);
    VipsImage* black = nullptr;
    VipsImage* floats = nullptr;
    ASSERT_EQ(vips_black(&black, 16, 8, "bands", 3, nullptr), 0);
    ASSERT_EQ(vips_cast(black, &floats, VIPS_FORMAT_FLOAT, nullptr), 0);
    EXPECT_EQ(vips_image_write_to_file(floats, path.c_str(), nullptr), 0) << vips_error_buffer();
    g_object_unref(floats);
    g_object_unref(black);
}

// mavo-chart's argv, under a limit of address space where the build allows one (the sanitizers
// reserve terabytes of it at start).
std::vector<std::string> underMemoryLimit(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv;
#ifndef MAVO_SANITIZED
    argv = {kPrlimit, "--as=" + std::to_string(1200L << 20), "--core=0"};
#endif
    argv.push_back(MAVO_CHART_BINARY);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

TEST(DamagedPhoto, RefusedWithOneLineThatNamesTheFileAndNothingChanged) {
    TempDir dir;
    const std::string d = dir.path() + "/";
    writeRampPhoto(d + "good.png");
    writeRampPhoto(d + "plate.png", 530);
    writeFieldPhoto(d + "good.jpg", rampField(256, 192, 100.0, 1500.0), testRows(), Camera{});
    std::string jpeg = readFile(d + "good.jpg");
    // A marker in the middle of the entropy-coded data, where libjpeg finds the data corrupt.
    jpeg[jpeg.size() / 2] = '\xff';
    jpeg[jpeg.size() / 2 + 1] = '\xd5';
    writeBytes(d + "corrupt.jpg", jpeg);
    writeBytes(d + "bomb.png", pngDeclaring(100000, 100000));
    writeBytes(d + "picture.svg",
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"90000\" height=\"90000\">"
               "<rect width=\"90000\" height=\"90000\" fill=\"#c08040\"/></svg>\n");
    writeBytes(d + "svg.png", readFile(d + "picture.svg"));
    writeBytes(d + "page.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer\n%%EOF\n");
    writeBytes(d + "bitmap.bmp", std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0", 14) +
                                     std::string(56, '\0'));
    writeFloatTiff(d + "float.tif");
    writeImage(d + "alpha.png", 256, 192, 4, [](int x, int y, int band) {
        return static_cast<unsigned char>(band == 3 ? 255 : 60 + x / 2 + y / 2 + 30 * band);
    });
    ASSERT_EQ(mkfifo((d + "silent.png").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((d + "receiver.tif").c_str(), 0600), 0);
    ASSERT_EQ(symlink("good.png", (d + "link.png").c_str()), 0);
    ASSERT_EQ(link((d + "plate.png").c_str(), (d + "hard.png").c_str()), 0);
    writeBytes(d + "old.tif", "old");
    const std::string good = d + "good.png";
    const struct {
        const char* name;
        std::vector<std::string> argv;  // mavo-chart's arguments, or a whole command line
        const char* reason;
    } cases[] = {
        {"a corrupt JPEG", {"map", d + "corrupt.jpg", "--output", d + "m.tif"},
         "corrupt.jpg: Corrupt JPEG data"},
        {"a header-only bomb, profile on its last row",
         underMemoryLimit({"profile", d + "bomb.png", "--from", "0,99999", "--to", "19999,99999",
                           "--output", d + "p.csv"}),
         "bomb.png"},
        {"a header-only bomb, a crop at its bottom",
         underMemoryLimit({"map", d + "bomb.png", "--crop", "0,99990,6,10", "--output", d + "m.csv"}),
         "bomb.png"},
        {"SVG", {"map", d + "picture.svg", "--output", d + "m.tif"}, "not a PNG, JPEG, TIFF or WebP"},
        {"SVG named .png", {"map", d + "svg.png", "--output", d + "m.tif"},
         "not a PNG, JPEG, TIFF or WebP"},
        {"PDF", {"map", d + "page.pdf", "--output", d + "m.tif"}, "not a PNG, JPEG, TIFF or WebP"},
        {"BMP", {"map", d + "bitmap.bmp", "--output", d + "m.tif"}, "not a PNG, JPEG, TIFF or WebP"},
        {"an endless device", {"map", "/dev/zero", "--output", d + "m.tif"}, "/dev/zero is not a"},
        {"profile of an endless device", {"profile", "/dev/zero", "--from", "0,0", "--to", "9,0"},
         "/dev/zero is not a"},
        {"a FIFO no one writes", {"map", d + "silent.png", "--output", d + "m.tif"},
         "silent.png gave no data"},
        {"a TIFF for a FIFO", {"map", good, "--output", d + "receiver.tif"}, "can seek in"},
        {"float samples", {"map", d + "float.tif", "--output", d + "m.tif"}, "has float samples"},
        {"the histogram on the map",
         {"map", good, "--output", d + "m.png", "--histogram", d + "./m.png"}, "is the file of"},
        {"the map on the image", {"map", good, "--output", good}, "is the image"},
        {"the map on the image through a link", {"map", good, "--output", d + "link.png"},
         "is the image"},
        {"the map on the open field",
         {"map", d + "plate.png", "--flat", d + "link.png", "--output", good},
         "is the --flat image"},
        {"the histogram on the plate photograph through a hard link",
         {"map", good, "--plate", "530", "--with-plate", d + "plate.png", "--output", d + "m.tif",
          "--histogram", d + "hard.png"},
         "is the --with-plate image"},
        {"the profile on the image", {"profile", good, "--from", "0,0", "--to", "9,9", "--output",
                                      d + "link.png"}, "is the image"},
        {"a position in an exponent", {"profile", good, "--from", "1e1,1", "--to", "20,1"},
         "not '1e1,1'"},
        {"an alpha band dropped, then a failure",
         {"map", d + "alpha.png", "--output", d + "m.tif", "--histogram", d + "none/h.csv"},
         "none/h.csv"},
        {"a failed histogram leaves the old map",
         {"map", good, "--output", d + "old.tif", "--histogram", d + "none/h.csv"}, "none/h.csv"},
    };
    const std::vector<std::string> before = namesIn(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = c.argv;
        if (argv.front() != kPrlimit && argv.front() != MAVO_CHART_BINARY) {
            argv.insert(argv.begin(), MAVO_CHART_BINARY);
        }
        const ChartRun run = runProgram(argv, {}, 30);
        expectRefusal(run, c.reason);
        EXPECT_EQ(namesIn(dir.path()), before) << run.errors;
        EXPECT_EQ(readFile(d + "old.tif"), "old");
        EXPECT_EQ(readFile(good), readFile(d + "link.png"));
    }
}

// A FIFO that carries an image is refused at once, with a line that says why, and its writer is
// not kept waiting.
TEST(DamagedPhoto, AFifoThatCarriesAnImageIsRefusedWithAClearLine) {
    TempDir dir;
    const std::string d = dir.path() + "/";
    writeRampPhoto(d + "image.png");
    ASSERT_EQ(mkfifo((d + "pipe.png").c_str(), 0600), 0);
    const std::string image = readFile(d + "image.png");
    signal(SIGPIPE, SIG_IGN);  // the reader goes away after the first bytes
    std::thread writer([&] {
        const int fifo = ::open((d + "pipe.png").c_str(), O_WRONLY | O_CLOEXEC);
        if (fifo >= 0) {
            ssize_t written = 0;
            while (written < static_cast<ssize_t>(image.size())) {
                const ssize_t step = ::write(fifo, image.data() + written, image.size() - written);
                if (step <= 0) {
                    break;
                }
                written += step;
            }
            close(fifo);
        }
    });
    const ChartRun run = runProgram({MAVO_CHART_BINARY, "map", d + "pipe.png", "--output",
                                     d + "map.tif"}, {}, 30);
    if (run.status == -1) {
        // Not ended: open the FIFO for the writer, so that the thread ends.
        close(::open((d + "pipe.png").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    }
    writer.join();
    expectRefusal(run, "pipe.png is a FIFO");
    EXPECT_FALSE(exists(d + "map.tif"));
}

// libvips reads a truncated file in its worker threads: whichever thread meets the end of the
// data, the run fails and says which file it was.
TEST(DamagedPhoto, ATruncatedImageIsRefusedEveryTime) {
    TempDir dir;
    const std::string d = dir.path() + "/";
    writeRampPhoto(d + "image.png");
    writeRampPhoto(d + "plate.png", 530);
    for (const char* name : {"image.png", "plate.png"}) {
        const std::string whole = readFile(d + name);
        writeBytes(d + "truncated_" + name, whole.substr(0, whole.size() / 2));
    }
    // The open field's levels given, so that no estimate reads the image before the map's
    // threads do (and the run meets the truncation where the threads read).
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string named;
    } cases[] = {
        {"the image", {"map", d + "truncated_image.png", "--white", "250,250,250", "--output",
                       d + "map.tif"},
         "cannot read the image " + d + "truncated_image.png"},
        {"the plate photograph",
         {"map", d + "image.png", "--white", "250,250,250", "--plate", "530", "--with-plate",
          d + "truncated_plate.png", "--output", d + "map.tif"},
         "cannot read --with-plate " + d + "truncated_plate.png"},
    };
    for (const auto& c : cases) {
        for (int run = 0; run < 40; ++run) {
            SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(run));
            expectRefusal(runChart(c.arguments), c.named);
            ASSERT_FALSE(exists(d + "map.tif"));
        }
    }
}

// The summary is told before any file takes its place: when it cannot be, nothing has changed.
TEST(DamagedPhoto, ASummaryThatCannotBeWrittenLeavesTheOldFiles) {
    TempDir dir;
    const std::string d = dir.path() + "/";
    writeRampPhoto(d + "image.png");
    writeBytes(d + "map.tif", "old");
    writeBytes(d + "hist.csv", "old");
    writeBytes(d + "profile.csv", "old");
    const std::vector<std::vector<std::string>> commands = {
        {"map", d + "image.png", "--output", d + "map.tif", "--histogram", d + "hist.csv"},
        {"profile", d + "image.png", "--from", "0,5", "--to", "200,5", "--output",
         d + "profile.csv"}};
    const std::vector<std::string> before = namesIn(dir.path());
    for (const auto& command : commands) {
        for (const bool closed : {false, true}) {
            SCOPED_TRACE(command[0] + (closed ? ", standard output closed" : ", to /dev/full"));
            const int descriptor = closed ? -1 : ::open("/dev/full", O_WRONLY | O_CLOEXEC);
            const ProgramRun run = runWithStandardOutput(chartArgv(command), descriptor);
            if (descriptor >= 0) {
                close(descriptor);
            }
            EXPECT_EQ(run.status, 2);
            EXPECT_NE(run.errors.find("cannot write to standard output"), std::string::npos)
                << run.errors;
            EXPECT_EQ(namesIn(dir.path()), before);
            for (const char* name : {"map.tif", "hist.csv", "profile.csv"}) {
                EXPECT_EQ(readFile(d + name), "old") << name;
            }
        }
    }
}

// libvips' worker threads are still there when the map is in place; a signal then, whichever
// thread the kernel would give it to, no longer ends the run.
TEST(DamagedPhoto, ASignalOnceTheMapIsInPlaceEndsInSuccess) {
    TempDir dir;
    const std::string d = dir.path() + "/";
    writeRampPhoto(d + "image.png");
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        std::remove((d + "map.tif").c_str());
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_MOVED_TO), 0);
        ChildProcess mapping({MAVO_CHART_BINARY, "map", d + "image.png", "--output", d + "map.tif",
                              "--histogram", d + "hist.csv"});
        const bool placed = waitForName(
            watch, [](const std::string& name) { return name == "map.tif"; }, 60);
        kill(mapping.pid(), signal);
        close(watch);
        EXPECT_TRUE(placed);
        EXPECT_EQ(mapping.waitForExit(60), 0) << mapping.standardError();
        EXPECT_EQ(readFile(d + "map.tif").substr(0, 2), "II");
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"hist.csv", "image.png",
                                                                 "map.tif"}));
    }
}

// The photographs that are read: a name as it stands, and a grey image as a colourless one.
TEST(DamagedPhoto, ANameIsTakenLiterallyAndGreyIsColourless) {
    TempDir dir;
    const std::string d = dir.path() + "/";
    auto level = [](int x, int y, int) { return static_cast<unsigned char>(30 + 3 * x + 2 * y); };
    writeRampPhoto(d + "image.png");
    writeBytes(d + "brend.png[0]", readFile(d + "image.png"));
    writeImage(d + "grey.png", 64, 48, 1, level);
    writeImage(d + "grey_alpha.png", 64, 48, 2,
               [&](int x, int y, int band) { return band == 1 ? 255 : level(x, y, 0); });
    writeImage(d + "rgb.png", 64, 48, 3, level);
    writeImage(d + "open_grey.png", 64, 48, 1, [](int, int, int) { return 230; });
    writeImage(d + "open_rgb.png", 64, 48, 3, [](int, int, int) { return 230; });
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> sameAs;
        bool note;  // of a dropped alpha band
    } cases[] = {
        {"brackets in a name", {"map", d + "brend.png[0]"}, {"map", d + "image.png"}, false},
        {"a grey image", {"map", d + "grey.png"}, {"map", d + "rgb.png"}, false},
        {"grey and alpha", {"map", d + "grey_alpha.png"}, {"map", d + "rgb.png"}, true},
        {"a grey open field", {"map", d + "rgb.png", "--flat", d + "open_grey.png"},
         {"map", d + "rgb.png", "--flat", d + "open_rgb.png"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.arguments;
        std::vector<std::string> reference = c.sameAs;
        for (auto* words : {&arguments, &reference}) {
            words->insert(words->end(), {"--illuminant", kTestIlluminant, "--output", "-"});
        }
        const ChartRun run = runChart(arguments);
        const ChartRun expected = runChart(reference);
        ASSERT_EQ(run.status, 0) << run.errors;
        ASSERT_EQ(expected.status, 0) << expected.errors;
        EXPECT_GT(std::count(run.output.begin(), run.output.end(), '\n'), 100);
        EXPECT_EQ(run.output, expected.output);
        EXPECT_EQ(run.errors.find("alpha band is dropped") != std::string::npos, c.note)
            << run.errors;
    }
}

// cairo draws no image wider than 32767 pixels; the legend of a wider map is drawn at its left.
TEST(DamagedPhoto, AFalseColourMapWiderThanCairoDrawsHasItsLegend) {
    TempDir dir;
    const std::string d = dir.path() + "/";
    writeImage(d + "wide.png", 40000, 2, 3,
               [](int x, int, int band) { return static_cast<unsigned char>(x % 200 + band); });
    const ChartRun run = runChart({"map", d + "wide.png", "--output", d + "wide_map.png"});
    ASSERT_EQ(run.status, 0) << run.errors;
    int width = 0;
    int height = 0;
    const std::vector<unsigned char> pixels = readRgbImage(d + "wide_map.png", width, height);
    EXPECT_EQ(width, 40000);
    ASSERT_GT(height, 2);
    // The legend's scale is drawn in colours, not left white, at the left of its strip.
    bool coloured = false;
    for (int y = 2; y < height && !coloured; ++y) {
        for (int x = 0; x < 2000 && !coloured; ++x) {
            const unsigned char* p = &pixels[3 * (static_cast<std::size_t>(y) * width + x)];
            coloured = p[0] != p[1] || p[1] != p[2];
        }
    }
    EXPECT_TRUE(coloured);
}

}  // namespace
}  // namespace mavo::testing
