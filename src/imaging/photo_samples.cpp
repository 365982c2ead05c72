// Sampling a photograph on a grid, and what the grid tells of the whole picture.
#include "imaging/photo_samples.h"

#include <algorithm>
#include <cmath>

#include "colorimetry/colour_difference.h"
#include "imaging/photograph_rows.h"
#include "retardation/exposure.h"
#include "text/number_text.h"

namespace mavo {
namespace {

constexpr double kWhiteShare = 0.99;
// Of one colour: this share of the pixels within kSameColourDeltaE of the median colour.
constexpr double kUniformShare = 0.95;
constexpr double kSameColourDeltaE = 5.0;
// Bright throughout: the darkest quarter of the pixels at this share of the white's luminance or
// above, and the median pixel nearly colourless (C*ab at most kColourlessChroma). Between crossed
// polars a quarter of the grains lie within 22.5° of extinction, at 15 % of their brightest.
constexpr double kBrightThroughout = 0.5;
constexpr double kColourlessChroma = 12.0;

double quantile(std::vector<double> values, double share) {
    const std::size_t at = std::min(values.size() - 1,
                                    static_cast<std::size_t>(share * values.size()));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at),
                     values.end());
    return values[at];
}

}  // namespace

GridSamples sampleGrid(const Photograph& photograph, LevelCurve curve) {
    const double pixels = static_cast<double>(photograph.width) * photograph.height;
    const int step = std::max(1, static_cast<int>(std::ceil(std::sqrt(pixels / kMostSamples))));
    const LevelDecoder decoder(photograph.bits, curve);
    GridSamples grid;
    // One pass from the top, as the photograph is decoded; the grid's rows are kept.
    readRows({&photograph}, 0, 0, photograph.width, photograph.height,
             [&](int y, const std::vector<std::vector<unsigned>>& rows) {
                 if (y % step != step / 2) {
                     return;
                 }
                 for (int x = step / 2; x < photograph.width; x += step) {
                     const unsigned* levels = &rows[0][3 * static_cast<std::size_t>(x)];
                     grid.clipped.push_back(*std::max_element(levels, levels + 3) >=
                                            decoder.fullScale());
                     grid.linear.push_back({decoder.linear(levels[0]), decoder.linear(levels[1]),
                                            decoder.linear(levels[2])});
                 }
             });
    return grid;
}

std::optional<Vector3> brightestOfGrid(const GridSamples& grid) {
    if (grid.linear.empty()) {
        return std::nullopt;
    }
    Vector3 brightest{};
    for (int c = 0; c < 3; ++c) {
        std::vector<double> channel;
        channel.reserve(grid.linear.size());
        for (const Vector3& linear : grid.linear) {
            channel.push_back(linear[c]);
        }
        brightest[c] = quantile(std::move(channel), kWhiteShare);
        if (!(brightest[c] > 0.0)) {
            return std::nullopt;
        }
    }
    return brightest;
}

LinearSamples hueSamples(const GridSamples& grid) {
    LinearSamples samples;
    for (std::size_t i = 0; i < grid.linear.size(); ++i) {
        // A clipped pixel's colour is not the light's.
        if (!grid.clipped[i] && luminanceOfLinearSrgb(grid.linear[i]) >= kLeastHueLuminance) {
            samples.push_back(grid.linear[i]);
        }
    }
    return samples;
}

std::optional<std::string> notBetweenCrossedPolars(const GridSamples& grid) {
    const std::optional<Vector3> brightest = brightestOfGrid(grid);
    if (!brightest) {
        return std::nullopt;  // dark throughout: the map's own warning tells it
    }
    const Vector3& white = *brightest;
    std::vector<Lab> labs;
    std::vector<double> luminance, lightness, redGreen, yellowBlue, chroma;
    for (const Vector3& linear : grid.linear) {
        const Vector3 relative{linear[0] / white[0], linear[1] / white[1], linear[2] / white[2]};
        const Lab lab = labFromLinearSrgb(relative);
        labs.push_back(lab);
        luminance.push_back(luminanceOfLinearSrgb(relative));
        lightness.push_back(lab.l);
        redGreen.push_back(lab.a);
        yellowBlue.push_back(lab.b);
        chroma.push_back(std::hypot(lab.a, lab.b));
    }
    const Lab median{quantile(lightness, 0.5), quantile(redGreen, 0.5),
                     quantile(yellowBlue, 0.5)};
    const auto alike = static_cast<double>(
        std::count_if(labs.begin(), labs.end(), [&](const Lab& lab) {
            return deltaEab(lab, median) <= kSameColourDeltaE;
        }));
    if (alike >= kUniformShare * static_cast<double>(labs.size())) {
        return "the picture is of one colour throughout (" +
               percentText(static_cast<std::uint64_t>(alike), labs.size()) +
               " of it), as an open field or a blank picture is, unlike a thin section between "
               "crossed polars with grains of many colours and dark boundaries: is the image "
               "the photograph of the section?";
    }
    if (quantile(luminance, 0.25) >= kBrightThroughout &&
        quantile(chroma, 0.5) <= kColourlessChroma) {
        return "even the darker parts of the picture are nearly as bright and as colourless as "
               "its brightest, as in an open field or a photograph with the analyser out (plane "
               "polarised light), unlike a thin section between crossed polars, where grains near "
               "extinction are dark: is the analyser in?";
    }
    return std::nullopt;
}

}  // namespace mavo
