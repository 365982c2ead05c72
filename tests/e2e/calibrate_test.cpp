// mavo-chart calibrate on photographs of the simulated thin section written as a camera writes
// its JPEGs (tools/thin_section --style): a wedge through the camera's pipeline gives a
// calibration through which map reads the same camera's section far better than without; a line
// given backwards, one that misses the wedge and a photograph that is no wedge are refused with
// status 2 and no file; and a calibration map cannot take with other options is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "e2e/chart_run.h"
#include "e2e/photo_fields.h"
#include "map_score.h"
#include "section_images.h"
#include "support/child_process.h"
#include "support/text_files.h"
#include "truth_file.h"

namespace mavo::testing {
namespace {

namespace fs = std::filesystem;

const std::string kNikon = MAVO_SOURCE_DIR "/data/cameras/nikon_d5100.csv";

// A camera the project knows nothing of: Gaussian channels, the red with a small blue lobe.
std::string writeOtherCamera(const std::string& folder) {
    std::string table = "wavelength_nm,red,green,blue\n";
    auto bump = [](double nm, double centre, double width) {
        return std::exp(-0.5 * (nm - centre) * (nm - centre) / (width * width));
    };
    for (int nm = 380; nm <= 780; nm += 5) {
        table += std::to_string(nm) + "," + std::to_string(bump(nm, 605, 32) + 0.08 * bump(nm, 440, 20)) +
                 "," + std::to_string(bump(nm, 535, 38)) + "," + std::to_string(bump(nm, 455, 28)) + "\n";
    }
    const std::string path = folder + "/other-camera.csv";
    std::ofstream(path) << table;
    return path;
}

// The section of seed 3 in `style` through `camera` under CIE A: s.jpg, open.jpg, wedge.jpg
// (0 to 2000 nm along row 120), truth.csv, labels.png.
void photograph(const std::string& folder, const std::string& style,
                const std::string& camera = kNikon) {
    const ProgramRun run = runProgram(
        {THIN_SECTION_BINARY, "--size", "320x240", "--grains", "40", "--seed", "3", "--noise", "2",
         "--camera", camera, "--style", style, "--photo", folder + "/s.jpg", "--open",
         folder + "/open.jpg", "--wedge-photo", folder + "/wedge.jpg", "--truth",
         folder + "/truth.csv", "--labels", folder + "/labels.png"});
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.output, "wedge " + folder + "/wedge.jpg: --wedge 0,120,319,120 from 0 to 2000 nm\n");
}

// The share of the grains near the diagonal whose median the map reads within max(25 nm, 8 %).
double scoreOf(const std::string& folder, const std::string& map) {
    int width = 0, height = 0, labelWidth = 0, labelHeight = 0;
    const std::vector<float> answers = readFloatImage(map, width, height);
    const std::vector<std::uint16_t> labels =
        readLabelImage(folder + "/labels.png", labelWidth, labelHeight);
    return scoreRetardation(answers, labels, readTruth(folder + "/truth.csv"), ScoreQuestion{})
        .share();
}

TEST(Calibrate, aWedgeThroughTheCamerasPipelineCalibratesTheMapOfItsSection) {
    const struct {
        const char* style;
        bool otherCamera;
        double calibrated;  // the least share the calibrated map reads right
    } cases[] = {{"neutral", false, 0.9}, {"vivid", false, 0.8}, {"neutral", true, 0.9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.style) + (c.otherCamera ? ", another camera" : ", the Nikon"));
        TempDir dir;
        const std::string f = dir.path();
        photograph(f, c.style, c.otherCamera ? writeOtherCamera(f) : kNikon);
        const ChartRun calibrated = runChart({"calibrate", f + "/wedge.jpg", "--wedge",
                                              "0,120,319,120", "--flat", f + "/open.jpg",
                                              "--illuminant", "a", "--output", f + "/camera.cal"});
        ASSERT_EQ(calibrated.status, 0) << calibrated.errors;
        // The top is found within a few per cent of the wedge's 2000 nm, and the fit is close.
        std::smatch top;
        ASSERT_TRUE(std::regex_search(calibrated.output, top,
                                      std::regex("top retardation ([0-9.]+) nm \\(4th order\\)")))
            << calibrated.output;
        EXPECT_NEAR(std::stod(top[1]), 2000.0, 60.0);
        EXPECT_NE(calibrated.output.find("left: mean dE*ab "), std::string::npos);
        const std::string file = readFile(f + "/camera.cal");
        EXPECT_EQ(file.rfind("# mavo camera calibration", 0), 0u);
        EXPECT_NE(file.find("\nmavo-camera-calibration 1\nilluminant a\n"), std::string::npos);
        int channels = 0;
        for (const std::string& row : lines(file)) {
            channels += row.rfind("channels ", 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(channels, 81);
        EXPECT_NE(file.find("\nfitted-from wedge\nwedge-top-nm "), std::string::npos);
        for (const bool withCalibration : {false, true}) {
            std::vector<std::string> line = {"map", f + "/s.jpg", "--flat", f + "/open.jpg",
                                             "--output",
                                             f + (withCalibration ? "/calibrated.tif" : "/eye.tif")};
            if (withCalibration) {
                line.insert(line.end(), {"--calibration", f + "/camera.cal"});
            } else {
                line.insert(line.end(), {"--illuminant", "a"});
            }
            const ChartRun map = runChart(line);
            ASSERT_EQ(map.status, 0) << map.errors;
        }
        const double eye = scoreOf(f, f + "/eye.tif");
        const double through = scoreOf(f, f + "/calibrated.tif");
        EXPECT_GE(through, c.calibrated) << "uncalibrated " << eye;
        EXPECT_GE(through, eye + 0.15) << "uncalibrated " << eye;
    }
}

// A line that does not run along a wedge from its thin end writes nothing and says why in one line.
TEST(Calibrate, aLineThatIsNoWedgeFromItsThinEndIsRefused) {
    TempDir dir;
    const std::string f = dir.path();
    photograph(f, "standard");
    // Black, then blocks of colours no wedge shows one after another.
    writeImage(f + "/blocks.png", 200, 40, 3, [](int x, int, int c) {
        const int block = (x - 20) / 12;
        return static_cast<unsigned char>(x < 20 ? 0 : (block * 97 + c * 61 + block * c * 37) % 256);
    });
    const struct {
        std::string image, line, because;
    } cases[] = {
        {f + "/wedge.jpg", "319,120,0,120", "is not dark"},          // backwards
        {f + "/wedge.jpg", "0,10,319,10", "dark all along"},         // beside the band
        {f + "/s.jpg", "0,120,319,120", ""},                         // the section, no wedge
        {f + "/blocks.png", "0,20,199,20", "does not fit a wedge"},  // dark, then no wedge's colours
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image + " " + c.line);
        const std::string output = f + "/refused.cal";
        const ChartRun run = runChart({"calibrate", c.image, "--wedge", c.line, "--illuminant", "a",
                                       "--output", output});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_NE(run.errors.find(c.because), std::string::npos) << run.errors;
        EXPECT_FALSE(fs::exists(output));
    }
}

// What map cannot read a calibration with, and a file that is no calibration.
TEST(Calibrate, mapRefusesACalibrationWithWhatItReplaces) {
    TempDir dir;
    const std::string f = dir.path();
    photograph(f, "neutral");
    ASSERT_EQ(runChart({"calibrate", f + "/wedge.jpg", "--wedge", "0,120,319,120", "--illuminant",
                        "a", "--output", f + "/camera.cal"})
                  .status,
              0);
    const std::vector<std::vector<std::string>> lines = {
        {"--camera", kNikon},
        {"--linear"},
        {"--illuminant", "d65"},
        {"--colours", "chart"},
    };
    for (const std::vector<std::string>& extra : lines) {
        SCOPED_TRACE(extra.front());
        std::vector<std::string> line = {"map", f + "/s.jpg", "--calibration", f + "/camera.cal",
                                         "--output", f + "/m.tif"};
        line.insert(line.end(), extra.begin(), extra.end());
        const ChartRun run = runChart(line);
        EXPECT_EQ(run.status, 2) << run.errors;
        EXPECT_NE(run.errors.find("--calibration"), std::string::npos) << run.errors;
        EXPECT_FALSE(fs::exists(f + "/m.tif"));
    }
    const ChartRun notOne = runChart({"map", f + "/s.jpg", "--calibration", f + "/truth.csv",
                                      "--output", f + "/m.tif"});
    EXPECT_NE(notOne.status, 0);
    EXPECT_NE(notOne.errors.find("is not a camera calibration"), std::string::npos) << notOne.errors;
}

}  // namespace
}  // namespace mavo::testing
