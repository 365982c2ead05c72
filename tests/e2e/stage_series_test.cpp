// mavo-chart map and profile on photographs of the simulated thin section (tools/thin_section):
// a stage series read grain by grain against the truth, the same pixels answered alike by the
// TIFF, the CSV and profile with and without the open field, the plate and a stage series, and
// the series it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/chart_run.h"
#include "e2e/map_run.h"
#include "map_score.h"
#include "section_images.h"
#include "support/child_process.h"
#include "support/text_files.h"
#include "truth_file.h"

namespace mavo::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kAngles = {"0", "22.5", "45", "67.5"};

// Photographs the section of `seed` into `folder`: s-A.png at each of `angles` (s.png for one),
// open.png, plate.png (a 530 nm plate, at the first angle), truth.csv and labels.png, with noise
// of σ = `noise` levels. Eye rendering (no camera), so that the chart's colours are the
// photograph's; CIE A.
void photograph(const std::string& folder, const std::string& size, int grains, int seed,
                const std::vector<std::string>& angles, int noise = 2) {
    std::string stage;
    for (const std::string& angle : angles) {
        stage += (stage.empty() ? "" : ",") + angle;
    }
    const ProgramRun run = runProgram({THIN_SECTION_BINARY,
                                       "--size",
                                       size,
                                       "--grains",
                                       std::to_string(grains),
                                       "--seed",
                                       std::to_string(seed),
                                       "--noise",
                                       std::to_string(noise),
                                       "--stage",
                                       stage,
                                       "--plate",
                                       "530",
                                       "--photo",
                                       folder + "/s.png",
                                       "--open",
                                       folder + "/open.png",
                                       "--plate-photo",
                                       folder + "/plate.png",
                                       "--truth",
                                       folder + "/truth.csv",
                                       "--labels",
                                       folder + "/labels.png"});
    ASSERT_EQ(run.status, 0) << run.errors;
}

std::vector<std::string> seriesOf(const std::string& folder,
                                  const std::vector<std::string>& angles) {
    std::vector<std::string> paths;
    for (const std::string& angle : angles) {
        paths.push_back(folder + "/s-" + angle + ".png");
    }
    return paths;
}

std::vector<std::string> joinedWith(std::vector<std::string> first,
                                    const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Four stage angles with the open field read every grain above 50 nm, whatever its azimuth,
// and its extinction angle; the brightest field is each grain on the diagonal.
TEST(StageSeries, FourAnglesReadEveryGrainAndItsExtinctionWhateverItsAzimuth) {
    TempDir dir;
    photograph(dir.path(), "480x400", 70, 11, kAngles);
    const ChartRun run = runChart(
        joinedWith(joinedWith({"map"}, seriesOf(dir.path(), kAngles)),
                   {"--stage", "0,22.5,45,67.5", "--flat", dir.path() + "/open.png", "--illuminant",
                    "a", "--output", dir.path() + "/map.tif", "--extinction",
                    dir.path() + "/ext.tif", "--brightest", dir.path() + "/bright.png"}));
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(summaryNumber(run.output, "lower-bound "), 0.0) << run.output;
    int width = 0, height = 0;
    const std::vector<std::uint16_t> labels =
        readLabelImage(dir.path() + "/labels.png", width, height);
    const std::vector<TruthGrain> truth = readTruth(dir.path() + "/truth.csv");
    int mapWidth = 0, mapHeight = 0;
    const std::vector<float> map = readFloatImage(dir.path() + "/map.tif", mapWidth, mapHeight);
    ASSERT_EQ(mapWidth, width);
    ASSERT_EQ(mapHeight, height);

    ScoreQuestion question;
    question.leastSin2TwoTau = 0.0;  // every azimuth
    question.leastRetardationNm = 50.0;
    const Score retardation = scoreRetardation(map, labels, truth, question);
    EXPECT_GE(retardation.grains.size(), 50u);
    EXPECT_GE(retardation.share(), 0.95)
        << retardation.within << " of " << retardation.grains.size();

    const std::vector<float> extinction = readFloatImage(dir.path() + "/ext.tif", width, height);
    question.leastRetardationNm = 100.0;
    const Score angles = scoreExtinction(extinction, labels, truth, question);
    EXPECT_GE(angles.grains.size(), 40u);
    EXPECT_GE(angles.share(), 0.95) << angles.within << " of " << angles.grains.size();
    for (float degrees : extinction) {
        ASSERT_TRUE(std::isnan(degrees) || (degrees >= 0.0f && degrees < 90.0f)) << degrees;
    }

    // At its brightest a grain is at least as bright as in any photograph of the series, and not
    // much brighter than at its best turn (sin²2τ ≥ 0.85 among four angles 22.5° apart).
    const std::vector<unsigned char> bright =
        readRgbImage(dir.path() + "/bright.png", width, height);
    std::vector<std::vector<unsigned char>> series;
    for (const std::string& path : seriesOf(dir.path(), kAngles)) {
        series.push_back(readRgbImage(path, width, height));
    }
    int checked = 0;
    for (std::size_t i = 0; i < labels.size(); i += 97) {
        const auto sum = [&](const std::vector<unsigned char>& image) {
            return image[3 * i] + image[3 * i + 1] + image[3 * i + 2];
        };
        int brightest = 0;
        for (const auto& photo : series) {
            brightest = std::max(brightest, sum(photo));
        }
        if (labels[i] == 0 || brightest < 150) {
            continue;
        }
        ++checked;
        EXPECT_GE(sum(bright) + 12, brightest) << i;
        EXPECT_LE(sum(bright), 1.15 * brightest + 12) << i;
    }
    EXPECT_GT(checked, 200);
}

// The plate photograph is taken at the first angle only. A series with it pairs the pixels whose
// grain lies near a diagonal there (the CSV's plate column add or sub) and answers the others from
// the series alone (the column empty): it reads the grains whatever their azimuth, each grain the
// series alone reads on the same photographs among them.
TEST(StageSeries, ThePlateJoinsASeriesOnlyWhereItsGrainLiesNearTheDiagonal) {
    TempDir dir;
    photograph(dir.path(), "480x400", 70, 11, kAngles);
    const std::vector<std::string> series =
        joinedWith(seriesOf(dir.path(), kAngles), {"--stage", "0,22.5,45,67.5", "--flat",
                                                  dir.path() + "/open.png", "--illuminant", "a"});
    const ChartRun alone =
        runChart(joinedWith(joinedWith({"map"}, series), {"--output", dir.path() + "/alone.tif"}));
    ASSERT_EQ(alone.status, 0) << alone.errors;
    const ChartRun paired = runChart(joinedWith(
        joinedWith({"map"}, series),
        {"--with-plate", dir.path() + "/plate.png", "--plate", "530", "--output",
         dir.path() + "/plate.tif", "--output", dir.path() + "/plate.csv"}));
    ASSERT_EQ(paired.status, 0) << paired.errors;

    int width = 0, height = 0;
    const std::vector<std::uint16_t> labels =
        readLabelImage(dir.path() + "/labels.png", width, height);
    const std::vector<TruthGrain> truth = readTruth(dir.path() + "/truth.csv");
    ScoreQuestion question;
    question.leastSin2TwoTau = 0.0;  // every azimuth
    question.leastRetardationNm = 50.0;
    const Score seriesAlone = scoreRetardation(readFloatImage(dir.path() + "/alone.tif", width,
                                                              height),
                                               labels, truth, question);
    const Score withPlate = scoreRetardation(readFloatImage(dir.path() + "/plate.tif", width,
                                                            height),
                                             labels, truth, question);
    ASSERT_EQ(withPlate.grains.size(), seriesAlone.grains.size());
    EXPECT_GE(withPlate.grains.size(), 50u);
    EXPECT_GE(withPlate.share(), 0.95) << withPlate.within << " of " << withPlate.grains.size();
    EXPECT_GE(withPlate.within, seriesAlone.within);
    for (std::size_t i = 0; i < withPlate.grains.size(); ++i) {
        const GrainVerdict& grain = withPlate.grains[i];
        EXPECT_TRUE(grain.within || !seriesAlone.grains[i].within)
            << "grain " << grain.id << " of " << grain.truth << " nm read as " << grain.median;
    }

    // Every pixel of a grain far from the diagonal at the first angle (sin²2τ < 0.5) answered
    // without the plate, nearly every one of a grain near it (≥ 0.95) with it; the summary counts
    // the pairs.
    std::vector<double> sin2TwoTau(65536, -1.0);
    for (const TruthGrain& grain : truth) {
        sin2TwoTau[grain.id] = grain.sin2TwoTau;
    }
    std::size_t far = 0, farPaired = 0, near = 0, nearPaired = 0, pairs = 0;
    for (const MappedPixel& pixel : readMapCsv(readFile(dir.path() + "/plate.csv"))) {
        const double s = sin2TwoTau[labels[static_cast<std::size_t>(pixel.y) * width + pixel.x]];
        const bool isPair = !pixel.plate.empty();
        ASSERT_TRUE(!isPair || pixel.plate == "add" || pixel.plate == "sub") << pixel.plate;
        pairs += isPair;
        if (s >= 0.0 && s < 0.5) {
            ++far;
            farPaired += isPair;
        } else if (s >= 0.95) {
            ++near;
            nearPaired += isPair;
        }
    }
    EXPECT_GT(far, 10000u);
    EXPECT_EQ(farPaired, 0u);
    EXPECT_GT(near, 5000u);
    EXPECT_GE(nearPaired, 0.95 * near);
    EXPECT_EQ(summaryNumber(paired.output, "paired with the plate "), pairs) << paired.output;
}

// Where the stage itself turned, each photograph is turned back about its centre: the grains that
// every photograph shows (within the circle the turn keeps in the frame) read as in register, and
// without the centre the series is out of register and reads wrong.
TEST(StageSeries, AStageTurnedAboutItsCentreIsTurnedBack) {
    TempDir dir;
    const ProgramRun section = runProgram({THIN_SECTION_BINARY,
                                           "--size",
                                           "400x300",
                                           "--grains",
                                           "60",
                                           "--seed",
                                           "11",
                                           "--noise",
                                           "2",
                                           "--stage",
                                           "0,22.5,45,67.5",
                                           "--stage-centre",
                                           "200,150",
                                           "--photo",
                                           dir.path() + "/s.png",
                                           "--open",
                                           dir.path() + "/open.png",
                                           "--truth",
                                           dir.path() + "/truth.csv",
                                           "--labels",
                                           dir.path() + "/labels.png"});
    ASSERT_EQ(section.status, 0) << section.errors;
    int width = 0, height = 0;
    const std::vector<std::uint16_t> labels =
        readLabelImage(dir.path() + "/labels.png", width, height);
    std::vector<bool> outside(65536, false);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = x + 0.5 - 200.0, dy = y + 0.5 - 150.0;
            if (std::hypot(dx, dy) > 148.0) {
                outside[labels[static_cast<std::size_t>(y) * width + x]] = true;
            }
        }
    }
    std::vector<TruthGrain> inside;
    for (const TruthGrain& grain : readTruth(dir.path() + "/truth.csv")) {
        if (!outside[grain.id]) {
            inside.push_back(grain);
        }
    }
    ScoreQuestion question;
    question.leastSin2TwoTau = 0.0;
    question.leastRetardationNm = 50.0;
    for (const bool turnedBack : {true, false}) {
        SCOPED_TRACE(turnedBack ? "turned back" : "as taken");
        // A file of its own each: libvips keeps a file it has read.
        const std::string output = dir.path() + (turnedBack ? "/back.tif" : "/taken.tif");
        std::vector<std::string> line =
            joinedWith(joinedWith({"map"}, seriesOf(dir.path(), kAngles)),
                       {"--stage", "0,22.5,45,67.5", "--flat", dir.path() + "/open.png",
                        "--illuminant", "a", "--output", output});
        if (turnedBack) {
            line = joinedWith(line, {"--stage-centre", "200,150"});
        }
        const ChartRun run = runChart(line);
        ASSERT_EQ(run.status, 0) << run.errors;
        const Score score =
            scoreRetardation(readFloatImage(output, width, height), labels, inside, question);
        EXPECT_GE(score.grains.size(), 15u);
        if (turnedBack) {
            EXPECT_GE(score.share(), 0.95) << score.within << " of " << score.grains.size();
        } else {
            EXPECT_LT(score.share(), 0.5) << score.within << " of " << score.grains.size();
        }
    }
}

// The same pixels answered alike: map's CSV and TIFF, and profile's samples along a line (the
// colour it compares is the one map answers: where both find one row, the same distance; the
// samples map finds dark are left out), for every way of giving a field.
struct Sources {
    bool openField;
    bool plate;
    bool stageSeries;
};

class PixelPipelineAgreement : public ::testing::TestWithParam<Sources> {};

TEST_P(PixelPipelineAgreement, CsvTiffAndProfileAnswerAPixelAlike) {
    const Sources sources = GetParam();
    TempDir dir;
    // Without noise each grain is a few colours, searched quickly.
    photograph(dir.path(), "200x150", 20, 5, kAngles, 0);
    std::vector<std::string> arguments = sources.stageSeries
                                             ? seriesOf(dir.path(), kAngles)
                                             : std::vector<std::string>{dir.path() + "/s-45.png"};
    if (sources.stageSeries) {
        arguments = joinedWith(arguments, {"--stage", "0,22.5,45,67.5"});
    }
    if (sources.openField) {
        arguments = joinedWith(arguments, {"--flat", dir.path() + "/open.png"});
    }
    arguments = joinedWith(arguments, {"--illuminant", "a"});
    const std::vector<std::string> plate =
        sources.plate
            ? std::vector<std::string>{"--with-plate", dir.path() + "/plate.png", "--plate", "530"}
            : std::vector<std::string>{};
    // A series' extinction angles, in the TIFF and in the CSV's column.
    const std::vector<std::string> extinction =
        sources.stageSeries ? std::vector<std::string>{"--extinction", dir.path() + "/ext.tif"}
                            : std::vector<std::string>{};
    const ChartRun tiff = runChart(joinedWith(
        joinedWith({"map"}, arguments),
        joinedWith(joinedWith(plate, extinction), {"--output", dir.path() + "/m.tif"})));
    ASSERT_EQ(tiff.status, 0) << tiff.errors;
    const ChartRun csv = runChart(joinedWith(
        joinedWith({"map"}, arguments), joinedWith(plate, {"--output", dir.path() + "/m.csv"})));
    ASSERT_EQ(csv.status, 0) << csv.errors;
    EXPECT_EQ(tiff.output, csv.output);  // the same counts and quartiles

    int width = 0, height = 0;
    const std::vector<float> values = readFloatImage(dir.path() + "/m.tif", width, height);
    const std::vector<MappedPixel> pixels = readMapCsv(readFile(dir.path() + "/m.csv"));
    ASSERT_EQ(pixels.size(), values.size());
    const std::size_t answered = expectTiffAsCsv(values, width, pixels);
    EXPECT_GT(answered, pixels.size() / 2);
    const std::string header = lines(readFile(dir.path() + "/m.csv")).front();
    EXPECT_EQ(header.find("extinction_deg") != std::string::npos, sources.stageSeries) << header;
    if (sources.stageSeries) {
        int extinctionWidth = 0, extinctionHeight = 0;
        const std::vector<float> angles =
            readFloatImage(dir.path() + "/ext.tif", extinctionWidth, extinctionHeight);
        ASSERT_EQ(angles.size(), pixels.size());
        // Most grains turn to extinction and back; the dark gaps between them tell none.
        const std::size_t told =
            expectTiffAsCsv(angles, width, pixels, &MappedPixel::extinctionDeg);
        EXPECT_GT(told, pixels.size() / 2);
        EXPECT_LT(told, pixels.size());
    }
    if (sources.plate) {
        return;  // profile reads no plate photograph
    }

    const int row = 75;
    const ChartRun profile = runChart(joinedWith(
        joinedWith({"profile"}, arguments), {"--from", "0," + std::to_string(row), "--to",
                                             std::to_string(width - 1) + "," + std::to_string(row),
                                             "--output", dir.path() + "/p.csv"}));
    ASSERT_EQ(profile.status, 0) << profile.errors;
    std::vector<const MappedPixel*> lit;
    for (const MappedPixel& pixel : pixels) {
        if (pixel.y == row && pixel.flags.find("dark") == std::string::npos) {
            lit.push_back(&pixel);
        }
    }
    const std::vector<std::string> samples = lines(readFile(dir.path() + "/p.csv"));
    ASSERT_EQ(samples.size(), lit.size() + 1) << "the samples map finds dark are left out";
    int sameRow = 0;
    for (std::size_t i = 0; i < lit.size(); ++i) {
        // sample,x,y,measured,fitted_nm,fitted,delta_e_ab,flags
        const std::vector<std::string> fields = splitFields(samples[i + 1]);
        ASSERT_EQ(fields.size(), 8u) << samples[i + 1];
        ASSERT_EQ(std::stoi(fields[1]), lit[i]->x);
        if (std::stod(fields[4]) == lit[i]->nm) {
            ++sameRow;
            EXPECT_NEAR(std::stod(fields[6]), lit[i]->distance, 1e-4) << samples[i + 1];
        }
    }
    EXPECT_GE(sameRow, 5);  // the fit follows the line, map each pixel: some rows are the same
}

INSTANTIATE_TEST_SUITE_P(Fields, PixelPipelineAgreement,
                         ::testing::Values(Sources{true, false, false},
                                           Sources{false, false, false}, Sources{true, true, false},
                                           Sources{false, true, false}, Sources{true, false, true},
                                           Sources{false, false, true}, Sources{true, true, true},
                                           Sources{false, true, true}),
                         [](const ::testing::TestParamInfo<Sources>& info) {
                             return std::string(info.param.openField ? "Open" : "NoOpen") +
                                    (info.param.plate ? "Plate" : "NoPlate") +
                                    (info.param.stageSeries ? "Series" : "One");
                         });

// A series that cannot be fitted, and an output onto one of its images, are refused with one line
// and status 2, and nothing is written.
TEST(StageSeries, ASeriesThatCannotBeFittedOrAnOutputOntoItIsRefused) {
    TempDir dir;
    photograph(dir.path(), "120x90", 8, 3, kAngles);
    const std::string other = dir.path() + "/other";
    fs::create_directory(other);
    photograph(other, "100x90", 8, 3, {"45"});
    const std::string a = dir.path() + "/s-0.png", b = dir.path() + "/s-22.5.png",
                      c = dir.path() + "/s-45.png";
    const struct {
        std::vector<std::string> line;
        const char* reason;
    } kCases[] = {
        {{a, b, c, "--stage", "0,22.5,90"}, "at least three stage angles distinct modulo 90"},
        {{a, b, "--stage", "0,22.5"}, "at least three stage angles distinct modulo 90"},
        {{a, b, c, "--stage", "0,22.5"}, "--stage gives 2 angles for 3 images: give one angle per image"},
        {{a, "--stage", "0,22.5,45"}, "--stage gives 3 angles for 1 image: give one angle per image"},
        {{a, b, c, "--stage", "45"}, "--stage gives 1 angle for 3 images:"},
        {{a, b, c}, "give --stage"},
        {{a, b, other + "/s.png", "--stage", "0,22.5,45"}, "one field with one camera"},
        {{a, "--extinction", dir.path() + "/ext.tif"}, "--extinction needs a stage series"},
        {{a, b, c, "--stage", "0,22.5,45", "--extinction", dir.path() + "/ext.png"},
         "--extinction writes a TIFF"},
        {{a, b, c, "--stage", "0,22.5,45", "--brightest", c}, "is the image"},
        {{a, b, c, "--stage", "0,22.5,45", "--azimuth", "30"}, "leave out --azimuth"},
    };
    for (const auto& refused : kCases) {
        SCOPED_TRACE(refused.reason);
        for (const char* command : {"map", "profile"}) {
            SCOPED_TRACE(command);
            std::vector<std::string> line = joinedWith({command}, refused.line);
            if (std::string(command) == "map") {
                line = joinedWith(line, {"--output", dir.path() + "/map.tif"});
            } else if (std::find(line.begin(), line.end(), "--extinction") == line.end() &&
                       std::find(line.begin(), line.end(), "--brightest") == line.end()) {
                line = joinedWith(line, {"--from", "1,1", "--to", "50,50"});
            } else {
                continue;  // profile takes no --extinction or --brightest
            }
            expectRefusal(runChart(line), refused.reason);
            EXPECT_FALSE(fs::exists(dir.path() + "/map.tif"));
            EXPECT_FALSE(fs::exists(dir.path() + "/ext.tif"));
        }
    }
}

}  // namespace
}  // namespace mavo::testing
