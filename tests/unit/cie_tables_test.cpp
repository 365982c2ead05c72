// The program's observer and illuminant tables, value for value, against the same tables derived from the
// CIE extracts in data/cie by tools/golden_rows.py (rounding and daylight rules applied there with exact
// decimal arithmetic). The daylight components S0, S1, S2 are not visible on their own: they are checked
// through the nine daylight tables built from them, three of which alone determine every component.

#include <gtest/gtest.h>

#include "colorimetry/spectral_tables.h"
#include "unit/golden_data.h"

namespace mavo {
namespace {

const ObserverTable* programObserver(int code) { return code == 1 ? &cmf2deg : code == 2 ? &cmf10deg : nullptr; }

TEST(CieTables, ObserversEqualTheRoundedExtracts) {
    for (const golden::Observer& expected : golden::kObservers) {
        const ObserverTable* table = programObserver(expected.code);
        ASSERT_NE(table, nullptr) << "observer code " << expected.code;
        for (int j = 0; j < kWavelengthSamples; ++j) {
            SCOPED_TRACE(testing::Message() << "observer " << expected.code << " at " << wavelengthNm(j) << " nm");
            EXPECT_EQ((*table)[j].xbar, expected.rows[j].xbar);
            EXPECT_EQ((*table)[j].ybar, expected.rows[j].ybar);
            EXPECT_EQ((*table)[j].zbar, expected.rows[j].zbar);
        }
    }
}

TEST(CieTables, IlluminantsEqualTheTablesDerivedFromTheExtracts) {
    ASSERT_EQ(golden::kIlluminants.size(), 12u) << "codes 1 to 8 and 10 to 13";
    for (const golden::Illuminant& expected : golden::kIlluminants) {
        const SpectralTable* table = illuminantTable(expected.code);
        ASSERT_NE(table, nullptr) << "illuminant code " << expected.code;
        for (int j = 0; j < kWavelengthSamples; ++j) {
            SCOPED_TRACE(testing::Message() << "code " << expected.code << " at " << wavelengthNm(j) << " nm");
            EXPECT_EQ((*table)[j], expected.power[j]);
        }
    }
}

}  // namespace
}  // namespace mavo
