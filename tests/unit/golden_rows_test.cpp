// Every chart the program offers (eleven illuminants, two observers) against a second computation made
// from the CIE extracts alone by tools/golden_rows.py: a few rows in full, and a checksum of all 1000 rows.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "colorimetry/display_conversion.h"
#include "colorimetry/interference.h"
#include "mavo/chart_state.h"
#include "unit/golden_data.h"

namespace mavo {
namespace golden {

// Names a chart in failure messages, where gtest would print its bytes.
void PrintTo(const Chart& chart, std::ostream* out) {
    *out << "illuminant " << chart.illuminant << ", observer " << chart.observer;
}

}  // namespace golden

namespace {

using golden::Chart;

// FNV-1a, 64 bits, as tools/golden_rows.py computes it.
constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325u;
constexpr std::uint64_t kFnvPrime = 0x100000001b3u;

std::uint64_t fnv1a(std::uint64_t hash, unsigned char byte) { return (hash ^ byte) * kFnvPrime; }

bool leftOut(const Chart& chart, int row, int channel) {
    for (const golden::NearBoundary& n : golden::kNearBoundary) {
        if (n.illuminant == chart.illuminant && n.observer == chart.observer && n.row == row &&
            n.channel == channel) {
            return true;
        }
    }
    return false;
}

// The checksum of each block of rows over the 16-bit channels the painter asks for (65535 c truncated),
// two bytes little-endian each, leaving out the components the golden data lists as too near a boundary.
std::vector<std::uint64_t> blockChecksums(const Chart& chart) {
    std::vector<std::uint64_t> sums;
    for (int first = 0; first < kRetardationSteps; first += golden::kChecksumBlockRows) {
        std::uint64_t hash = kFnvOffset;
        for (int row = first; row < first + golden::kChecksumBlockRows; ++row) {
            const Rgb& rgb = displayRows[row];
            const double components[] = {rgb.r, rgb.g, rgb.b};
            for (int channel = 0; channel < 3; ++channel) {
                if (leftOut(chart, row, channel)) {
                    continue;
                }
                const auto value = static_cast<std::uint16_t>(static_cast<unsigned>(65535.0 * components[channel]));
                hash = fnv1a(hash, static_cast<unsigned char>(value & 0xff));
                hash = fnv1a(hash, static_cast<unsigned char>(value >> 8));
            }
        }
        sums.push_back(hash);
    }
    return sums;
}

double component(const Rgb& rgb, int channel) { return channel == 0 ? rgb.r : channel == 1 ? rgb.g : rgb.b; }

class GoldenChart : public ::testing::TestWithParam<Chart> {
protected:
    void SetUp() override {
        ASSERT_EQ(weightColorMatching(GetParam().illuminant, GetParam().observer), 0);
        sumTristimulusRows();
        convertAndNormalize();
    }
};

TEST_P(GoldenChart, ShownRowsMatch) {
    for (const golden::ShownRow& golden : GetParam().rows) {
        SCOPED_TRACE(testing::Message() << "row " << golden.row);
        const Rgb& rgb = displayRows[golden.row];
        EXPECT_NEAR(rgb.r, golden.r, 1e-9);
        EXPECT_NEAR(rgb.g, golden.g, 1e-9);
        EXPECT_NEAR(rgb.b, golden.b, 1e-9);
    }
}

TEST_P(GoldenChart, EveryRowMatchesTheChecksum) {
    const Chart& chart = GetParam();
    const std::vector<std::uint64_t> sums = blockChecksums(chart);
    for (size_t block = 0; block < sums.size(); ++block) {
        const int first = static_cast<int>(block) * golden::kChecksumBlockRows;
        EXPECT_EQ(sums[block], chart.blockChecksums[block])
            << "rows " << first << " to " << first + golden::kChecksumBlockRows - 1 << " differ";
    }
    for (const golden::NearBoundary& n : golden::kNearBoundary) {
        if (n.illuminant == chart.illuminant && n.observer == chart.observer) {
            SCOPED_TRACE(testing::Message() << "row " << n.row << ", channel " << n.channel);
            EXPECT_NEAR(component(displayRows[n.row], n.channel), n.value, 1e-9);
        }
    }
}

std::string chartName(const ::testing::TestParamInfo<Chart>& info) {
    return "illuminant" + std::to_string(info.param.illuminant) + "_observer" + std::to_string(info.param.observer);
}

INSTANTIATE_TEST_SUITE_P(AllOffered, GoldenChart, ::testing::ValuesIn(golden::kCharts), chartName);

}  // namespace
}  // namespace mavo
