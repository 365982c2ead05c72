// The polarising-microscope model checked against the physics: what crossed and parallel
// polarisers pass together, Malus's law, the first-order minimum, the compensator's addition and
// subtraction, the Jones product against its closed form, Ghosh's dispersion against published
// indices, and the user's dispersion table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "colorimetry/faithful_colour.h"
#include "colorimetry/interference.h"
#include "colorimetry/colour_difference.h"
#include "retardation/dispersion.h"
#include "retardation/optics.h"

namespace mavo {
namespace {

constexpr int kD65 = 1;
constexpr int kCie1931 = 1;

Microscope microscope(double analyserDeg, double azimuthDeg, double plateNm = 0.0) {
    Microscope m;
    m.analyserDeg = analyserDeg;
    m.azimuthDeg = azimuthDeg;
    m.plateNm = plateNm;
    return m;
}

// The light that reaches the analyser untouched, Y = 1.
Xyz illuminantWhite() {
    SpectralTable everything{};
    everything.fill(1.0);
    return renderTransmission(everything, kD65, kCie1931).xyz;
}

Xyz colourXyz(const RetardationTable& specimenNm, const Microscope& m) {
    return specimenColour(specimenNm, m, kD65, kCie1931).xyz;
}

Lab labUnderD65(const RetardationTable& specimenNm, const Microscope& m) {
    return labFromXyz(toVector(colourXyz(specimenNm, m)), toVector(illuminantWhite()));
}

TEST(Microscope, OnlyTheDefaultSettingIsThePlainCrossedDiagonalCase) {
    EXPECT_TRUE(isPlainCrossedDiagonal(Microscope{}));
    for (const Microscope& m : {microscope(0.0, 45.0), microscope(90.0, 135.0),
                                microscope(90.0, 45.0, 530.0), microscope(60.0, 45.0)}) {
        SCOPED_TRACE(std::to_string(m.analyserDeg) + " " + std::to_string(m.azimuthDeg) + " " +
                     std::to_string(m.plateNm));
        EXPECT_FALSE(isPlainCrossedDiagonal(m));
    }
}

TEST(Transmission, CrossedAtFortyFiveDegreesPassesSineSquaredOfHalfThePhase) {
    // The textbook result for a plate between crossed polarisers at 45°: sin²(πΓ/λ).
    for (double retardationNm : {0.0, 137.0, 551.0, 1777.0}) {
        SCOPED_TRACE(retardationNm);
        const SpectralTable passed =
            microscopeTransmission(constantRetardation(retardationNm), Microscope{});
        for (int j = 0; j < kWavelengthSamples; ++j) {
            const double s = std::sin(M_PI * retardationNm / wavelengthNm(j));
            EXPECT_NEAR(passed[j], s * s, 1e-12);
        }
    }
}

TEST(Transmission, CrossedPlusParallelIsTheIlluminantsWhite) {
    // What the crossed analyser stops, the parallel one passes, at every wavelength.
    const Xyz white = illuminantWhite();
    EXPECT_NEAR(white.y, 1.0, 1e-12);
    for (double azimuthDeg : {45.0, 20.0}) {
        for (double retardationNm : {137.0, 273.0, 551.0, 1000.0, 1777.0}) {
            SCOPED_TRACE(std::to_string(azimuthDeg) + "° " + std::to_string(retardationNm));
            const RetardationTable specimen = constantRetardation(retardationNm);
            const Xyz crossed = colourXyz(specimen, microscope(90.0, azimuthDeg));
            const Xyz parallel = colourXyz(specimen, microscope(0.0, azimuthDeg));
            EXPECT_NEAR(crossed.x + parallel.x, white.x, 1e-9);
            EXPECT_NEAR(crossed.y + parallel.y, white.y, 1e-9);
            EXPECT_NEAR(crossed.z + parallel.z, white.z, 1e-9);
            // Not trivially white on one side: each half is coloured.
            EXPECT_GT(crossed.y, 0.01);
            EXPECT_GT(parallel.y, 0.01);
        }
    }
}

TEST(Transmission, AzimuthAndAnalyserFollowMalusAndTheSineOfTwiceTheAzimuth) {
    for (double retardationNm : {0.0, 137.0, 420.0, 551.0, 1234.0}) {
        SCOPED_TRACE(retardationNm);
        const RetardationTable specimen = constantRetardation(retardationNm);
        // Along the polariser the specimen changes nothing: Malus, cos²60° = 1/4.
        EXPECT_NEAR(colourXyz(specimen, microscope(60.0, 0.0)).y, 0.25, 1e-12);
        // Crossed, the share scales with sin²2τ: 1/2 at 22.5°, 1 at 45°.
        const double diagonal = colourXyz(specimen, microscope(90.0, 45.0)).y;
        EXPECT_NEAR(colourXyz(specimen, microscope(90.0, 22.5)).y, 0.5 * diagonal, 1e-12);
    }
}

// Between crossed circular polarisers a grain passes what crossed linear ones pass on the
// diagonal, whatever its azimuth: it is never dimmed, never extinct.
TEST(Transmission, CircularPolarsShowEveryAzimuthAsTheDiagonal) {
    for (double retardationNm : {0.0, 137.0, 420.0, 1234.0}) {
        const RetardationTable specimen = constantRetardation(retardationNm);
        const double diagonal = colourXyz(specimen, microscope(90.0, 45.0)).y;
        for (double azimuth : {0.0, 10.0, 45.0, 100.0}) {
            SCOPED_TRACE(testing::Message() << retardationNm << " nm at " << azimuth);
            Microscope circular = microscope(90.0, azimuth);
            circular.circular = true;
            EXPECT_NEAR(colourXyz(specimen, circular).y, diagonal, 1e-12);
        }
    }
}

TEST(Transmission, FirstOrderMinimumLiesAt551Nm) {
    const std::optional<WeightedCmf> weighted = cieWeightedObserver(kD65, kCie1931);
    ASSERT_TRUE(weighted.has_value());
    double darkestNm = 0.0;
    double darkestY = std::numeric_limits<double>::max();
    for (int step = 0; step <= 5000; ++step) {
        const double retardationNm = 300.0 + 0.1 * step;
        const double y =
            specimenTristimulus(constantRetardation(retardationNm), Microscope{}, *weighted).y;
        if (y < darkestY) {
            darkestY = y;
            darkestNm = retardationNm;
        }
    }
    EXPECT_NEAR(darkestNm, 551.0, 1.0);
}

TEST(Compensator, FullWavePlateAddsOrSubtractsByTheSpecimensAzimuth) {
    // Γ = 130 nm on a 530 nm plate: 660 nm is the blue of the second order, 400 nm the yellow of
    // the first. Turning the specimen to 135° swaps its slow direction with the plate's.
    struct Case {
        double azimuthDeg, plateNm, hueDeg;
    };
    const Case cases[] = {
        {45.0, 530.0, 256.0}, {45.0, -530.0, 85.0}, {135.0, 530.0, 85.0}, {135.0, -530.0, 256.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.azimuthDeg) + "° plate " + std::to_string(c.plateNm));
        const Lab lab =
            labUnderD65(constantRetardation(130.0), microscope(90.0, c.azimuthDeg, c.plateNm));
        EXPECT_NEAR(hueAngleDeg(lab), c.hueDeg, 5.0);
    }
}

TEST(Compensator, JonesProductMatchesTheClosedForm) {
    // Plate and specimen with parallel or crossed slow directions act as one retarder of the sum
    // or the difference. A specimen along or across the polariser passes its light unchanged,
    // since the light meets it before the plate, so only the plate acts. Without a plate the
    // Jones product is the closed form at any angle.
    struct Case {
        double analyserDeg, azimuthDeg, plateNm;
        double specimenSign, plateSign, closedAzimuthDeg;  // the single retarder they make
    };
    const Case cases[] = {
        {90.0, 45.0, 530.0, 1.0, 1.0, 45.0},    {90.0, 45.0, -530.0, 1.0, 1.0, 45.0},
        {0.0, 45.0, 147.0, 1.0, 1.0, 45.0},     {60.0, 45.0, 530.0, 1.0, 1.0, 45.0},
        {90.0, 135.0, 530.0, 1.0, -1.0, 135.0}, {90.0, 135.0, -250.0, 1.0, -1.0, 135.0},
        {30.0, 135.0, 530.0, 1.0, -1.0, 135.0}, {90.0, 0.0, 530.0, 0.0, 1.0, 45.0},
        {70.0, 0.0, -300.0, 0.0, 1.0, 45.0},    {90.0, 90.0, 530.0, 0.0, 1.0, 45.0},
        {90.0, 30.0, 0.0, 1.0, 0.0, 30.0},      {50.0, 10.0, 0.0, 1.0, 0.0, 10.0},
        {0.0, 100.0, 0.0, 1.0, 0.0, 100.0},
    };
    for (const Case& c : cases) {
        for (double specimenNm : {0.0, 130.0, 551.0, 1500.0}) {
            SCOPED_TRACE(std::to_string(c.analyserDeg) + "° " + std::to_string(c.azimuthDeg) +
                         "° plate " + std::to_string(c.plateNm) + " specimen " +
                         std::to_string(specimenNm));
            const Microscope m = microscope(c.analyserDeg, c.azimuthDeg, c.plateNm);
            const SpectralTable jones = jonesTransmission(constantRetardation(specimenNm), m);
            const double combinedNm = c.specimenSign * specimenNm + c.plateSign * c.plateNm;
            for (int j = 0; j < kWavelengthSamples; ++j) {
                EXPECT_NEAR(
                    jones[j],
                    closedFormShare(combinedNm, wavelengthNm(j), c.analyserDeg, c.closedAzimuthDeg),
                    1e-12);
            }
        }
    }
}

TEST(Compensator, JonesProductDiffersFromTheSumWhenTheAxesAreOblique) {
    // At 30° the plate's axes are not the specimen's; neither sum nor difference describes it.
    const Microscope m = microscope(90.0, 30.0, 530.0);
    const SpectralTable jones = jonesTransmission(constantRetardation(130.0), m);
    for (double sign : {1.0, -1.0}) {
        SCOPED_TRACE(sign);
        double largest = 0.0;
        for (int j = 0; j < kWavelengthSamples; ++j) {
            const double closed =
                closedFormShare(130.0 + sign * 530.0, wavelengthNm(j), 90.0, 30.0);
            largest = std::max(largest, std::abs(jones[j] - closed));
        }
        EXPECT_GT(largest, 0.05);
    }
}

TEST(Ghosh, IndicesAndBirefringenceAtTheSodiumLine) {
    // Published values at 589.3 nm: quartz n_o 1.54421, n_e 1.55331; calcite n_o 1.65834,
    // n_e 1.48613.
    struct Case {
        const char* name;
        GhoshMineral mineral;
        Dispersion dispersion;
        double ordinary, extraordinary, birefringence, birefringenceTolerance;
    };
    const Case cases[] = {
        {"quartz", kGhoshQuartz, quartzDispersion(), 1.54421, 1.55331, 0.00910, 5e-6},
        {"calcite", kGhoshCalcite, calciteDispersion(), 1.65834, 1.48613, -0.1722, 5e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ghoshIndex(c.mineral.ordinary, kReferenceWavelengthNm), c.ordinary, 5e-6);
        EXPECT_NEAR(ghoshIndex(c.mineral.extraordinary, kReferenceWavelengthNm), c.extraordinary,
                    5e-6);
        EXPECT_NEAR(c.dispersion.birefringenceAt(kReferenceWavelengthNm), c.birefringence,
                    c.birefringenceTolerance);
    }
}

TEST(Ghosh, NormalDispersionRaisesBothIndicesTowardsTheViolet) {
    for (const GhoshMineral& mineral : {kGhoshQuartz, kGhoshCalcite}) {
        for (const GhoshCoefficients& ray : {mineral.ordinary, mineral.extraordinary}) {
            EXPECT_GT(ghoshIndex(ray, 400.0), ghoshIndex(ray, 589.3));
            EXPECT_GT(ghoshIndex(ray, 589.3), ghoshIndex(ray, 750.0));
        }
    }
}

TEST(Ghosh, QuartzDispersionShiftsTheColourOfAThickPlate) {
    // A plate's own dispersion against the same plate with Δn held at its 589.3 nm value; the
    // difference grows with thickness as more orders spread the spectrum.
    struct Case {
        double thicknessUm, deltaE, tolerance;
    };
    const Dispersion quartz = quartzDispersion();
    const double referenceBirefringence = quartz.birefringenceAt(kReferenceWavelengthNm);
    for (const Case& c : {Case{30.0, 2.8, 0.3}, Case{60.0, 9.5, 0.5}}) {
        SCOPED_TRACE(c.thicknessUm);
        const Lab dispersive = labUnderD65(plateRetardation(c.thicknessUm, quartz), Microscope{});
        const Lab constant = labUnderD65(
            constantRetardation(1000.0 * c.thicknessUm * referenceBirefringence), Microscope{});
        EXPECT_NEAR(deltaEab(dispersive, constant), c.deltaE, c.tolerance);
    }
}

TEST(Retardation, PlateOfQuartzNearTheSodiumLine) {
    // 30 µm of quartz: 30000 nm × 0.00910 ≈ 273 nm at 590 nm, more in the violet.
    const RetardationTable table = plateRetardation(30.0, quartzDispersion());
    EXPECT_NEAR(table[sampleIndex(590)], 273.0, 0.5);
    EXPECT_GT(table[sampleIndex(400)], table[sampleIndex(700)]);
    // Calcite is optically negative: its retardation carries the sign of its Δn.
    EXPECT_LT(plateRetardation(1.0, calciteDispersion())[0], 0.0);
}

TEST(Retardation, ChartRowIsThePlateWhoseNominalRetardationIsTakenAtTheSodiumLine) {
    const Dispersion quartz = quartzDispersion();
    const double thicknessUm = 551.0 / (1000.0 * quartz.birefringenceAt(kReferenceWavelengthNm));
    const RetardationTable row = chartRowRetardation(551.0, quartz);
    const RetardationTable plate = plateRetardation(thicknessUm, quartz);
    for (int j = 0; j < kWavelengthSamples; ++j) {
        EXPECT_NEAR(row[j], plate[j], 1e-9);
    }
    // With no dispersion the row keeps its nominal retardation everywhere.
    const RetardationTable flat =
        chartRowRetardation(551.0, tableDispersion({{400.0, 0.02}, {700.0, 0.02}}));
    for (double retardationNm : flat) {
        EXPECT_DOUBLE_EQ(retardationNm, 551.0);
    }
}

TEST(Retardation, ChartRowRefusesABirefringenceThatVanishesAtTheSodiumLine) {
    // Straight from −0.001 to +0.001 with 589.3 nm half-way: Δn(589.3) = 0.
    const Dispersion crossing = tableDispersion({{500.0, -0.001}, {678.6, 0.001}});
    try {
        chartRowRetardation(551.0, crossing);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("for charts"), std::string::npos);
    }
}

TEST(Retardation, ColourNeedsAnIlluminantWithATable) {
    EXPECT_THROW(specimenColour(constantRetardation(100.0), Microscope{}, 9, kCie1931),
                 std::invalid_argument);
}

TEST(DispersionTable, JoinsItsPointsByStraightLinesAndHoldsBeyondTheEnds) {
    const Dispersion table = tableDispersion({{400.0, 0.010}, {500.0, 0.012}, {700.0, 0.008}});
    struct Case {
        double wavelengthNm, birefringence;
    };
    const Case cases[] = {{300.0, 0.010},  {400.0, 0.010}, {450.0, 0.011},
                          {475.0, 0.0115}, {500.0, 0.012}, {600.0, 0.010},
                          {650.0, 0.009},  {700.0, 0.008}, {780.0, 0.008}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wavelengthNm);
        EXPECT_NEAR(table.birefringenceAt(c.wavelengthNm), c.birefringence, 1e-15);
    }
}

TEST(DispersionTable, RefusesTablesThatCannotDescribeACrystal) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<DispersionPoint> points;
    };
    const std::vector<Case> cases = {
        {"no point", {}},
        {"one point", {{500.0, 0.01}}},
        {"zero wavelength", {{0.0, 0.01}, {500.0, 0.01}}},
        {"negative wavelength", {{-5.0, 0.01}, {500.0, 0.01}}},
        {"repeated wavelength", {{400.0, 0.01}, {600.0, 0.01}, {600.0, 0.02}}},
        {"decreasing wavelengths", {{600.0, 0.01}, {400.0, 0.01}}},
        {"wavelength not a number", {{400.0, 0.01}, {nan, 0.01}}},
        {"birefringence not a number", {{400.0, nan}, {600.0, 0.01}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            tableDispersion(c.points);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& error) {
            const std::string message = error.what();
            EXPECT_FALSE(message.empty());
            EXPECT_EQ(message.find('\n'), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace mavo
