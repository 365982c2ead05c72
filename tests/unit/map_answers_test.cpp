// The map's values: a pixel's levels to its share of the open field, the answer per colour and
// its flags, the table shared by threads, the statistics, and the rising profile's fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <thread>

#include "colorimetry/srgb_space.h"
#include "colorimetry/colour_difference.h"
#include "retardation/colour_cells.h"
#include "retardation/distinct_count.h"
#include "retardation/exposure.h"
#include "retardation/map_answers.h"
#include "retardation/map_statistics.h"
#include "retardation/retardation_profile.h"

namespace mavo {
namespace {

unsigned levelOf(double linear, int bits) {
    const double fullScale = bits == 8 ? 255.0 : 65535.0;
    return static_cast<unsigned>(std::lround(encodeSrgb(std::min(1.0, linear)) * fullScale));
}

// Whatever the exposure and white balance, image over open field gives back the share.
TEST(Calibration, ImageOverOpenFieldIsTheShare) {
    const Vector3 shares[] = {{0.05, 0.2, 0.6}, {0.9, 0.5, 0.1}, {0.3, 0.3, 0.3}};
    const Vector3 cameras[] = {{1.0, 1.0, 1.0}, {0.64, 0.8, 0.96}, {0.96, 0.64, 0.8}};
    for (int bits : {8, 16}) {
        const Calibration calibration(bits, bits);
        for (const Vector3& share : shares) {
            for (const Vector3& camera : cameras) {
                SCOPED_TRACE(std::to_string(bits) + " bits, share " + std::to_string(share[0]) +
                             ", gain " + std::to_string(camera[0]));
                unsigned levels[3];
                unsigned open[3];
                for (int c = 0; c < 3; ++c) {
                    levels[c] = levelOf(share[c] * camera[c], bits);
                    open[c] = levelOf(camera[c], bits);
                }
                const Vector3 measured = calibration.share(levels, open);
                const Vector3 keyed = linearOfKey(calibration.key(levels, open));
                for (int c = 0; c < 3; ++c) {
                    // 8-bit levels and the key's 8 bits each round by up to half a level.
                    EXPECT_NEAR(measured[c], share[c], 0.03 * share[c] + 0.002);
                    EXPECT_NEAR(keyed[c], share[c], 0.05 * share[c] + 0.003);
                }
            }
        }
    }
}

TEST(Calibration, FullScaleIsClipped) {
    const Calibration eight(8, 0);
    const Calibration sixteen(16, 0);
    const unsigned clipped8[] = {10, 255, 10};
    const unsigned below8[] = {254, 254, 254};
    const unsigned clipped16[] = {65535, 10, 10};
    const unsigned below16[] = {255, 255, 255};
    EXPECT_TRUE(eight.clipped(clipped8));
    EXPECT_FALSE(eight.clipped(below8));
    EXPECT_TRUE(sixteen.clipped(clipped16));
    EXPECT_FALSE(sixteen.clipped(below16));  // 255 is dim at 16 bits
}

// The tables give each pixel the key and the flags that its shares give, at every level of each
// channel (with every level of the open field's), the others at random: brighter channels, an open
// field of 0 (NaN) in any channel, full scale.
TEST(Calibration, TablesGiveTheKeyAndFlagsOfTheShares) {
    const struct {
        const char* name;
        int bits;
        int flatBits;
        std::optional<Vector3> white;
    } cases[] = {
        {"8 bits, full scale white", 8, 0, std::nullopt},
        {"8 bits, a white", 8, 0, Vector3{0.9, 0.45, 0.7}},
        {"16 bits, a white", 16, 0, Vector3{0.5, 0.95, 0.8}},
        {"8 bits, an open field", 8, 8, std::nullopt},
    };
    std::mt19937 random(11);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Calibration calibration(c.bits, c.flatBits, c.white);
        ASSERT_TRUE(calibration.tabled());
        const unsigned levels = 1u << c.bits;
        const unsigned flatLevels = 1u << c.flatBits;
        for (int channel = 0; channel < 3; ++channel) {
            for (unsigned level = 0; level < levels; ++level) {
                for (unsigned flat = 0; flat < flatLevels; ++flat) {
                    unsigned image[3];
                    unsigned open[3];
                    for (int other = 0; other < 3; ++other) {
                        image[other] = random() % levels;
                        open[other] = random() % flatLevels;
                    }
                    image[channel] = level;
                    open[channel] = flat;
                    const Vector3 share = calibration.share(image, open);
                    const LevelsKey key = calibration.levelsKey(image, open);
                    ASSERT_EQ(key.key, calibration.keyOf(share));
                    ASSERT_EQ(key.brighter, brighterThanOpenField(share));
                    ASSERT_EQ(key.clipped, calibration.clipped(image));
                }
            }
        }
    }
    // An open field of 0 in the first channel and a brighter second one: not brighter, as the
    // shares tell it.
    const Calibration flat(8, 8);
    const unsigned image[] = {10, 200, 10};
    const unsigned open[] = {0, 100, 100};
    EXPECT_FALSE(flat.levelsKey(image, open).brighter);
    EXPECT_FALSE(brighterThanOpenField(flat.share(image, open)));
    const unsigned secondDark[] = {100, 0, 100};
    const unsigned firstBright[] = {200, 10, 10};
    EXPECT_TRUE(flat.levelsKey(firstBright, secondDark).brighter);
    // Beyond the bits a table holds, none is made.
    EXPECT_FALSE(Calibration(16, 8).tabled());
}

// Distances with two places: the nearest at row 100 (250 nm, 1st order), another at row 500
// (1250 nm, 3rd order).
std::vector<double> twoPlaces(double nearest, double other) {
    std::vector<double> distance(kRetardationSteps, 60.0);
    for (int i = 0; i < kRetardationSteps; ++i) {
        distance[i] = std::min({60.0, nearest + std::abs(i - 100), other + std::abs(i - 500)});
    }
    return distance;
}

std::vector<double> chartNm() {
    std::vector<double> nm;
    for (int i = 0; i < kRetardationSteps; ++i) {
        nm.push_back(retardationNm(i));
    }
    return nm;
}

TEST(MapAnswer, FlagsFromTheNearestAndTheOtherOrder) {
    const struct {
        const char* name;
        double nearest, other, margin;
        unsigned flags;
    } cases[] = {
        {"clear", 1.0, 9.0, 3.0, 0},
        {"other order within the margin", 1.0, 3.5, 3.0, kAmbiguousPixel},
        {"other order just beyond it", 1.0, 4.5, 3.0, 0},
        {"a wider margin", 1.0, 9.0, 10.0, kAmbiguousPixel},
        {"nothing alike", 12.0, 30.0, 3.0, kUnlikePixel},
        {"nothing alike, and ambiguous", 12.0, 13.0, 3.0, kUnlikePixel | kAmbiguousPixel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelAnswer answer = answerOfDistances(twoPlaces(c.nearest, c.other), chartNm(),
                                                     c.margin);
        EXPECT_EQ(answer.row, 100);
        EXPECT_EQ(answer.otherRow, 500);
        EXPECT_FLOAT_EQ(answer.distance, static_cast<float>(c.nearest));
        EXPECT_FLOAT_EQ(answer.otherDistance, static_cast<float>(c.other));
        EXPECT_EQ(answer.flags, c.flags);
    }
}

TEST(MapAnswer, NoOtherOrderAndNoRow) {
    std::vector<double> distance(kRetardationSteps, INFINITY);
    EXPECT_FALSE(answerOfDistances(distance, chartNm(), 3.0).answered());
    distance[100] = 2.0;
    distance[150] = 1.0;  // 375 nm, the same 1st order
    const PixelAnswer answer = answerOfDistances(distance, chartNm(), 3.0);
    EXPECT_EQ(answer.row, 150);
    EXPECT_EQ(answer.otherRow, -1);
    EXPECT_EQ(answer.flags, 0u);
}

const std::vector<ChartRow>& rows() {
    static const std::vector<ChartRow> chart = computeChartRows(ColourMode::srgb, 1, 1);
    return chart;
}

ColourKey keyOfRow(int row) {
    const ShareQuantiser quantiser;
    const Rgb& rgb = rows()[row].rgb;
    return quantiser.key({decodeSrgb(rgb.r), decodeSrgb(rgb.g), decodeSrgb(rgb.b)});
}

// A row's own colour is answered with a place within a neighbourhood of that row, in its order.
TEST(MapAnswer, RowsOwnColourFindsTheRow) {
    const MapAnswers answers(rows(), nullptr, MapQuestion{});
    for (int row : {60, 140, 260, 420}) {
        SCOPED_TRACE(row);
        const PixelAnswer answer = answers.answer(keyOfRow(row));
        ASSERT_TRUE(answer.answered());
        EXPECT_LE(std::abs(answer.row - row), 4);
        EXPECT_LT(answer.distance, 2.0f);
    }
}

// Keys as a photograph gives them, crowded around a few colours each spread by a camera's noise
// of σ = 6 levels (so that many keys share each cell of the search's grid): the chart's rows
// dimmed at random, colours from anywhere in the cube, and dark ones; with as many keys drawn
// from the whole cube.
std::vector<ColourKey> crowdedKeys(unsigned seed, int crowds, int perCrowd) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 6.0);
    std::uniform_real_distribution<double> dimming(0.02, 1.0);
    const ShareQuantiser quantiser;
    std::vector<ColourKey> keys = {0x000000, 0xffffff, 0x808080, 0x202020, 0x030303, 0x000001};
    for (int crowd = 0; crowd < crowds; ++crowd) {
        double levels[3];
        if (crowd % 3 == 2) {
            for (double& level : levels) {
                level = static_cast<double>(random() % (crowd % 2 == 0 ? 256 : 48));
            }
        } else {
            const Rgb& rgb = rows()[random() % rows().size()].rgb;
            const double dim = dimming(random);
            const double row[] = {rgb.r, rgb.g, rgb.b};
            for (int c = 0; c < 3; ++c) {
                levels[c] = encodeSrgb(decodeSrgb(row[c]) * dim) * 255.0;
            }
        }
        for (int i = 0; i < perCrowd; ++i) {
            Vector3 share{};
            for (int c = 0; c < 3; ++c) {
                share[c] = decodeSrgb(std::clamp((levels[c] + noise(random)) / 255.0, 0.0, 1.0));
            }
            keys.push_back(quantiser.key(share));
            keys.push_back(random() & 0xffffff);
        }
    }
    return keys;
}

// Both tables give every thread the answer a fresh search gives (the brief one its row and flags),
// through a thread's recent answers too, and search each key once: keys alone in their cell of the
// grid and keys crowded in a few.
TEST(MapAnswer, SharedTablesAnswerAsASearch) {
    std::vector<ColourKey> keys;
    std::mt19937 random(5);
    for (int i = 0; i < 300; ++i) {
        keys.push_back(random() & 0xffffff);
    }
    // And keys that share cells of the search's grid, which the threads then set up together.
    for (const ColourKey key : crowdedKeys(41, 3, 100)) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(key);
        }
    }
    const ComparedRows compared = rowsAsShown(rows());
    for (const bool brief : {false, true}) {
        SCOPED_TRACE(brief ? "brief" : "whole");
        const MapAnswers shared(rows(), nullptr, MapQuestion{});
        std::vector<PixelAnswer> found[2];
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t) {
            threads.emplace_back([&, t] {
                RecentAnswers recent(shared);
                for (ColourKey key : keys) {
                    found[t].push_back(answerPixel(recent, {key, 0, false},
                                                   brief ? AnswerDetail::rowAndFlags
                                                         : AnswerDetail::whole));
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(shared.distinctColours(), keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            PixelAnswer fresh = answerOfDistances(
                linearRowDistances(linearOfKey(keys[i]), compared, {}, Comparison::asTheyAre),
                compared.retardationNm, kDefaultMarginDeltaE);
            if (luminanceOfLinearSrgb(linearOfKey(keys[i])) < kLeastHueLuminance) {
                fresh = PixelAnswer{};  // too dark to carry a hue: no answer
                fresh.flags = kDarkPixel;
            }
            for (const auto& answers : found) {
                EXPECT_EQ(answers[i].row, fresh.row);
                EXPECT_EQ(answers[i].flags, fresh.flags);
                if (!brief && fresh.answered()) {
                    EXPECT_EQ(answers[i].otherRow, fresh.otherRow);
                    EXPECT_FLOAT_EQ(answers[i].distance, fresh.distance);
                    EXPECT_FLOAT_EQ(answers[i].otherDistance, fresh.otherDistance);
                }
            }
        }
        if (!brief) {
            // The whole answers filled the brief table: the same row and flags, no colour
            // searched or counted again.
            for (std::size_t i = 0; i < keys.size(); ++i) {
                const PixelAnswer known = shared.brief(keys[i]);
                EXPECT_EQ(known.row, found[0][i].row);
                EXPECT_EQ(known.flags, found[0][i].flags);
            }
            EXPECT_EQ(shared.distinctColours(), keys.size());
        }
    }
}

// A colour too dark to carry a hue has no answer, however it is compared: a grain in extinction,
// a grain boundary and a grain too thin to tell look alike. The darkest colour that carries a hue
// is answered.
TEST(MapAnswer, DarkColours) {
    for (const Comparison comparison :
         {Comparison::asTheyAre, Comparison::dimmed, Comparison::anyBrightness}) {
        SCOPED_TRACE(static_cast<int>(comparison));
        MapQuestion question;
        question.comparison = comparison;
        const MapAnswers answers(rows(), nullptr, question);
        for (const ColourKey dark : {0x000000u, 0x101010u}) {
            const PixelAnswer answer = answers.answer(dark);
            EXPECT_FALSE(answer.answered()) << std::hex << dark;
            EXPECT_EQ(answer.flags, unsigned{kDarkPixel}) << std::hex << dark;
        }
        EXPECT_TRUE(answers.answer(0x202020).answered());
        EXPECT_EQ(answers.answer(keyOfRow(300)).flags & kDarkPixel, 0u);
    }
}

// Keys a map meets: any colour at all, and the chart's own colours dimmed and shaken by a
// camera's noise, with black, white and greys.
std::vector<ColourKey> searchedKeys(unsigned seed, int count) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 6.0);
    std::uniform_real_distribution<double> dimming(0.05, 1.0);
    std::vector<ColourKey> keys = {0x000000, 0xffffff, 0x808080, 0x202020, 0x030303};
    const ShareQuantiser quantiser;
    // Neutral greys up the first order's brightness, which a dimmed comparison reads by it.
    for (double share = 0.02; share < 0.95; share += 0.07) {
        keys.push_back(quantiser.key({share, share, share}));
    }
    while (static_cast<int>(keys.size()) < count) {
        if (keys.size() % 2 == 0) {
            keys.push_back(random() & 0xffffff);
            continue;
        }
        const Rgb& rgb = rows()[random() % rows().size()].rgb;
        const double dim = dimming(random);
        Vector3 share{};
        const double levels[] = {rgb.r, rgb.g, rgb.b};
        for (int c = 0; c < 3; ++c) {
            share[c] = decodeSrgb(std::clamp((encodeSrgb(decodeSrgb(levels[c]) * dim) * 255.0 +
                                              noise(random)) / 255.0, 0.0, 1.0));
        }
        keys.push_back(quantiser.key(share));
    }
    return keys;
}

void expectSameAnswer(const PixelAnswer& fast, const PixelAnswer& exhaustive) {
    EXPECT_EQ(fast.row, exhaustive.row);
    EXPECT_EQ(fast.otherRow, exhaustive.otherRow);
    // Bit for bit: the distances a map prints are these.
    EXPECT_EQ(std::isnan(fast.distance), std::isnan(exhaustive.distance));
    if (!std::isnan(exhaustive.distance)) {
        EXPECT_EQ(fast.distance, exhaustive.distance);
    }
    EXPECT_EQ(std::isnan(fast.otherDistance), std::isnan(exhaustive.otherDistance));
    if (!std::isnan(exhaustive.otherDistance)) {
        EXPECT_EQ(fast.otherDistance, exhaustive.otherDistance);
    }
    EXPECT_EQ(fast.flags, exhaustive.flags);
}

// The scan's rough distances lie within their tolerance of the exact ones, row by row, in every
// comparison (dimmed and at any brightness: rows scaled, below CIELAB's knee, and clipped).
TEST(MapAnswer, ScanIsWithinItsTolerance) {
    const ComparedRows compared = rowsAsShown(rows());
    const std::vector<ColourKey> keys = searchedKeys(29, 300);
    for (const Comparison comparison :
         {Comparison::asTheyAre, Comparison::dimmed, Comparison::anyBrightness}) {
        SCOPED_TRACE(static_cast<int>(comparison));
        const RowScan scan(compared, {}, comparison);
        double worst = 0.0;
        for (ColourKey key : keys) {
            const ScannedColour colour(linearOfKey(key));
            std::vector<double> rough(scan.size());
            scan.scan(colour, rough.data());
            for (double& distance : rough) {
                distance = std::sqrt(distance);
            }
            const std::vector<double> exact =
                linearRowDistances(colour.linear, compared, {}, comparison);
            for (std::size_t i = 0; i < exact.size(); ++i) {
                ASSERT_EQ(std::isinf(rough[i]), std::isinf(exact[i])) << std::hex << key << " " << i;
                if (std::isfinite(exact[i])) {
                    worst = std::max(worst, std::abs(rough[i] - exact[i]));
                }
            }
        }
        EXPECT_LE(worst, kScanTolerance);
    }
}

// The map's search, which works most distances out only roughly, answers every colour as the
// straightforward search of every row does: the same places, distances and flags, in each
// comparison, within limits of order and retardation or none, and for pairs with the plate.
// The limits of order and retardation the searches are compared within: none, and each kind.
struct NamedLimits {
    const char* name;
    LookupLimits limits;
};
std::vector<NamedLimits> limitCases() {
    LookupLimits orders;
    orders.lowestOrder = 2;
    orders.highestOrder = 3;
    LookupLimits range;
    range.lowestNm = 300.0;
    range.highestNm = 1500.0;
    return {{"no limits", {}}, {"orders 2 to 3", orders}, {"300 to 1500 nm", range}};
}

// The key of a colour's levels, each moved by noise and the colour dimmed by `dim`.
ColourKey noisyKey(const Rgb& rgb, double dim, std::mt19937& random) {
    std::normal_distribution<double> noise(0.0, 3.0);
    const ShareQuantiser quantiser;
    Vector3 share{};
    const double levels[] = {rgb.r, rgb.g, rgb.b};
    for (int c = 0; c < 3; ++c) {
        share[c] = decodeSrgb(std::clamp(
            (encodeSrgb(decodeSrgb(levels[c]) * dim) * 255.0 + noise(random)) / 255.0, 0.0, 1.0));
    }
    return quantiser.key(share);
}

TEST(MapAnswer, SearchAnswersAsTheExhaustiveSearch) {
    const std::vector<NamedLimits> limits = limitCases();
    Optics optics;
    optics.microscope.plateNm = 530.0;
    const PlateCharts plate = plateCharts(ColourMode::srgb, 1, 1, optics);
    const std::vector<ColourKey> keys = searchedKeys(27, 600);
    // Fewer pairs: each costs three searches the straightforward way. Unrelated colours, and
    // pairs as a photograph gives them: a grain's colour and the colour the plate makes of it (one
    // sense or the other), both with noise and dimmed alike, a few of each grain (so that their
    // colours share cells of the colour cube).
    std::vector<ColourKey> pairKeys(keys.begin(), keys.begin() + 120);
    std::vector<ColourKey> plateKeys = searchedKeys(28, 120);
    std::mt19937 random(30);
    for (int grain = 0; grain < 40; ++grain) {
        const std::size_t row = random() % rows().size();
        const double dim = std::uniform_real_distribution<double>(0.3, 1.0)(random);
        const std::vector<ChartRow>& sense = grain % 2 == 0 ? plate.adding : plate.subtracting;
        for (int pixel = 0; pixel < 4; ++pixel) {
            pairKeys.push_back(noisyKey(rows()[row].rgb, dim, random));
            plateKeys.push_back(noisyKey(sense[row].rgb, dim, random));
        }
    }
    int differing = 0;
    for (const Comparison comparison :
         {Comparison::asTheyAre, Comparison::dimmed, Comparison::anyBrightness}) {
        for (const auto& limit : limits) {
            for (const bool pairs : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << static_cast<int>(comparison) << ", " << limit.name
                             << (pairs ? ", pairs" : ""));
                MapQuestion question;
                question.limits = limit.limits;
                question.comparison = comparison;
                const MapAnswers answers(rows(), pairs ? &plate : nullptr, question);
                const std::vector<ColourKey>& plain = pairs ? pairKeys : keys;
                for (std::size_t i = 0; i < plain.size() && differing < 10; ++i) {
                    SCOPED_TRACE(testing::Message()
                                 << std::hex << plain[i] << " " << (pairs ? plateKeys[i] : 0));
                    const PixelAnswer fast = pairs ? answers.answer(plain[i], plateKeys[i])
                                                   : answers.answer(plain[i]);
                    const PixelAnswer exhaustive = pairs
                                                       ? answers.exhaustive(plain[i], plateKeys[i])
                                                       : answers.exhaustive(plain[i]);
                    expectSameAnswer(fast, exhaustive);
                    if (pairs) {
                        // Asked for the row and flags alone, a pair looks less far.
                        const PixelAnswer brief = answers.brief(plain[i], plateKeys[i]);
                        EXPECT_EQ(brief.row, exhaustive.row);
                        EXPECT_EQ(brief.flags, exhaustive.flags);
                    }
                    differing += testing::Test::HasFailure() ? 1 : 0;
                }
            }
        }
    }
}

// What a cell of the colour cube keeps holds for every key of it: each row it leaves out is
// farther than its reach, each row it keeps is at least its bound minus the key's distance from
// the cell's centre, and the nearest lies within nearestMost() of it. Every key of a few cells,
// dark, bright and in between, in each comparison, row by row.
TEST(MapAnswer, CellBoundsHoldForEveryKeyOfTheCell) {
    const ComparedRows compared = rowsAsShown(rows());
    std::vector<int> order;
    for (double nm : compared.retardationNm) {
        order.push_back(interferenceOrder(nm));
    }
    const std::vector<OrderRun> runs = orderRuns(order);
    constexpr unsigned kSide = 1u << ColourCells::kCellBits;
    const ColourKey corners[] = {0x000000, 0x081008, 0x304018, 0x605040, 0xa07858, 0xf8f8f8,
                                 0x28a0e0};
    for (const Comparison comparison :
         {Comparison::asTheyAre, Comparison::dimmed, Comparison::anyBrightness}) {
        const RowScan scan(compared, {}, comparison);
        for (const CellReach reach : {CellReach::rowAndFlags, CellReach::whole}) {
            const ColourCells cells(scan, runs, kDefaultMarginDeltaE, kDimmingDoubt, reach);
            for (const ColourKey corner : corners) {
                SCOPED_TRACE(testing::Message() << static_cast<int>(comparison) << " "
                                                << static_cast<int>(reach) << " " << std::hex
                                                << corner);
                EXPECT_EQ(cells.cell(corner), nullptr);  // the first key met
                const CellRows& cell = *cells.cell(corner);
                if (cell.rows.empty()) {
                    // Kept nothing: at any brightness, only where every key is too dark to search.
                    EXPECT_EQ(comparison, Comparison::anyBrightness);
                    EXPECT_LT(luminanceOfLinearSrgb(linearOfKey(corner | 0x070707)),
                              kLeastHueLuminance);
                    continue;
                }
                std::vector<double> least(compared.lab.size(), -INFINITY);
                std::vector<bool> listed(compared.lab.size(), false);
                for (std::size_t p = 0; p < cell.rows.size(); ++p) {
                    listed[cell.rows[p]] = true;
                    least[cell.rows[p]] = cell.least[p] * kLeastStep;
                }
                int failures = 0;
                for (unsigned k = 0; k < kSide * kSide * kSide && failures < 5; ++k) {
                    const ColourKey key = corner + ((k / (kSide * kSide)) << 16) +
                                          (((k / kSide) % kSide) << 8) + k % kSide;
                    const ScannedColour colour(linearOfKey(key));
                    if (comparison == Comparison::anyBrightness &&
                        colour.luminance < kLeastHueLuminance) {
                        continue;  // never searched
                    }
                    const double fromCentre = deltaEab(colour.lab, cell.centre);
                    const std::vector<double> distance =
                        linearRowDistances(colour.linear, compared, {}, comparison);
                    const double nearest = *std::min_element(distance.begin(), distance.end());
                    EXPECT_LE(nearest, cell.nearestMost + fromCentre);
                    for (std::size_t i = 0; i < distance.size(); ++i) {
                        if (std::isinf(distance[i])) {
                            continue;
                        }
                        const bool holds = listed[i] ? distance[i] >= least[i] - fromCentre
                                                     : distance[i] > cell.reach;
                        EXPECT_TRUE(holds) << "key " << key << " row " << i << " at "
                                           << distance[i] << (listed[i] ? " listed" : "");
                        failures += holds ? 0 : 1;
                    }
                }
            }
        }
    }
}

// The map's search through the grid of the colour cube (each key among its cell's rows only, the
// rest proved too far) answers as the straightforward search: whole answers bit for bit, and the
// row and flags of the two-byte table, in each comparison, with and without limits.
TEST(MapAnswer, CellSearchAnswersAsTheExhaustiveSearch) {
    int differing = 0;
    for (const Comparison comparison :
         {Comparison::asTheyAre, Comparison::dimmed, Comparison::anyBrightness}) {
        for (const NamedLimits& limit : limitCases()) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(comparison) << ", " << limit.name);
            MapQuestion question;
            question.limits = limit.limits;
            question.comparison = comparison;
            const MapAnswers answers(rows(), nullptr, question);
            // Most keys without limits; fewer within each.
            const bool unlimited = limit.limits.lowestOrder == 1 && limit.limits.lowestNm == 0.0;
            const int crowds = unlimited ? 30 : 6;
            for (const ColourKey key : crowdedKeys(31 + crowds, crowds, 100)) {
                if (differing >= 10) {
                    return;
                }
                SCOPED_TRACE(testing::Message() << std::hex << key);
                const PixelAnswer exhaustive = answers.exhaustive(key);
                expectSameAnswer(answers.answer(key), exhaustive);
                const PixelAnswer brief = answers.brief(key);
                EXPECT_EQ(brief.row, exhaustive.row);
                EXPECT_EQ(brief.flags, exhaustive.flags);
                differing += testing::Test::HasFailure() ? 1 : 0;
            }
        }
    }
}

// The estimate of distinct keys: near for a few keys and for millions, unmoved by keys met
// again, and the same whichever thread met which key first.
TEST(DistinctCount, EstimatesTheKeysMetWhateverTheOrderAndRepeats) {
    for (const std::uint64_t distinct : {1u, 300u, 20000u, 3000000u}) {
        SCOPED_TRACE(distinct);
        DistinctCount once;
        DistinctCount twice;
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t) {
            threads.emplace_back([&, t] {
                // Pair-like keys, 48 bits with structure, each met by both threads, in turn
                // reversed.
                for (std::uint64_t i = 0; i < distinct; ++i) {
                    const std::uint64_t k = t == 0 ? i : distinct - 1 - i;
                    twice.add((k * 7919) << 24 | (k % 4096));
                }
            });
        }
        for (std::uint64_t i = 0; i < distinct; ++i) {
            once.add((i * 7919) << 24 | (i % 4096));
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(once.estimate(), twice.estimate());
        EXPECT_NEAR(once.estimate(), static_cast<double>(distinct),
                    std::max(0.5, 0.03 * static_cast<double>(distinct)));
    }
}

TEST(MapStatistics, QuantilesHistogramAndMerge) {
    std::mt19937 random(11);
    std::vector<int> answeredRows;
    std::uint64_t decided = 0;
    MapStatistics halves[2];
    for (int i = 0; i < 5000; ++i) {
        PixelAnswer answer;
        // Two crowds, about 300 nm and 1200 nm, and some pixels without an answer.
        answer.row = i % 10 == 0 ? -1 : static_cast<int>(i % 3 == 0 ? 120 + random() % 8
                                                                     : 480 + random() % 8);
        answer.flags = i % 10 == 0 ? kDarkPixel : (i % 7 == 0 ? kAmbiguousPixel : 0u);
        halves[i % 2].add(answer);
        if (answer.row >= 0) {
            answeredRows.push_back(answer.row);
            decided += answer.flags == 0;
        }
    }
    MapStatistics statistics = halves[0];
    statistics.merge(halves[1]);
    EXPECT_EQ(statistics.pixels, 5000u);
    EXPECT_EQ(statistics.answered, answeredRows.size());
    EXPECT_EQ(statistics.dark, 500u);
    std::sort(answeredRows.begin(), answeredRows.end());
    for (const double fraction : {0.25, 0.5, 0.75}) {
        SCOPED_TRACE(fraction);
        const std::size_t rank =
            static_cast<std::size_t>(std::ceil(fraction * answeredRows.size())) - 1;
        EXPECT_DOUBLE_EQ(retardationQuantileNm(statistics, fraction),
                         retardationNm(answeredRows[rank]));
    }
    const std::vector<HistogramBin> bins = retardationHistogram(statistics);
    std::uint64_t binned = 0;
    for (const HistogramBin& bin : bins) {
        binned += bin.pixels;
        EXPECT_DOUBLE_EQ(bin.toNm - bin.fromNm, kHistogramBinNm);
    }
    EXPECT_EQ(binned, decided);  // the ambiguous pixels are answered, not binned
    EXPECT_LT(decided, statistics.answered);
    const std::vector<HistogramBin> peaks = histogramPeaks(bins, 5);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[0].fromNm, 1200.0, 20.0);  // the larger crowd first
    EXPECT_NEAR(peaks[1].fromNm, 300.0, 20.0);
    EXPECT_TRUE(std::isnan(retardationQuantileNm(MapStatistics{}, 0.5)));
}

// A tally folded in counts as each pixel added: every flag, alone and together, paired or not,
// answered or not, and folded twice counts nothing again.
TEST(MapStatistics, ATallyCountsAsEachPixelAdded) {
    std::mt19937 random(3);
    MapStatistics added;
    MapStatistics folded;
    StatisticsTally tally;
    for (int i = 0; i < 20000; ++i) {
        PixelAnswer answer;
        answer.row = static_cast<int>(random() % (kRetardationSteps + 1)) - 1;
        answer.flags = random() & 0x7f;
        const bool paired = random() % 3 == 0;
        added.add(answer, paired);
        tally.add(answer, paired);
        if (i == 7000) {
            tally.foldInto(folded);
        }
    }
    tally.foldInto(folded);
    tally.foldInto(folded);
    const auto counts = [](const MapStatistics& s) {
        return std::vector<std::uint64_t>{s.pixels,     s.answered,  s.dark,
                                          s.clipped,    s.ambiguous, s.unlike,
                                          s.lowerBound, s.brighter,  s.paired};
    };
    EXPECT_EQ(counts(folded), counts(added));
    EXPECT_EQ(folded.rowCounts, added.rowCounts);
    EXPECT_EQ(folded.decidedRowCounts, added.decidedRowCounts);
    EXPECT_NE(folded.decidedRowCounts, folded.rowCounts);
    EXPECT_EQ(folded.pixels, 20000u);
}

// The least cost over every path that never goes down, by enumeration.
double leastRisingCost(const std::vector<std::vector<double>>& d, std::size_t sample, int lowest) {
    if (sample == d.size()) {
        return 0.0;
    }
    double best = INFINITY;
    for (int r = lowest; r < static_cast<int>(d[sample].size()); ++r) {
        best = std::min(best, d[sample][r] + leastRisingCost(d, sample + 1, r));
    }
    return best;
}

TEST(RisingProfile, FitsTheLeastCostPathThatNeverDecreases) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> cost(0.0, 10.0);
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<std::vector<double>> d(6, std::vector<double>(7));
        for (auto& sample : d) {
            for (double& value : sample) {
                value = cost(random);
            }
        }
        d[2][0] = INFINITY;  // a row that takes no part
        const ProfileFit fit = fitRisingProfile(d);
        ASSERT_EQ(fit.rows.size(), d.size());
        double total = 0.0;
        for (std::size_t s = 0; s < d.size(); ++s) {
            if (s > 0) {
                EXPECT_GE(fit.rows[s], fit.rows[s - 1]);
            }
            EXPECT_DOUBLE_EQ(fit.distance[s], d[s][fit.rows[s]]);
            total += fit.distance[s];
        }
        EXPECT_NEAR(total, leastRisingCost(d, 0, 0), 1e-9);
        EXPECT_NEAR(fit.meanDistance, total / d.size(), 1e-9);
    }
    EXPECT_THROW(fitRisingProfile({}), std::invalid_argument);
    EXPECT_THROW(fitRisingProfile({{INFINITY, INFINITY}}), std::invalid_argument);
}

}  // namespace
}  // namespace mavo
