// What comes in beside the photograph, as map, profile and lookup meet it: the other photographs
// of a stage series, a camera file, the stage's angles and centre, an open field's levels, a table
// of dispersion. What cannot be meant is refused in one line with status 2, nothing written and
// every input kept; a map that reads nothing at all is told so.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>

#include <fstream>

#include "e2e/map_run.h"
#include "support/text_files.h"

namespace mavo::testing {
namespace {

const std::string kCamera = MAVO_SOURCE_DIR "/data/cameras/nikon_d5100.csv";

bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The 8-bit image at `from` widened to 16 bits per channel, as a TIFF.
void writeSixteenBitCopy(const std::string& from, const std::string& to) {
    ASSERT_EQ(VIPS_INIT("mavo-tests"), 0);
    VipsImage* eight = vips_image_new_from_file(from.c_str(), nullptr);
    ASSERT_NE(eight, nullptr) << vips_error_buffer();
    VipsImage* sixteen = nullptr;
    ASSERT_EQ(vips_cast(eight, &sixteen, VIPS_FORMAT_USHORT, "shift", TRUE, nullptr), 0);
    EXPECT_EQ(vips_image_write_to_file(sixteen, to.c_str(), nullptr), 0) << vips_error_buffer();
    g_object_unref(sixteen);
    g_object_unref(eight);
}

TEST(InputsBeside, WhatCannotBeMeantIsRefusedAndEveryInputKept) {
    TempDir dir;
    const std::string d = dir.path() + "/";
    writeNoiselessRamp(d + "s0.png");
    writeNoiselessRamp(d + "s2.png");
    writeNoiselessRamp(d + "s3.png");
    writeSixteenBitCopy(d + "s0.png", d + "s1.tif");
    const std::string camera = readFile(kCamera);
    writeBytes(d + "cam.csv", camera);
    writeBytes(d + "huge.csv", "wavelength_nm,red,green,blue\n500,1e308,1,1\n510,1,1,1\n");
    ASSERT_EQ(mkfifo((d + "idle.csv").c_str(), 0600), 0);
    const std::string out = d + "map.tif";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string reason;
    } cases[] = {
        {"a series of 8 bits, then 16", {"map", d + "s0.png", d + "s1.tif", d + "s2.png",
                                         "--stage", "0,22.5,45", "--output", out},
         "s1.tif has 16 bits per channel, the first 8"},
        {"a series of 16 bits, then 8", {"map", d + "s1.tif", d + "s0.png", d + "s2.png",
                                         "--stage", "0,22.5,45", "--output", out},
         "s0.png has 8 bits per channel, the first 16"},
        {"a profile of mixed bits", {"profile", d + "s0.png", d + "s1.tif", d + "s2.png",
                                     "--stage", "0,22.5,45", "--from", "1,1", "--to", "60,1"},
         "bits per channel"},
        {"the map over the camera file",
         {"map", d + "s0.png", "--camera", d + "cam.csv", "--output", d + "cam.csv"},
         "is the --camera file"},
        {"the histogram over the camera file",
         {"map", d + "s0.png", "--camera", d + "cam.csv", "--output", out, "--histogram",
          d + "cam.csv"},
         "is the --camera file"},
        {"the profile over the camera file",
         {"profile", d + "s0.png", "--camera", d + "cam.csv", "--from", "1,1", "--to", "60,1",
          "--output", d + "cam.csv"},
         "is the --camera file"},
        {"an endless camera", {"map", d + "s0.png", "--camera", "/dev/zero", "--output", out},
         "larger than 1024 KiB"},
        {"an idle FIFO for a camera", {"map", d + "s0.png", "--camera", d + "idle.csv",
                                       "--output", out},
         "gave no data within a second"},
        {"a camera that overflows", {"map", d + "s0.png", "--camera", d + "huge.csv",
                                     "--output", out},
         "at most a million"},
        {"a stage angle beyond any turn", {"map", d + "s0.png", d + "s2.png", d + "s0.png",
                                           d + "s2.png", "--stage", "0,22.5,45,1e308",
                                           "--output", out},
         "from -360 to 360"},
        {"a stage centre far outside", {"map", d + "s0.png", d + "s2.png", d + "s0.png",
                                        "--stage", "0,22.5,45", "--stage-centre",
                                        "1000000,1000000", "--output", out},
         "lies outside the image of 64 x 48"},
        {"an open field of 1e308", {"map", d + "s0.png", "--white", "1e308,1e308,1e308",
                                    "--output", out},
         "--white 1e+308 is beyond 2 times the full scale"},
        {"a 16-bit open field on an 8-bit image", {"map", d + "s0.png", "--white",
                                                   "65535,65535,65535", "--output", out},
         "of the 8-bit image (255)"},
        {"the same in a profile", {"profile", d + "s0.png", "--white", "65535,65535,65535",
                                   "--from", "1,1", "--to", "60,1"},
         "of the 8-bit image (255)"},
        {"the image as its own open field", {"map", d + "s0.png", "--flat", d + "s0.png",
                                             "--output", out},
         "--flat '" + d + "s0.png' is the image"},
        {"the image as its own plate photograph",
         {"map", d + "s0.png", "--plate", "530", "--with-plate", d + "./s0.png", "--output", out},
         "is the image"},
        {"a series' image as the open field of a profile",
         {"profile", d + "s0.png", d + "s2.png", d + "s3.png", "--stage", "0,22.5,45", "--flat",
          d + "s2.png", "--from", "1,1", "--to", "60,1"},
         "is the image"},
        {"a birefringence no mineral has", {"lookup", "#808080", "--dispersion",
                                            "400:1e308,700:0.01"},
         "beyond 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusal(runChart(c.arguments), c.reason);
        EXPECT_FALSE(exists(out));
        EXPECT_EQ(readFile(d + "cam.csv"), camera);
    }
}

// A camera file saved by a spreadsheet, with a byte order mark and CR LF line ends, is the same
// camera.
TEST(InputsBeside, ASpreadsheetsCameraFileIsTheSameCamera) {
    TempDir dir;
    writeNoiselessRamp(dir.path() + "/ramp.png");
    std::string windows = "\xef\xbb\xbf";
    for (const std::string& line : lines(readFile(kCamera))) {
        windows += line + "\r\n";
    }
    const std::string saved = dir.write("saved.csv", windows);
    const auto mapWith = [&](const std::string& camera) {
        return runChart({"map", dir.path() + "/ramp.png", "--camera", camera, "--illuminant", "a",
                         "--output", "-"});
    };
    const ChartRun plain = mapWith(kCamera);
    const ChartRun spreadsheet = mapWith(saved);
    ASSERT_EQ(plain.status, 0) << plain.errors;
    ASSERT_EQ(spreadsheet.status, 0) << spreadsheet.errors;
    EXPECT_EQ(spreadsheet.output, plain.output);
    EXPECT_FALSE(spreadsheet.output.empty());
}

// A map whose every pixel is dark still ends well, and says that it read nothing.
TEST(InputsBeside, AMapOfNothingSaysSo) {
    TempDir dir;
    writeImage(dir.path() + "/black.png", 32, 24, 3, [](int, int, int) { return 2; });
    writeNoiselessRamp(dir.path() + "/ramp.png");
    const ChartRun black =
        runChart({"map", dir.path() + "/black.png", "--white", "250,250,250", "--output",
                  dir.path() + "/black.tif"});
    EXPECT_EQ(black.status, 0) << black.errors;
    EXPECT_NE(black.errors.find("100% of the pixels are dark or unlike every colour"),
              std::string::npos)
        << black.errors;
    EXPECT_TRUE(exists(dir.path() + "/black.tif"));
    const ChartRun ramp = runChart({"map", dir.path() + "/ramp.png", "--output",
                                    dir.path() + "/ramp.tif"});
    EXPECT_EQ(ramp.status, 0) << ramp.errors;
    EXPECT_EQ(ramp.errors.find("dark or unlike"), std::string::npos) << ramp.errors;
}

// Damage in the middle of a JPEG's coded data can leave the decoder done before the data is:
// libjpeg finds the bytes left over only as it reaches the end marker, after every row is
// decoded. Such a photograph is refused all the same, as the image and as the open field.
TEST(InputsBeside, AJpegWithDataBeyondItsLastRowIsRefused) {
    TempDir dir;
    writeFieldPhoto(dir.path() + "/good.jpg", rampField(256, 192, 100.0, 1500.0), testRows(),
                    Camera{});
    const std::string good = readFile(dir.path() + "/good.jpg");
    ASSERT_EQ(good.substr(good.size() - 2), "\xff\xd9");
    const std::string damaged = dir.write(
        "damaged.jpg", good.substr(0, good.size() - 2) + std::string(27, '\x5a') + "\xff\xd9");
    const std::string out = dir.path() + "/m.tif";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"map", damaged, "--output", out},
          std::vector<std::string>{"map", dir.path() + "/good.jpg", "--flat", damaged,
                                   "--output", out},
          std::vector<std::string>{"profile", damaged, "--from", "1,1", "--to", "200,1"}}) {
        SCOPED_TRACE(arguments[2]);
        const ChartRun run = runChart(arguments);
        expectRefusal(run, "damaged.jpg: Corrupt JPEG data: ");
        EXPECT_NE(run.errors.find("extraneous bytes before marker 0xd9"), std::string::npos);
        EXPECT_FALSE(exists(out));
    }
    EXPECT_EQ(runChart({"map", dir.path() + "/good.jpg", "--output", out}).status, 0);
}

// An angle of minus nought is told as nought.
TEST(InputsBeside, MinusNoughtIsNought) {
    const ChartRun run = runChart({"lookup", "#808080", "--azimuth", "-0"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output.find("-0°"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("grain at 0°"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace mavo::testing
