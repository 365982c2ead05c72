// One pixel of a field answered from its levels: the levels of each photograph widened, divided by
// the open field's (or its white), a stage series fitted to the grain's colour on the diagonal and
// its extinction angle, the key, the answer and its flags. The map's image, its CSV and profile's
// samples all answer their pixels here, so that they agree on every pixel.
#pragma once

#include <cmath>
#include <optional>
#include <vector>

#include "colorimetry/vector3.h"
#include "retardation/map_answers.h"
#include "retardation/pixel_calibration.h"

namespace mavo {

// One pixel's levels (three each, widened) in the photographs of a field; null where a photograph
// is not given. `images` holds one photograph, or the photographs of a stage series in order
// (null for one that does not reach the pixel).
struct FieldLevels {
    std::vector<const unsigned*> images;
    const unsigned* flat = nullptr;
    const unsigned* withPlate = nullptr;
};

// The calibrations a field's pixels are read with: the photographs', the one with the plate in
// for pairs, and the stage angle of each photograph of a series (empty for one photograph). The
// open field's light (its photograph's decoder, else `white`) brings a share back to light.
struct FieldCalibration {
    Calibration plain;
    std::optional<Calibration> withPlate;
    std::vector<double> stageDeg;
    std::optional<LevelDecoder> openField;
    Vector3 white{1.0, 1.0, 1.0};
    ShareQuantiser quantiser;
};

// One photograph's key and flags from its levels (and its open field's; null without one): from
// the calibration's tables where it keeps them (inline: a map asks it of every pixel), else from
// the share, which goes to `share` where that is given (it stays untouched with the tables).
LevelsKey photographKeyOfShare(const FieldCalibration& calibration, const unsigned* levels,
                               const unsigned* flatLevels, Vector3* share);
inline LevelsKey photographKey(const FieldCalibration& calibration, const unsigned* levels,
                               const unsigned* flatLevels, Vector3* share = nullptr) {
    return calibration.plain.tabled() ? calibration.plain.levelsKey(levels, flatLevels)
                                      : photographKeyOfShare(calibration, levels, flatLevels, share);
}

// A stage series fitted per channel by I(θ) = S·sin²(2(θ − τ)), τ shared by the channels: the
// colour on the diagonal S (a share of the open field) and τ, the extinction angle in degrees
// (0 ≤ τ < 90) from the polariser at the first photograph's angle; NaN where the grain stays dark
// or the series does not follow the curve.
struct StageFit {
    Vector3 diagonal{};
    double extinctionDeg = NAN;
};
// The fit is linear in the basis 1, cos 4θ, sin 4θ; τ comes from the summed channels. Needs
// kLeastStageAngles distinct angles.
constexpr int kLeastStageAngles = 3;
// The number of angles distinct modulo 90° (closer than 1° count as one): an extinction repeats
// every 90°.
int distinctStageAngles(const std::vector<double>& stageDeg);
// The angles count from `firstDeg`, the first photograph's.
StageFit fitStageSeries(const std::vector<Vector3>& shares, const std::vector<double>& stageDeg,
                        double firstDeg);

// A fit whose residual is more than this share of its amplitude (root mean square against S),
// or whose modulation is less than this share of its mean, tells no extinction angle.
constexpr double kPoorStageFit = 0.25;

// The plate photograph of a stage series is taken at the first angle only, and a pair is matched
// as a grain on the diagonal shows it. A pixel of a series is paired with the plate where its
// grain lies near a diagonal there: sin²2τ at least this (τ within some 11° of 45°), where the
// pair's colours stay near those of the diagonal. Farther off, the plate photograph shows the
// grain little and the plate mostly, and a pair read as on the diagonal goes wrong by orders
// (216 nm read as 2095 nm); such a pixel, and one with no extinction angle, is answered from the
// series alone. A pair that tells no order (ambiguous) or fits nothing (unlike) is left for the
// series alone too. On four simulated sections (four angles, the open field, noise 2, 66-89
// grains above 50 nm each) every grain then reads as the series alone reads it, and the pixels
// within max(25 nm, 8 %) are 99.70 % (99.61 % alone; 99.70 % at 0.7, 99.62 % at 0.5).
constexpr double kPlateNearDiagonal = 0.85;
// Whether a stage series' pixel of extinction angle `extinctionDeg` (NaN: none) is paired.
bool pairedWithPlate(double extinctionDeg);

// What one pixel says: its keys and answer, the share that was answered (after a stage series'
// fit, unquantised; a photograph keyed by its calibration's tables keeps none), the extinction
// angle of a stage series (NaN for one photograph), and whether the answer is a pair with the
// plate photograph.
struct FieldPixel {
    PixelKeys keys{0, 0, false};
    PixelAnswer answer;
    Vector3 share{};
    double extinctionDeg = NAN;
    bool paired = false;
    bool plateClipped = false;  // the plate photograph's own flags, for a pair
    bool plateBrighter = false;
};

// One thread's way from a pixel's levels to its answer; keeps a few recent answers. With the
// plate photograph, `answers` are pairs; a stage series' pixels that are not paired (see
// kPlateNearDiagonal) are answered by `seriesAlone`, single colours from the same chart rows,
// which a stage series with the plate must give.
class PixelPipeline {
public:
    PixelPipeline(const FieldCalibration& calibration, const MapAnswers& answers,
                  const MapAnswers* seriesAlone = nullptr);
    FieldPixel answer(const FieldLevels& levels, AnswerDetail detail) {
        FieldPixel pixel;
        measure(levels, pixel);
        answer(pixel, detail);
        return pixel;
    }
    // The two halves of answer, for a row whose keys are all known before the first is answered
    // (so that the table's reads can be fetched ahead): the shares, the fit and the keys, then
    // the answer. `pixel` is measured in place, anything it held before forgotten (a pixel
    // returned and copied would be read back before its stores are done).
    void measure(const FieldLevels& levels, FieldPixel& pixel);
    void answer(FieldPixel& pixel, AnswerDetail detail);
    // The light of `share` at the pixel of `levels`: the open field's times the share.
    Vector3 lightOf(const Vector3& share, const FieldLevels& levels) const;
    const MapAnswers& answers() const { return recent_.shared(); }

private:
    const FieldCalibration& calibration_;
    RecentAnswers recent_;
    std::optional<RecentAnswers> alone_;  // of seriesAlone
    std::vector<Vector3> shares_;  // of a stage series' photographs that reach the pixel
    std::vector<double> angles_;   // and their stage angles, kept between pixels
};

}  // namespace mavo
