// mavo-chart map on photographs made from the engine's own colours: its answers against the
// fields' known retardations, with and without the plate, under other white balances, its files
// read back, and the inputs it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <sstream>

#include "e2e/map_run.h"
#include "support/png_pixels.h"
#include "support/text_files.h"

namespace mavo::testing {
namespace {

struct PhotoCase {
    const char* name;
    bool disc;  // rings from 20 nm at the centre; else a ramp from 20 nm at the left
    int bits;
    const char* extension;
};

Field fieldOf(const PhotoCase& c) {
    return c.disc ? discField(150, 20.0, 2200.0) : rampField(440, 30, 20.0, 2200.0);
}

// The map of a photograph with its open field, as CSV.
std::vector<MappedPixel> mapOf(const TempDir& dir, const Field& field, const Camera& camera,
                               const std::string& extension,
                               const std::vector<std::string>& more = {}) {
    const std::string image = dir.path() + "/field" + extension;
    const std::string open = dir.path() + "/open" + extension;
    writeFieldPhoto(image, field, testRows(), camera);
    writeOpenField(open, field.width, field.height, camera);
    std::vector<std::string> arguments = {"map", image, "--flat", open, "--illuminant",
                                          kTestIlluminant, "--output", dir.path() + "/map.csv"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    const ChartRun run = runChart(arguments);
    EXPECT_EQ(run.status, 0) << run.errors;
    return readMapCsv(readFile(dir.path() + "/map.csv"));
}

class MapAccuracy : public ::testing::TestWithParam<PhotoCase> {};

TEST_P(MapAccuracy, AnswersTheFieldWithinAFewNanometres) {
    const PhotoCase& c = GetParam();
    TempDir dir;
    Camera camera;
    camera.bits = c.bits;
    const Field field = fieldOf(c);
    const MapErrors errors = mapErrors(field, mapOf(dir, field, camera, c.extension));
    EXPECT_GT(errors.answered, field.nm.size() * 9 / 10);
    EXPECT_LE(errors.medianNm, 3.0);
    // A row may be dimmed (a grain off the diagonal): the pale colours of the high orders then
    // show as lower orders dimmed too, so more places are in doubt, and every one is flagged.
    // Where two orders fit alike the lower is given, which on a field all on the diagonal is the
    // wrong one of the two.
    EXPECT_LE(errors.grossShare, 0.17);
    EXPECT_EQ(errors.grossUnflagged, 0u);
}

INSTANTIATE_TEST_SUITE_P(Photographs, MapAccuracy,
                         ::testing::Values(PhotoCase{"ramp_png", false, 8, ".png"},
                                           PhotoCase{"disc_png", true, 8, ".png"},
                                           PhotoCase{"ramp_tiff16", false, 16, ".tif"},
                                           PhotoCase{"disc_tiff16", true, 16, ".tif"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The open field takes out the camera's white balance: the same field under other gains gives the
// same answers.
TEST(MapCalibration, WhiteBalanceChangesNoAnswer) {
    const Field field = rampField(440, 20, 20.0, 2200.0);
    TempDir neutralDir;
    const std::vector<MappedPixel> neutral = mapOf(neutralDir, field, Camera{}, ".png");
    const std::array<double, 3> gainSets[] = {{0.8, 1.0, 1.2}, {1.2, 0.8, 1.0}, {1.0, 1.2, 0.8}};
    for (const auto& gains : gainSets) {
        SCOPED_TRACE(std::to_string(gains[0]) + "," + std::to_string(gains[1]) + "," +
                     std::to_string(gains[2]));
        TempDir dir;
        Camera camera;
        camera.gains = gains;
        camera.exposure = 0.75;  // the brightest channel at 0.9 of full scale
        const std::vector<MappedPixel> balanced = mapOf(dir, field, camera, ".png");
        ASSERT_EQ(balanced.size(), neutral.size());
        std::vector<double> changes;
        for (std::size_t i = 0; i < neutral.size(); ++i) {
            if (!std::isnan(neutral[i].nm) && !std::isnan(balanced[i].nm)) {
                changes.push_back(std::abs(balanced[i].nm - neutral[i].nm));
            }
        }
        ASSERT_GT(changes.size(), neutral.size() * 9 / 10);
        std::nth_element(changes.begin(), changes.begin() + changes.size() / 2, changes.end());
        EXPECT_LE(changes[changes.size() / 2], 5.0);
    }
}

// A grain seen without and with the plate, the plate's sense found per pixel.
TEST(MapPairs, PlateOfEitherSignSettlesTheOrder) {
    for (const double plateNm : {530.0, -530.0}) {
        SCOPED_TRACE(plateNm);
        TempDir dir;
        const Field field = rampField(440, 20, 20.0, 2200.0);
        Camera withPlate;
        withPlate.seed = 99;
        writeFieldPhoto(dir.path() + "/plate.png", field, testRows(plateNm), withPlate);
        const std::string plate = std::to_string(static_cast<int>(plateNm));
        const std::vector<MappedPixel> pixels =
            mapOf(dir, field, Camera{}, ".png",
                  {"--with-plate", dir.path() + "/plate.png", "--plate", plate});
        const MapErrors errors = mapErrors(field, pixels);
        EXPECT_GT(errors.answered, field.nm.size() * 9 / 10);
        EXPECT_LE(errors.medianNm, 3.0);
        EXPECT_LE(errors.grossShare, 0.01);
        // The grain lies at 45°, so a positive plate adds and a negative one subtracts: the
        // CSV's plate column says so for the answered pixels, and is empty for the others.
        const std::string sense = plateNm > 0.0 ? "add" : "sub";
        std::size_t right = 0;
        for (const MappedPixel& pixel : pixels) {
            EXPECT_EQ(pixel.plate.empty(), std::isnan(pixel.nm)) << pixel.x << "," << pixel.y;
            right += pixel.plate == sense;
        }
        EXPECT_GE(right, errors.answered * 99 / 100);
    }
}

// The same map in each of its files: the float TIFF holds the CSV's retardations (NaN where the
// CSV has none), the histogram's bins hold the answered pixels the summary counts. With the plate
// too, where the image's pixels are answered by their row and flags alone and the CSV's whole.
TEST(MapFiles, TiffCsvAndHistogramAgree) {
    for (const bool withPlate : {false, true}) {
        SCOPED_TRACE(withPlate ? "with the plate" : "without");
        TempDir dir;
        const Field field = discField(60, 20.0, 2200.0);
        writeFieldPhoto(dir.path() + "/field.png", field, testRows(), Camera{});
        writeOpenField(dir.path() + "/open.png", field.width, field.height, Camera{});
        std::vector<std::string> common = {"map", dir.path() + "/field.png", "--flat",
                                           dir.path() + "/open.png", "--illuminant",
                                           kTestIlluminant};
        if (withPlate) {
            Camera plateCamera;
            plateCamera.seed = 99;
            writeFieldPhoto(dir.path() + "/plate.png", field, testRows(530.0), plateCamera);
            common.insert(common.end(),
                          {"--with-plate", dir.path() + "/plate.png", "--plate", "530"});
        }
        auto with = [&](std::vector<std::string> more) {
            std::vector<std::string> arguments = common;
            arguments.insert(arguments.end(), more.begin(), more.end());
            return runChart(arguments);
        };
        const ChartRun tiff =
            with({"--output", dir.path() + "/map.tif", "--histogram", dir.path() + "/hist.csv"});
        ASSERT_EQ(tiff.status, 0) << tiff.errors;
        const ChartRun csv = with({"--output", dir.path() + "/map.csv"});
        ASSERT_EQ(csv.status, 0) << csv.errors;
        EXPECT_EQ(tiff.output, csv.output);  // the same summary whichever the file

        int width = 0;
        int height = 0;
        const std::vector<float> values = readFloatImage(dir.path() + "/map.tif", width, height);
        ASSERT_EQ(width, field.width);
        ASSERT_EQ(height, field.height);
        const std::vector<MappedPixel> pixels = readMapCsv(readFile(dir.path() + "/map.csv"));
        ASSERT_EQ(pixels.size(), values.size());
        const std::size_t answered = expectTiffAsCsv(values, width, pixels);
        EXPECT_GT(answered, 0u);
        EXPECT_EQ(summaryNumber(tiff.output, "answered "), static_cast<double>(answered));
        std::uint64_t binned = 0;
        const std::vector<std::string> bins = lines(readFile(dir.path() + "/hist.csv"));
        ASSERT_GT(bins.size(), 1u);
        EXPECT_EQ(bins.front(), "from_nm,to_nm,pixels");
        for (std::size_t i = 1; i < bins.size(); ++i) {
            binned += std::stoull(splitFields(bins[i]).at(2));
        }
        // The histogram holds the decided pixels: answered, neither ambiguous nor unlike.
        std::uint64_t decided = 0;
        for (const MappedPixel& pixel : pixels) {
            decided += !std::isnan(pixel.nm) &&
                       pixel.flags.find("ambiguous") == std::string::npos &&
                       pixel.flags.find("unlike") == std::string::npos;
        }
        EXPECT_EQ(binned, decided);
        EXPECT_GT(decided, 0u);
        for (const auto& plot : {std::pair<const char*, const char*>{"hist.svg", "<svg"},
                                 std::pair<const char*, const char*>{"hist.png", "\x89PNG"}}) {
            SCOPED_TRACE(plot.first);
            const ChartRun drawn = with({"--output", dir.path() + "/again.tif", "--histogram",
                                         dir.path() + "/" + plot.first});
            ASSERT_EQ(drawn.status, 0) << drawn.errors;
            EXPECT_NE(readFile(dir.path() + "/" + plot.first).find(plot.second), std::string::npos);
        }
    }
}

// The map CSV's numbers as every CSV of mavo-chart writes them: the map holds its distances as
// floats, and each is the shortest text that reads back as that float, not its digits widened to
// a double's ("2.46", not "2.4600000381469727").
TEST(MapFiles, CsvNumbersAreTheShortestThatReadBack) {
    TempDir dir;
    const Field field = discField(40, 20.0, 2200.0);
    writeFieldPhoto(dir.path() + "/field.png", field, testRows(), Camera{});
    writeOpenField(dir.path() + "/open.png", field.width, field.height, Camera{});
    const ChartRun run = runChart({"map", dir.path() + "/field.png", "--flat",
                                   dir.path() + "/open.png", "--output", "-"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> text = lines(run.output);
    ASSERT_GT(text.size(), 1u);
    const std::vector<std::string> names = splitFields(text.front());
    std::size_t numbers = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const std::vector<std::string> fields = splitFields(text[i]);
        ASSERT_EQ(fields.size(), names.size()) << text[i];
        for (std::size_t k = 0; k < fields.size(); ++k) {
            if (names[k] != "flags" && !fields[k].empty()) {
                EXPECT_TRUE(isShortestText<float>(fields[k])) << names[k] << " " << fields[k];
                ++numbers;
            }
        }
    }
    EXPECT_GT(numbers, 1000u);
}

// The histogram's tallest bar stands clear of the top of its count axis, as a plot leaves room
// above its highest point.
TEST(MapFiles, TheHistogramsTallestBarStandsBelowTheTopOfItsAxis) {
    TempDir dir;
    const Field field = discField(60, 20.0, 2200.0);
    writeFieldPhoto(dir.path() + "/field.png", field, testRows(), Camera{});
    writeOpenField(dir.path() + "/open.png", field.width, field.height, Camera{});
    const ChartRun run = runChart({"map", dir.path() + "/field.png", "--flat",
                                   dir.path() + "/open.png", "--output", dir.path() + "/map.tif",
                                   "--histogram", dir.path() + "/hist.png"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const PngPixels plot = readPng(dir.path() + "/hist.png");
    const auto channel = [](std::uint32_t colour, int shift) { return (colour >> shift) & 0xffu; };
    // The count axis is the column with the longest run of black; the bars are blue.
    int axisX = 0;
    int longest = 0;
    int barTop = plot.height;
    for (int x = 0; x < plot.width; ++x) {
        int black = 0;
        for (int y = 0; y < plot.height; ++y) {
            const std::uint32_t colour = plot.at(x, y);
            black += colour == 0;
            if (channel(colour, 0) > 120 && channel(colour, 16) < 90) {
                barTop = std::min(barTop, y);
            }
        }
        if (black > longest) {
            longest = black;
            axisX = x;
        }
    }
    int axisTop = plot.height;
    int axisBottom = 0;
    for (int y = 0; y < plot.height; ++y) {
        if (plot.at(axisX, y) == 0) {
            axisTop = std::min(axisTop, y);
            axisBottom = std::max(axisBottom, y);
        }
    }
    ASSERT_GT(axisBottom - axisTop, 100) << "no count axis found";
    ASSERT_LT(barTop, axisBottom) << "no bar found";
    EXPECT_GE(barTop - axisTop, (axisBottom - axisTop) / 20) << "the bar reaches row " << barTop
                                                            << ", the axis row " << axisTop;
}

// The birefringence the TIFF holds with --quantity birefringence is the retardation over
// 1000 x thickness, pixel for pixel.
TEST(MapFiles, BirefringenceIsRetardationOverThickness) {
    TempDir dir;
    const Field field = rampField(80, 4, 100.0, 900.0);
    writeFieldPhoto(dir.path() + "/field.png", field, testRows(), Camera{});
    writeOpenField(dir.path() + "/open.png", field.width, field.height, Camera{});
    std::vector<std::vector<float>> maps;
    for (const char* quantity : {"retardation", "birefringence"}) {
        const std::string out = dir.path() + "/" + quantity + ".tif";
        const ChartRun run =
            runChart({"map", dir.path() + "/field.png", "--flat", dir.path() + "/open.png",
                      "--thickness", "30", "--quantity", quantity, "--output", out});
        ASSERT_EQ(run.status, 0) << run.errors;
        int width = 0;
        int height = 0;
        maps.push_back(readFloatImage(out, width, height));
    }
    for (std::size_t i = 0; i < maps[0].size(); ++i) {
        if (!std::isnan(maps[0][i])) {
            EXPECT_NEAR(maps[1][i], maps[0][i] / 30000.0, 1e-7);
        }
    }
}

// The false-colour picture: the map's pixels above its legend, each in the colour its CSV line
// calls for: black without an answer, grey when flagged unlike, its colour greyed when ambiguous,
// else a colour of the scale that grows brighter with the retardation (viridis runs from dark
// violet to yellow).
TEST(MapFiles, FalseColoursFollowTheAnswers) {
    TempDir dir;
    const Field field = rampField(200, 6, 20.0, 2200.0);
    writeFieldPhoto(dir.path() + "/field.png", field, testRows(), Camera{});
    writeOpenField(dir.path() + "/open.png", field.width, field.height, Camera{});
    for (const char* out : {"map.png", "map.csv"}) {
        const ChartRun run = runChart({"map", dir.path() + "/field.png", "--flat",
                                       dir.path() + "/open.png", "--output", dir.path() + "/" + out});
        ASSERT_EQ(run.status, 0) << run.errors;
    }
    int width = 0;
    int height = 0;
    const std::vector<unsigned char> picture = readRgbImage(dir.path() + "/map.png", width, height);
    ASSERT_GE(width, field.width);
    ASSERT_GT(height, field.height);  // the legend below
    double previousLuminance = -1.0;
    double previousNm = -1.0;
    int ambiguous = 0;
    for (const MappedPixel& pixel : readMapCsv(readFile(dir.path() + "/map.csv"))) {
        const unsigned char* rgb = &picture[3 * (static_cast<std::size_t>(pixel.y) * width + pixel.x)];
        const bool grey = rgb[0] == rgb[1] && rgb[1] == rgb[2];
        SCOPED_TRACE(std::to_string(pixel.x) + "," + std::to_string(pixel.y) + " " + pixel.flags);
        if (std::isnan(pixel.nm)) {
            EXPECT_TRUE(grey && rgb[0] == 0);
        } else if (pixel.flags.find("unlike") != std::string::npos) {
            EXPECT_TRUE(grey && rgb[0] == 128);
        } else if (pixel.flags.find("ambiguous") != std::string::npos) {
            // Its best guess greyed halfway to mid grey: a colour still, every channel within a
            // quarter of the scale of 128.
            ++ambiguous;
            EXPECT_FALSE(grey);
            EXPECT_GE(std::min({rgb[0], rgb[1], rgb[2]}), 64);
            EXPECT_LE(std::max({rgb[0], rgb[1], rgb[2]}), 192);
        } else if (pixel.flags.find("lower-bound") != std::string::npos) {
            // Paled halfway to white: every channel in the upper half.
            EXPECT_GE(std::min({rgb[0], rgb[1], rgb[2]}), 128);
        } else {
            EXPECT_FALSE(grey);
            const double luminance = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
            if (pixel.y == 0 && pixel.nm > previousNm + 50.0) {
                EXPECT_GT(luminance, previousLuminance);
                previousLuminance = luminance;
                previousNm = pixel.nm;
            }
        }
    }
    EXPECT_GT(ambiguous, 0);  // the high orders' pale colours
}

// The legend's colour bar spans the retardations asked for (--range, --orders, or the whole
// chart), and each answered pixel has the colour the bar shows at its retardation.
TEST(MapFiles, TheLegendSpansTheLimitsAsked) {
    TempDir dir;
    const Field field = rampField(200, 6, 20.0, 2200.0);
    writeFieldPhoto(dir.path() + "/field.png", field, testRows(), Camera{});
    writeOpenField(dir.path() + "/open.png", field.width, field.height, Camera{});
    const struct {
        std::vector<std::string> limits;
        double lowestNm, highestNm;  // the first and last row of the chart within them
    } cases[] = {
        {{}, 0.0, 2497.5},
        {{"--range", "300-500"}, 300.0, 500.0},
        {{"--orders", "2"}, 552.5, 1100.0},
    };
    // The bar's place in the legend: 12 pixels in from the left and below the map, 16 high, as
    // wide as the legend less 224 pixels for the margins and the two colours apart.
    constexpr int kBarLeft = 12, kBarBelowMap = 12 + 8, kLegendApart = 224;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limits.empty() ? "the whole chart" : c.limits[1]);
        // A folder for each: libvips would answer a second read of one name from its cache.
        const std::string folder = dir.path() + "/" + std::to_string(&c - cases);
        std::filesystem::create_directory(folder);
        for (const char* out : {"map.png", "map.csv"}) {
            std::vector<std::string> arguments = {"map", dir.path() + "/field.png", "--flat",
                                                  dir.path() + "/open.png", "--output",
                                                  folder + "/" + out};
            arguments.insert(arguments.end(), c.limits.begin(), c.limits.end());
            const ChartRun run = runChart(arguments);
            ASSERT_EQ(run.status, 0) << run.errors;
        }
        int width = 0;
        int height = 0;
        const std::vector<unsigned char> picture = readRgbImage(folder + "/map.png", width, height);
        const int barWidth = width - kLegendApart;
        const auto at = [&](int x, int y) { return &picture[3 * (static_cast<std::size_t>(y) * width + x)]; };
        int compared = 0;
        for (const MappedPixel& pixel : readMapCsv(readFile(folder + "/map.csv"))) {
            if (std::isnan(pixel.nm) || !pixel.flags.empty()) {
                continue;
            }
            ASSERT_GE(pixel.nm, c.lowestNm);
            ASSERT_LE(pixel.nm, c.highestNm);
            const double fraction = (pixel.nm - c.lowestNm) / (c.highestNm - c.lowestNm);
            const unsigned char* bar = at(kBarLeft + static_cast<int>(std::lround(fraction * (barWidth - 1))),
                                          field.height + kBarBelowMap);
            const unsigned char* seen = at(pixel.x, pixel.y);
            for (int channel = 0; channel < 3; ++channel) {
                EXPECT_NEAR(seen[channel], bar[channel], 6) << pixel.x << "," << pixel.y << " " << pixel.nm;
            }
            ++compared;
        }
        EXPECT_GT(compared, 10);
    }
}

// --max-birefringence with --thickness keeps every answer at or below 1000 x thickness x DN.
TEST(MapLimits, MaxBirefringenceCapsTheRetardation) {
    TempDir dir;
    const Field field = rampField(200, 4, 20.0, 2200.0);
    writeFieldPhoto(dir.path() + "/field.png", field, testRows(), Camera{});
    writeOpenField(dir.path() + "/open.png", field.width, field.height, Camera{});
    const ChartRun run = runChart({"map", dir.path() + "/field.png", "--flat",
                                   dir.path() + "/open.png", "--thickness", "30",
                                   "--max-birefringence", "0.02", "--output",
                                   dir.path() + "/map.csv"});
    ASSERT_EQ(run.status, 0) << run.errors;
    std::size_t answered = 0;
    for (const MappedPixel& pixel : readMapCsv(readFile(dir.path() + "/map.csv"))) {
        if (!std::isnan(pixel.nm)) {
            ++answered;
            EXPECT_LE(pixel.nm, 600.0);
        }
    }
    EXPECT_GT(answered, 0u);
}


// A field of one pale colour of the fifth order, which lower orders dimmed show as well: every
// pixel is ambiguous, and the summary says so instead of giving a median that means nothing.
TEST(MapSummary, NoMedianWhenEveryAnsweredPixelIsAmbiguous) {
    TempDir dir;
    const Field field = rampField(40, 8, 2300.0, 2300.0);
    writeFieldPhoto(dir.path() + "/field.png", field, testRows(), Camera{});
    writeOpenField(dir.path() + "/open.png", field.width, field.height, Camera{});
    const ChartRun run = runChart({"map", dir.path() + "/field.png", "--flat",
                                   dir.path() + "/open.png", "--illuminant", kTestIlluminant,
                                   "--output", dir.path() + "/map.tif"});
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_GT(summaryNumber(run.output, "answered "), 0.0) << run.output;
    EXPECT_EQ(summaryNumber(run.output, "ambiguous "), summaryNumber(run.output, "answered "))
        << run.output;
    EXPECT_NE(run.output.find("every answered pixel is ambiguous"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("median"), std::string::npos) << run.output;
}

// A rock of first-order greys, as a camera's white balance leaves them (neutral, where the eye's
// chart shows them bluish), with its open field's levels given or estimated from the picture: a
// brighter grey reads a higher retardation of the first order, a lower bound (all but the
// brightest, which may be the first order's white itself), and a dimmed white of a high order
// that fits it too is named as the other order.
TEST(MapGreys, ABrighterFirstOrderGreyReadsAHigherRetardation) {
    TempDir dir;
    const int levels[] = {20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220};
    const int width = static_cast<int>(std::size(levels));
    writeImage(dir.path() + "/greys.png", width, 2,
               3, [&](int x, int, int) { return static_cast<unsigned char>(levels[x]); });
    for (const bool white : {true, false}) {
        SCOPED_TRACE(white ? "--white" : "estimated");
        std::vector<std::string> arguments = {"map", dir.path() + "/greys.png", "--illuminant",
                                              kTestIlluminant, "--output",
                                              dir.path() + "/map.csv"};
        if (white) {
            arguments.insert(arguments.end(), {"--white", "255,255,255"});
        }
        const ChartRun run = runChart(arguments);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_GE(summaryNumber(run.output, "lower-bound "), 2.0 * (width - 2)) << run.output;
        const std::vector<MappedPixel> pixels = readMapCsv(readFile(dir.path() + "/map.csv"));
        ASSERT_EQ(pixels.size(), 2u * width);
        for (int y = 0; y < 2; ++y) {
            double previous = 0.0;
            for (int x = 0; x < width; ++x) {
                const MappedPixel& pixel = pixels[static_cast<std::size_t>(y * width + x)];
                SCOPED_TRACE(::testing::Message() << "grey " << levels[x] << ": " << pixel.nm
                                                  << " nm, " << pixel.flags);
                if (pixel.flags == "dark") {
                    // Below 1 % of the open field's light: no hue, and no answer.
                    EXPECT_EQ(levels[x], 20);
                    EXPECT_TRUE(std::isnan(pixel.nm));
                    continue;
                }
                EXPECT_GT(pixel.nm, previous);
                EXPECT_LT(pixel.nm, 551.0);
                previous = pixel.nm;
                if (x + 1 < width) {
                    EXPECT_NE(pixel.flags.find("lower-bound"), std::string::npos);
                }
                EXPECT_TRUE(std::isnan(pixel.otherNm) || pixel.otherNm > 551.0);
            }
        }
    }
}

// One comparison, one answer: with the open field at full scale, each pixel's key is its own
// colour, and the map answers it as lookup answers that colour typed in. The colours: rows of the
// chart, greys, and others from the whole cube.
TEST(MapLookup, EachPixelAnswersAsLookupAnswersItsColour) {
    TempDir dir;
    std::vector<std::array<unsigned char, 3>> colours;
    const std::vector<ChartRow>& rows = testRows();
    for (std::size_t i = 7; i < rows.size(); i += 61) {
        colours.push_back({rows[i].shown.red, rows[i].shown.green, rows[i].shown.blue});
    }
    for (unsigned char grey : {30, 90, 150, 210}) {
        colours.push_back({grey, grey, grey});
    }
    unsigned state = 12345;
    for (int i = 0; i < 12; ++i) {
        std::array<unsigned char, 3> colour{};
        for (unsigned char& channel : colour) {
            state = state * 1103515245u + 12345u;
            channel = static_cast<unsigned char>(state >> 24);
        }
        colours.push_back(colour);
    }
    const int width = static_cast<int>(colours.size());
    writeImage(dir.path() + "/colours.png", width, 1, 3,
               [&](int x, int, int band) { return colours[x][band]; });
    const ChartRun map =
        runChart({"map", dir.path() + "/colours.png", "--white", "255,255,255", "--illuminant",
                  kTestIlluminant, "--output", dir.path() + "/map.csv"});
    ASSERT_EQ(map.status, 0) << map.errors;
    const std::vector<MappedPixel> pixels = readMapCsv(readFile(dir.path() + "/map.csv"));
    ASSERT_EQ(pixels.size(), colours.size());
    for (const MappedPixel& pixel : pixels) {
        const auto& c = colours[pixel.x];
        const std::string colour =
            std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
        SCOPED_TRACE(colour);
        if (pixel.flags == "dark") {
            // Too dark to carry a hue: a map leaves it unanswered, where lookup names the
            // nearest colour typed in. Only the darkest of the colours are.
            EXPECT_TRUE(std::isnan(pixel.nm));
            EXPECT_LT(std::max({c[0], c[1], c[2]}), 40);
            continue;
        }
        const ChartRun lookup = runChart({"lookup", colour, "--illuminant", kTestIlluminant});
        ASSERT_EQ(lookup.status, 0) << lookup.errors;
        // The table's lines under its heading and header: the nearest first. Where the nearest
        // of another order fits alike (within ΔE*ab 2.3, the table's rounding aside) and is the
        // lower, the map gives that one.
        std::istringstream table(lookup.output);
        std::string line;
        std::getline(table, line);
        std::getline(table, line);
        struct Place {
            double nm;
            std::string order;
            double deltaE;
        };
        std::vector<Place> places;
        for (Place place{}; table >> place.nm >> place.order >> place.deltaE;) {
            places.push_back(place);
            std::getline(table, line);
        }
        ASSERT_FALSE(places.empty()) << lookup.output;
        double nm = places.front().nm;
        const auto other = std::find_if(places.begin(), places.end(), [&](const Place& place) {
            return place.order != places.front().order;
        });
        if (other != places.end() && other->deltaE - places.front().deltaE <= 2.3 &&
            other->nm < nm) {
            nm = other->nm;
        }
        EXPECT_EQ(pixel.nm, nm) << lookup.output;
    }
}

// The lamp's light at a longer exposure than the open field's, as a photograph with the analyser
// out and other settings would be: brighter than crossed polars pass any grain, and the map says
// so.
TEST(MapSummary, APictureBrighterThanCrossedPolarsIsWarnedOf) {
    TempDir dir;
    Camera longer;
    Camera shorter;
    shorter.exposure = 0.6 * longer.exposure;
    writeOpenField(dir.path() + "/lamp.png", 40, 8, longer);
    writeOpenField(dir.path() + "/open.png", 40, 8, shorter);
    const ChartRun run =
        runChart({"map", dir.path() + "/lamp.png", "--flat", dir.path() + "/open.png",
                  "--illuminant", kTestIlluminant, "--output", dir.path() + "/map.tif"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(summaryNumber(run.output, "brighter "), 320.0) << run.output;
    EXPECT_NE(run.errors.find("brighter than crossed polars pass any grain"), std::string::npos)
        << run.errors;
}

}  // namespace
}  // namespace mavo::testing
