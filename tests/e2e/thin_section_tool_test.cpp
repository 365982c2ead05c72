// tools/thin_section run as a test or a user runs it: its files read back against its truth and
// the engine's colours, the same files for the same seed, and the lines it refuses.
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "colorimetry/srgb_space.h"
#include "e2e/photo_fields.h"
#include "photograph_plan.h"
#include "retardation/optics.h"
#include "section_images.h"
#include "support/child_process.h"
#include "support/text_files.h"
#include "truth_file.h"

namespace mavo::testing {
namespace {

const std::string kNikon = MAVO_SOURCE_DIR "/data/cameras/nikon_d5100.csv";

ProgramRun runTool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {THIN_SECTION_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProgram(argv);
}

// A pixel's levels, any bit depth.
std::vector<double> pixelAt(const std::string& path, int x, int y) {
    EXPECT_EQ(VIPS_INIT("thin-section-test"), 0);
    VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
    EXPECT_NE(image, nullptr) << path;
    double* values = nullptr;
    int count = 0;
    EXPECT_EQ(vips_getpoint(image, &values, &count, x, y, nullptr), 0);
    std::vector<double> pixel(values, values + count);
    g_free(values);
    g_object_unref(image);
    return pixel;
}

// Without noise or vignette at an exposure of 1, every interior pixel of a grain is the engine's
// colour of its retardation at its azimuth from the polars, in each photograph of a stage series,
// and the truth's pixel counts are the label image's.
TEST(ThinSectionToolTest, everyGrainsInteriorShowsTheEnginesColourAndTheTruthCountsTheLabels) {
    TempDir dir;
    const std::string base = dir.path() + "/s";
    const ProgramRun run = runTool({"--size", "200x150", "--grains", "25", "--seed", "7",
                                    "--exposure", "1", "--stage", "10,55", "--photo", base + ".png",
                                    "--truth", base + ".csv", "--labels", base + "-labels.png"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<TruthGrain> truth = readTruth(base + ".csv");
    ASSERT_GE(truth.size(), 20u);
    int width = 0, height = 0;
    const std::vector<std::uint16_t> labels = readLabelImage(base + "-labels.png", width, height);
    ASSERT_EQ(width, 200);
    std::map<int, long> counted;
    for (std::uint16_t label : labels) {
        ++counted[label];
    }
    for (double stage : {10.0, 55.0}) {
        SCOPED_TRACE(stage);
        const std::vector<unsigned char> photo =
            readRgbImage(base + "-" + (stage == 10.0 ? "10" : "55") + ".png", width, height);
        for (const TruthGrain& grain : truth) {
            SCOPED_TRACE(grain.id);
            EXPECT_EQ(counted[grain.id], grain.interiorPixels);
            // The truth's azimuth is from the polariser of the first photograph, at 10°.
            Microscope microscope;
            microscope.azimuthDeg = grain.azimuthDeg + 10.0 - stage;
            const Rgb8 expected =
                specimenColour(constantRetardation(grain.retardationNm), microscope, 3, 1).shown;
            int wrong = 0;
            for (std::size_t i = 0; i < labels.size(); ++i) {
                if (labels[i] != grain.id) {
                    continue;
                }
                const unsigned char expectedLevels[3] = {expected.red, expected.green, expected.blue};
                for (int c = 0; c < 3; ++c) {
                    wrong += std::abs(photo[3 * i + c] - expectedLevels[c]) > 1 ? 1 : 0;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// With the stage itself turned, the section turns clockwise about the centre in the image and
// each grain's slow direction with it; beyond the section's edge lies mounting medium, black.
TEST(ThinSectionToolTest, aTurnedStageTurnsTheSectionAndItsGrains) {
    TempDir dir;
    const std::string base = dir.path() + "/t";
    const ProgramRun run = runTool({"--size", "200x150", "--grains", "20", "--seed", "5",
                                    "--exposure", "1", "--stage", "0,30", "--stage-centre", "90,80",
                                    "--photo", base + ".png", "--truth", base + ".csv",
                                    "--labels", base + "-labels.png"});
    ASSERT_EQ(run.status, 0) << run.errors;
    std::map<int, TruthGrain> truth;
    for (const TruthGrain& grain : readTruth(base + ".csv")) {
        truth[grain.id] = grain;
    }
    int width = 0, height = 0;
    const std::vector<std::uint16_t> labels = readLabelImage(base + "-labels.png", width, height);
    const std::vector<unsigned char> turned = readRgbImage(base + "-30.png", width, height);
    const double c = std::cos(30.0 * 3.14159265358979323846 / 180.0);
    const double s = std::sin(30.0 * 3.14159265358979323846 / 180.0);
    int seen = 0, wrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int id = labels[static_cast<std::size_t>(y) * width + x];
            const double dx = x + 0.5 - 90.0;
            const double dy = y + 0.5 - 80.0;
            // Clockwise as seen, with rows running down.
            const int px = static_cast<int>(std::floor(90.0 + c * dx - s * dy));
            const int py = static_cast<int>(std::floor(80.0 + s * dx + c * dy));
            // The pixel's centre turns back to within 0.71 pixels of this one: not beyond the
            // section's edge when this one is a pixel inside it.
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            if (id == 0 || edge || px < 0 || py < 0 || px >= width || py >= height) {
                continue;
            }
            Microscope microscope;
            microscope.azimuthDeg = truth[id].azimuthDeg - 30.0;
            const Rgb8 expected =
                specimenColour(constantRetardation(truth[id].retardationNm), microscope, 3, 1).shown;
            const unsigned char* got = &turned[3 * (static_cast<std::size_t>(py) * width + px)];
            ++seen;
            wrong += std::abs(got[0] - expected.red) > 1 || std::abs(got[1] - expected.green) > 1 ||
                     std::abs(got[2] - expected.blue) > 1;
        }
    }
    EXPECT_GT(seen, 10000);
    EXPECT_EQ(wrong, 0);
    // The corner (0, 149) of the image shows what lies beyond the section's bottom left.
    const unsigned char* corner = &turned[3 * (149 * static_cast<std::size_t>(width))];
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
}

// The same seed makes the same files; another seed another section.
TEST(ThinSectionToolTest, aSeedMakesTheSameFilesEveryTime) {
    TempDir dir;
    auto make = [&](const std::string& name, const std::string& seed) {
        const std::string base = dir.path() + "/" + name;
        const ProgramRun run =
            runTool({"--size", "160x120", "--seed", seed, "--noise", "3", "--vignette", "0.2",
                     "--empty", "0.1", "--photo", base + ".jpg", "--plate-photo", base + "-plate.png",
                     "--open", base + "-open.png", "--truth", base + ".csv"});
        EXPECT_EQ(run.status, 0) << run.errors;
        return readFile(base + ".jpg") + readFile(base + "-plate.png") +
               readFile(base + "-open.png") + readFile(base + ".csv");
    };
    const std::string first = make("a", "3");
    EXPECT_EQ(make("b", "3"), first);
    EXPECT_NE(make("c", "4"), first);
}

// The open field: the exposure at the centre, dimmed by the vignette at the corners; 8-bit on the
// sRGB curve, or 16-bit linear from a white-balanced camera.
TEST(ThinSectionToolTest, theOpenFieldIsTheExposureDimmedTowardsTheCorners) {
    TempDir dir;
    const std::string png = dir.path() + "/open.png";
    const std::string tif = dir.path() + "/open.tif";
    for (const std::string& path : {png, tif}) {
        const ProgramRun run = runTool({"--size", "101x81", "--exposure", "0.6", "--vignette", "0.25",
                                        "--camera", MAVO_SOURCE_DIR "/data/cameras/nikon_d5100.csv",
                                        "--open", path});
        ASSERT_EQ(run.status, 0) << run.errors;
    }
    // Pixel (50, 40) has its centre at the image's; (0, 0) is 0.99 of the way to a corner.
    const double corner = 0.6 * (1.0 - 0.25 * std::pow(std::hypot(50.0, 40.0) / std::hypot(50.5, 40.5), 2));
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(pixelAt(png, 50, 40)[c], std::lround(255.0 * encodeSrgb(0.6)));
        EXPECT_EQ(pixelAt(png, 0, 0)[c], std::lround(255.0 * encodeSrgb(corner)));
        EXPECT_EQ(pixelAt(tif, 50, 40)[c], std::lround(65535.0 * 0.6));
        EXPECT_EQ(pixelAt(tif, 0, 0)[c], std::lround(65535.0 * corner));
    }
}

// Noise of σ levels about the open field's level, in every channel, independent between them.
TEST(ThinSectionToolTest, theNoiseHasTheSigmaAsked) {
    TempDir dir;
    const std::string path = dir.path() + "/open.png";
    const ProgramRun run = runTool({"--size", "200x100", "--exposure", "0.2", "--noise", "4",
                                    "--open", path});
    ASSERT_EQ(run.status, 0) << run.errors;
    int width = 0, height = 0;
    const std::vector<unsigned char> levels = readRgbImage(path, width, height);
    const double level = 255.0 * encodeSrgb(0.2);
    const double n = width * height;
    double sum[3] = {0, 0, 0}, squares[3] = {0, 0, 0}, crossed = 0.0;
    for (std::size_t i = 0; i < levels.size(); i += 3) {
        for (int c = 0; c < 3; ++c) {
            const double d = levels[i + c] - level;
            sum[c] += d;
            squares[c] += d * d;
        }
        crossed += (levels[i] - level) * (levels[i + 2] - level);
    }
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(sum[c] / n, 0.0, 0.1);
        EXPECT_NEAR(std::sqrt(squares[c] / n), 4.0, 0.15);
    }
    EXPECT_NEAR(crossed / n / 16.0, 0.0, 0.05);  // red and blue uncorrelated
}

// The mean chroma (largest less smallest channel, in levels) of an 8-bit RGB image's pixels.
double meanChroma(const std::string& path) {
    int width = 0, height = 0;
    const std::vector<unsigned char> levels = readRgbImage(path, width, height);
    double sum = 0.0;
    for (std::size_t i = 0; i < levels.size(); i += 3) {
        sum += std::max({levels[i], levels[i + 1], levels[i + 2]}) -
               std::min({levels[i], levels[i + 1], levels[i + 2]});
    }
    return sum / (width * height);
}

// A camera's styles: the same section more saturated from flat to vivid, and raw (no colour matrix)
// another photograph than neutral; every style keeps the lamp's white grey, and a white balance set
// for daylight under the halogen lamp, or gains, cast it.
TEST(ThinSectionToolTest, theStylesSaturateAndTheCastTintsTheWhite) {
    TempDir dir;
    std::map<std::string, double> chroma;
    for (const char* style : {"raw", "flat", "neutral", "standard", "vivid"}) {
        const std::string photo = dir.path() + "/" + style + ".png";
        const std::string open = dir.path() + "/" + style + "-open.png";
        const ProgramRun run = runTool({"--size", "120x90", "--grains", "20", "--camera", kNikon,
                                        "--style", style, "--photo", photo, "--open", open});
        ASSERT_EQ(run.status, 0) << run.errors;
        chroma[style] = meanChroma(photo);
        const std::vector<double> white = pixelAt(open, 60, 45);
        EXPECT_EQ(white[0], white[1]) << style;
        EXPECT_EQ(white[2], white[1]) << style;
    }
    EXPECT_LT(chroma["flat"], chroma["neutral"]);
    EXPECT_LT(chroma["neutral"], chroma["standard"]);
    EXPECT_LT(chroma["standard"], chroma["vivid"]);
    EXPECT_GT(std::abs(chroma["raw"] - chroma["neutral"]), 1.0);

    const struct {
        const char* cast;
        bool warm;
    } casts[] = {{"d65", true}, {"1,1,1.3", false}};
    for (const auto& c : casts) {
        SCOPED_TRACE(c.cast);
        const std::string open = dir.path() + "/cast-" + std::string(c.warm ? "warm" : "cool") + ".png";
        const ProgramRun run = runTool({"--size", "40x30", "--camera", kNikon, "--cast", c.cast,
                                        "--open", open});
        ASSERT_EQ(run.status, 0) << run.errors;
        const std::vector<double> white = pixelAt(open, 20, 15);
        EXPECT_EQ(white[0] > white[2] + 10.0, c.warm) << white[0] << " " << white[2];
        EXPECT_EQ(white[2] > white[0] + 10.0, !c.warm) << white[0] << " " << white[2];
    }
}

// The wedge: dark above and below its band, black at its thin end, its colour changing all along
// the line the tool prints; and the plane-polarised photograph: every grain's interior passes the
// lamp as the open field does, the boundaries dark.
TEST(ThinSectionToolTest, theWedgeChangesAlongItsLineAndThePlanePolarisedFieldIsTheLamp) {
    TempDir dir;
    const std::string wedge = dir.path() + "/wedge.png", ppl = dir.path() + "/ppl.png",
                      open = dir.path() + "/open.png", labels = dir.path() + "/labels.png";
    const ProgramRun run = runTool({"--size", "160x60", "--grains", "12", "--camera", kNikon,
                                    "--style", "standard", "--wedge-photo", wedge, "--wedge-top",
                                    "1500", "--ppl-photo", ppl, "--open", open, "--labels", labels});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "wedge " + wedge + ": --wedge 0,30,159,30 from 0 to 1500 nm\n");
    int width = 0, height = 0;
    const std::vector<unsigned char> w = readRgbImage(wedge, width, height);
    ASSERT_EQ(width, 160);
    auto at = [&](const std::vector<unsigned char>& image, int x, int y, int c) {
        return static_cast<int>(image[3 * (y * width + x) + c]);
    };
    double change = 0.0;
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(at(w, x, 2, c), 0);
            EXPECT_EQ(at(w, x, height - 2, c), 0);
            if (x > 0) {
                change += std::abs(at(w, x, 30, c) - at(w, x - 1, 30, c));
            }
        }
    }
    EXPECT_LE(at(w, 0, 30, 0) + at(w, 0, 30, 1) + at(w, 0, 30, 2), 3);
    EXPECT_GT(change, 2000.0);  // several orders of colours, not a grey ramp

    const std::vector<unsigned char> p = readRgbImage(ppl, width, height);
    const std::vector<unsigned char> o = readRgbImage(open, width, height);
    int lw = 0, lh = 0;
    const std::vector<std::uint16_t> label = readLabelImage(labels, lw, lh);
    int darkest = 255;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            darkest = std::min(darkest, at(p, x, y, 1));
            if (label[y * width + x] != 0) {
                for (int c = 0; c < 3; ++c) {
                    ASSERT_EQ(at(p, x, y, c), at(o, x, y, c)) << x << "," << y;
                }
            }
        }
    }
    EXPECT_LT(darkest, 20);
}

TEST(ThinSectionToolTest, aFaultyLineIsRefusedInOneLine) {
    TempDir dir;
    const std::vector<std::vector<std::string>> lines = {
        {"--photo", dir.path() + "/p.bmp"},
        {"--size", "0x10"},
        {"--stage", "0,x"},
        {"--camera", dir.path() + "/none.csv", "--open", dir.path() + "/o.png"},
        {"--style", "portrait"},
        {"--cast", "1.1,1"},
        {"--cast", "d65", "--open", dir.path() + "/o.png"},  // an eye has no white balance
        {"--camera", kNikon, "--no-white-balance", "--style", "vivid"},
        {"stray"},
    };
    for (const std::vector<std::string>& line : lines) {
        SCOPED_TRACE(line.front());
        const ProgramRun run = runTool(line);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.errors.rfind("thin_section: ", 0), 0u) << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    }
}

// The scoring tool told an image that is not what it reads says which file to give: the PNG
// picture of a map (three bands of 8 bits) is not the TIFF of its numbers.
TEST(ThinSectionToolTest, theScoreAsksForTheTiffMapAndTheLabelImage) {
    TempDir dir;
    const std::string photo = dir.path() + "/section.png", labels = dir.path() + "/labels.png",
                      truth = dir.path() + "/truth.csv";
    const ProgramRun made = runTool({"--size", "48x32", "--grains", "4", "--seed", "1", "--photo",
                                     photo, "--labels", labels, "--truth", truth});
    ASSERT_EQ(made.status, 0) << made.errors;
    const struct {
        std::string map, labels;
        const char* says;
    } cases[] = {
        {photo, labels, "is not a map of retardations in nm (one band of floats): score the .tif map"},
        {labels, labels, "score the .tif map that mavo-chart map --output FILE.tif writes"},
        {photo, photo, "is not a label image (one band of 16 bits): give the section's labels.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const ProgramRun run = runProgram(
            {THIN_SECTION_SCORE_BINARY, c.map, "--labels", c.labels, "--truth", truth});
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors.rfind("thin_section_score: '", 0), 0u) << run.errors;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    }
}

}  // namespace
}  // namespace mavo::testing
