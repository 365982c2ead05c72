// The simulated thin section's physics and its score: a grain on the diagonal seen by the sRGB eye
// shows the engine's chart colour; a grain in extinction is black; the λ-plate adds and subtracts
// by the grain's orientation; a camera's open field sits at the exposure; a map is scored by each
// grain's median over its interior.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "formats/camera_file.h"
#include "map_score.h"
#include "photograph_plan.h"
#include "retardation/chart_rows.h"
#include "sensor.h"

namespace mavo {
namespace {

constexpr int kLampA = 3;

Rgb8 eightBit(const Vector3& linear) {
    return {static_cast<unsigned char>(std::lround(encodedLevel(linear[0]))),
            static_cast<unsigned char>(std::lround(encodedLevel(linear[1]))),
            static_cast<unsigned char>(std::lround(encodedLevel(linear[2])))};
}

Cell grain(double retardationNm, double azimuthDeg) {
    return Cell{0.0, 0.0, 1, 0, retardationNm, azimuthDeg};
}

struct DiagonalCase {
    double retardationNm;
    double azimuthDeg;
    double stageDeg;
    double plateNm;       // 0: none
    double chartNm;       // the chart row whose colour the grain shows
};

// On the diagonal at any stage angle, in either diagonal; with the λ-plate the grain at 45° to
// the polars adds the plate, the one at 135° subtracts it.
const DiagonalCase kDiagonal[] = {
    {100.0, 45.0, 0.0, 0.0, 100.0},     {280.0, 135.0, 0.0, 0.0, 280.0},
    {550.0, 67.5, 22.5, 0.0, 550.0},    {850.0, 90.0, 45.0, 0.0, 850.0},
    {1500.0, 112.5, 67.5, 0.0, 1500.0}, {200.0, 45.0, 0.0, 530.0, 730.0},
    {800.0, 135.0, 0.0, 530.0, 270.0},  {200.0, 157.5, 22.5, 530.0, 330.0},
};

TEST(ThinSectionTest, aGrainOnTheDiagonalShowsTheChartColourOfItsRetardation) {
    const std::vector<ChartRow> rows = computeChartRows(ColourMode::srgb, kLampA, 1);
    const Sensor eye = Sensor::eye(kLampA);
    for (const DiagonalCase& c : kDiagonal) {
        SCOPED_TRACE(testing::Message() << c.retardationNm << " nm at " << c.azimuthDeg
                                        << "°, stage " << c.stageDeg << "°, plate " << c.plateNm);
        const Shot shot{c.plateNm != 0.0 ? ShotKind::plate : ShotKind::crossed, c.stageDeg,
                        c.plateNm, std::nullopt};
        const Rgb8 seen = eightBit(eye.linear(cellTransmission(grain(c.retardationNm, c.azimuthDeg), shot)));
        const Rgb8 chart = rows[static_cast<std::size_t>(std::lround(c.chartNm / kRetardationStepNm))].shown;
        EXPECT_EQ(seen, chart);
    }
}

TEST(ThinSectionTest, aGrainInExtinctionIsBlackAndOneBetweenIsDimmedBySin2TwoTau) {
    const Sensor camera = Sensor::camera(readCameraFile(MAVO_SOURCE_DIR "/data/cameras/nikon_d5100.csv"),
                                         kLampA, true);
    const Vector3 diagonal = camera.linear(cellTransmission(grain(700.0, 45.0), Shot{}));
    for (double azimuth : {0.0, 90.0, 22.5, 67.5, 30.0}) {
        SCOPED_TRACE(azimuth);
        const Vector3 seen = camera.linear(cellTransmission(grain(700.0, azimuth + 10.0), Shot{ShotKind::crossed, 10.0, 0.0, std::nullopt}));
        const double dimming = std::pow(std::sin(2.0 * azimuth * 3.14159265358979323846 / 180.0), 2);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(seen[c], dimming * diagonal[c], 1e-12);
        }
    }
    EXPECT_GT(diagonal[0] + diagonal[1] + diagonal[2], 0.1);
}

TEST(ThinSectionTest, theOpenFieldIsTheExposureInEveryBalancedChannelAndTheLampsColourWithout) {
    const CameraChannels channels = readCameraFile(MAVO_SOURCE_DIR "/data/cameras/nikon_d5100.csv");
    const Cell empty{0.0, 0.0, 0, -1, 0.0, 0.0};
    const Shot open{ShotKind::open, 0.0, 0.0, std::nullopt};
    for (const Sensor& sensor : {Sensor::eye(kLampA), Sensor::camera(channels, kLampA, true)}) {
        const Vector3 white = sensor.linear(cellTransmission(empty, open));
        for (double channel : white) {
            EXPECT_NEAR(channel, 1.0, 1e-9);
        }
    }
    // Unbalanced under the reddish lamp A, red is the brightest channel and blue far below it.
    const Vector3 raw = Sensor::camera(channels, kLampA, false).linear(cellTransmission(empty, open));
    EXPECT_DOUBLE_EQ(raw[0], 1.0);
    EXPECT_LT(raw[2], 0.6 * raw[0]);
    // Between crossed polars an empty cell is black; with the plate it shows the plate alone.
    const Vector3 black = Sensor::eye(kLampA).linear(cellTransmission(empty, Shot{}));
    EXPECT_EQ(eightBit(black), (Rgb8{0, 0, 0}));
    const std::vector<ChartRow> rows = computeChartRows(ColourMode::srgb, kLampA, 1);
    const Shot plate{ShotKind::plate, 0.0, 530.0, std::nullopt};
    EXPECT_EQ(eightBit(Sensor::eye(kLampA).linear(cellTransmission(empty, plate))), rows[212].shown);
}

TEST(ThinSectionTest, aCameraFileWithFaultsIsRefused) {
    const std::string path = ::testing::TempDir() + "/camera.csv";
    const char* kBad[] = {
        "wavelength,r,g,b\n400,1,1,1\n500,1,1,1\n",                      // header
        "wavelength_nm,red,green,blue\n400,1,1,1\n",                     // one row
        "wavelength_nm,red,green,blue\n400,1,1,1\n500,1,-0.1,1\n",       // negative
        "wavelength_nm,red,green,blue\n500,1,1,1\n400,1,1,1\n",          // out of order
        "wavelength_nm,red,green,blue\n350,1,1,1\n500,1,1,1\n",          // out of range
    };
    for (const char* text : kBad) {
        SCOPED_TRACE(text);
        std::ofstream(path) << text;
        EXPECT_THROW(readCameraFile(path), std::runtime_error);
    }
    // Straight lines between rows, nothing outside them.
    std::ofstream(path) << "wavelength_nm,red,green,blue\n400,0,1,2\n500,1,0,2\n";
    const CameraChannels channels = readCameraFile(path);
    EXPECT_DOUBLE_EQ(channels[sampleIndex(450)].xbar, 0.5);
    EXPECT_DOUBLE_EQ(channels[sampleIndex(450)].ybar, 0.5);
    EXPECT_DOUBLE_EQ(channels[sampleIndex(395)].zbar, 0.0);
    EXPECT_DOUBLE_EQ(channels[sampleIndex(505)].zbar, 0.0);
}

// Four grains of 100 pixels: one read right, one off by 9 % of 500 nm, one with most pixels
// unanswered, one too dim to count.
TEST(ThinSectionTest, aMapIsScoredByEachGrainsMedianOverItsInterior) {
    const std::vector<TruthGrain> truth = {
        {1, "quartz", 200.0, 45.0, 1.0, 100},
        {2, "augite", 500.0, 30.0, 0.75, 100},
        {3, "olivine", 900.0, 50.0, 0.97, 100},
        {4, "quartz", 150.0, 5.0, 0.03, 100},
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> map;
    std::vector<std::uint16_t> labels;
    for (int i = 0; i < 100; ++i) {
        // grain 1: 40 pixels far off, 60 at 220 nm (within 25 nm): the median is right.
        labels.push_back(1);
        map.push_back(i < 40 ? 2000.0f : 220.0f);
        labels.push_back(2);
        map.push_back(545.0f);
        labels.push_back(3);
        map.push_back(i < 60 ? nan : 900.0f);
        labels.push_back(4);
        map.push_back(150.0f);
        labels.push_back(0);
        map.push_back(0.0f);
    }
    const Score score = scoreRetardation(map, labels, truth, ScoreQuestion{});
    ASSERT_EQ(score.grains.size(), 3u);
    EXPECT_TRUE(score.grains[0].within);
    EXPECT_FALSE(score.grains[1].within);
    EXPECT_TRUE(std::isnan(score.grains[2].median));
    EXPECT_EQ(score.within, 1);
    EXPECT_EQ(score.unanswered, 1);
    // 545 nm is in the truth's first order; a wider tolerance takes it.
    ScoreQuestion order;
    order.orderOnly = true;
    EXPECT_TRUE(scoreRetardation(map, labels, truth, order).grains[1].within);
    ScoreQuestion wide;
    wide.tolerancePercent = 10.0;
    EXPECT_EQ(scoreRetardation(map, labels, truth, wide).within, 2);
    // Extinction angles, folded: 44° and 89.5° against azimuths 45° and 30° (mod 90).
    std::vector<float> angles(map.size());
    for (std::size_t i = 0; i < angles.size(); ++i) {
        angles[i] = labels[i] == 1 ? 44.0f : labels[i] == 2 ? 89.5f : 0.0f;
    }
    const Score extinction = scoreExtinction(angles, labels, truth, ScoreQuestion{});
    ASSERT_EQ(extinction.grains.size(), 4u);
    EXPECT_TRUE(extinction.grains[0].within);
    EXPECT_FALSE(extinction.grains[1].within);
}

}  // namespace
}  // namespace mavo
