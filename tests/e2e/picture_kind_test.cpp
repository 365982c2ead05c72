// Pictures that cannot have been taken of a thin section between crossed polars (a blank picture,
// an open field, a photograph with the analyser out) are mapped, but a warning names what they
// look like; a photograph of a section is mapped without one. A single photograph with the plate
// in cannot tell its open field, and is refused without one.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

#include "colorimetry/srgb_space.h"
#include "e2e/map_run.h"

namespace mavo::testing {
namespace {

constexpr const char* kOneColour = "warning: the picture is of one colour throughout";
constexpr const char* kAnalyserOut = "is the analyser in?";

// Grains of nearly white, faintly tinted light between dark boundaries two pixels wide: what the
// microscope shows with the analyser out.
unsigned char analyserOutSample(int x, int y, int band) {
    if (x % 16 < 2 || y % 16 < 2) {
        return 30;
    }
    static constexpr unsigned char kTints[4][3] = {
        {238, 232, 214}, {226, 236, 228}, {242, 240, 238}, {232, 224, 236}};
    return kTints[(x / 16 + 3 * (y / 16)) % 4][band];
}

TEST(PictureKind, PicturesThatAreNotASectionBetweenCrossedPolarsAreNamed) {
    TempDir dir;
    const std::string d = dir.path() + "/";
    writeImage(d + "grey.png", 80, 60, 3, [](int, int, int) { return 128; });
    Camera camera;
    camera.noiseLevels = 2.0;
    writeOpenField(d + "open.png", 80, 60, camera);
    writeImage(d + "ppl.png", 96, 80, 3, analyserOutSample);
    writeNoiselessRamp(d + "ramp.png");
    writeFieldPhoto(d + "disc.png", discField(80, 50.0, 1500.0), testRows(), camera);
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* warning;  // nullptr: none
    } cases[] = {
        {"a uniform grey", {"grey.png"}, kOneColour},
        {"a uniform grey with its white", {"grey.png", "--white", "200,200,200"}, kOneColour},
        {"an open field", {"open.png"}, kOneColour},
        {"the analyser out", {"ppl.png"}, kAnalyserOut},
        {"the analyser out with its white", {"ppl.png", "--white", "250,250,250"}, kAnalyserOut},
        {"a ramp between crossed polars", {"ramp.png"}, nullptr},
        {"rings between crossed polars", {"disc.png"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"map", d + c.arguments.front()};
        arguments.insert(arguments.end(), c.arguments.begin() + 1, c.arguments.end());
        arguments.insert(arguments.end(),
                         {"--illuminant", kTestIlluminant, "--output", d + "map.tif"});
        const ChartRun run = runChart(arguments);
        EXPECT_EQ(run.status, 0) << run.errors;
        if (c.warning) {
            EXPECT_NE(run.errors.find(c.warning), std::string::npos) << run.errors;
        } else {
            EXPECT_EQ(run.errors.find("warning"), std::string::npos) << run.errors;
        }
    }
}

TEST(PictureKind, APhotographWithThePlateNeedsItsOpenField) {
    TempDir dir;
    const std::string d = dir.path() + "/";
    Camera camera;
    writeFieldPhoto(d + "plate.png", rampField(64, 16, 100.0, 1200.0), testRows(530.0), camera);
    writeOpenField(d + "open.png", 64, 16, camera);
    const std::vector<std::string> map = {"map",          d + "plate.png", "--plate",
                                          "530",          "--illuminant",  kTestIlluminant,
                                          "--output",     d + "map.tif"};
    const ChartRun alone = runChart(map);
    EXPECT_EQ(alone.status, 2);
    EXPECT_EQ(alone.errors,
              "mavo-chart: a photograph with --plate needs its open field: give --flat FILE, "
              "--ppl FILE or --white R,G,B (or the field without the plate, with --with-plate)\n");
    std::vector<std::string> withFlat = map;
    withFlat.insert(withFlat.end(), {"--flat", d + "open.png"});
    const ChartRun flat = runChart(withFlat);
    EXPECT_EQ(flat.status, 0) << flat.errors;
}

}  // namespace
}  // namespace mavo::testing

namespace mavo::testing {
namespace {

// The three levels after `label` in a summary: "R,G,B".
std::array<double, 3> levelsAfter(const std::string& summary, const std::string& label) {
    const std::size_t at = summary.find(label);
    std::array<double, 3> levels{NAN, NAN, NAN};
    if (at != std::string::npos) {
        std::istringstream text(summary.substr(at + label.size()));
        char comma = 0;
        text >> levels[0] >> comma >> levels[1] >> comma >> levels[2];
    }
    return levels;
}

// Estimated from a field whose brightest grains lie on the diagonal, the open field's levels and
// the range the summary gives them hold the levels it was photographed with.
TEST(PictureKind, TheEstimatedOpenFieldSaysHowSureItIs) {
    TempDir dir;
    const std::string d = dir.path() + "/";
    Camera camera;
    camera.gains = {1.0, 0.9, 0.8};  // the white balance is not the lamp's
    writeFieldPhoto(d + "disc.png", discField(120, 50.0, 1500.0), testRows(), camera);
    const ChartRun run = runChart({"map", d + "disc.png", "--illuminant", kTestIlluminant,
                                   "--output", d + "map.tif"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::array<double, 3> found = levelsAfter(run.output, "(--white) ");
    const std::array<double, 3> least = levelsAfter(run.output, "likely from ");
    const std::array<double, 3> most = levelsAfter(run.output, " to ");
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const double truth = 255.0 * encodeSrgb(camera.exposure * camera.gains[c]);
        EXPECT_LE(least[c], found[c]) << run.output;
        EXPECT_LE(found[c], most[c]) << run.output;
        EXPECT_LE(least[c] - 3.0, truth) << run.output;
        EXPECT_GE(most[c] + 3.0, truth) << run.output;
    }
}

}  // namespace
}  // namespace mavo::testing
