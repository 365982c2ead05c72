// A field's photographs opened together, and its open field's light.
#include "imaging/opened_photos.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "imaging/jpeg_check.h"
#include "imaging/photo_samples.h"
#include "imaging/photograph_operations.h"
#include "text/number_text.h"
#include "retardation/open_field_estimate.h"

namespace mavo {
namespace {

// The open field's light changes over hundreds of pixels, its noise from pixel to pixel: a
// Gaussian of this σ averages some 50 pixels' noise away and leaves the lighting.
constexpr double kOpenFieldSmoothingPixels = 2.0;
// An open field brighter than the camera records is given above full scale; at twice its level
// (about five times its light on the sRGB curve) the brightest grain would barely reach a fifth
// of the scale, an exposure no one takes.
constexpr double kLargestWhiteOfFullScale = 2.0;
// With the analyser out a grain passes most of the lamp, a coloured one a half or more in each
// channel; a boundary between grains or an opaque grain passes a few percent. Below this share of
// the photograph's brightest a pixel is taken for one of those.
constexpr double kDarkInPlanePolarised = 0.2;
// An estimated open field beyond this many times the full scale in a channel, or darker than this
// share of the pixels in a channel, is hard to believe.
constexpr double kLargestEstimateOfFullScale = 1.5;
constexpr double kMostBrighterThanEstimate = 0.05;

// What makes an estimate of the open field hard to believe, told in photos' warnings.
void doubtEstimate(const OpenFieldEstimate& estimate, OpenedPhotos& photos) {
    const std::string giveIt = ": give --flat, --ppl or --white";
    const double fullScale = photos.image.bits == 16 ? 65535.0 : 255.0;
    double brightestLevel = 0.0;
    for (int c = 0; c < 3; ++c) {
        brightestLevel = std::max(brightestLevel,
                                  levelOfLinear((*photos.white)[c], fullScale, photos.curve));
    }
    if (brightestLevel > kLargestEstimateOfFullScale * fullScale) {
        photos.pictureWarnings.push_back(
            "the open field estimated from the image lies far beyond the camera's full scale ("
            + numberText(fullScale) + "): the photograph is dark, or its colours far from the "
            "chart's" + giveIt);
    }
    if (estimate.castAtLimit) {
        photos.pictureWarnings.push_back(
            "the colour cast that the open field's estimate takes out is as strong as any it "
            "looks for: the white balance is far from the lamp's, or the colours far from the "
            "chart's" + giveIt);
    }
    if (estimate.brighterShare > kMostBrighterThanEstimate) {
        photos.pictureWarnings.push_back(
            percentText(static_cast<std::uint64_t>(std::lround(1000.0 * estimate.brighterShare)),
                        1000) +
            " of the image's colours are brighter in a channel than the open field estimated "
            "from it, which no grain between crossed polars can be" + giveIt);
    }
}

}  // namespace

MapSources OpenedPhotos::sources() const {
    MapSources sources{&image,   {}, stageDeg, stageCentre, flat ? &*flat : nullptr,
                       withPlate ? &*withPlate : nullptr, white, curve, leastFlat};
    for (const Photograph& photo : turned) {
        sources.turned.push_back(&photo);
    }
    return sources;
}

bool OpenedPhotos::alphaDropped() const {
    for (const Photograph* photo : readOrder(sources())) {
        if (photo->alphaDropped) {
            return true;
        }
    }
    return false;
}

namespace {

// A photograph that is mapped: a JPEG's coded data is checked to its end first, once a run.
Photograph openMapped(const std::string& path, const std::string& role, bool checked) {
    Photograph photograph = openPhotograph(path, role);
    if (photograph.jpeg && !checked) {
        requireWholeJpeg(path, photograph.name);
    }
    return photograph;
}

// A stage turns about a point of the field it shows: a centre beyond the image would carry every
// turned photograph out of the first one's frame.
void requireCentreWithin(const std::array<double, 2>& centre, const Photograph& image) {
    if (!(centre[0] >= 0.0 && centre[0] <= image.width && centre[1] >= 0.0 &&
          centre[1] <= image.height)) {
        throw std::runtime_error("--stage-centre " + numberText(centre[0]) + "," +
                                 numberText(centre[1]) + " lies outside the image of " +
                                 std::to_string(image.width) + " x " +
                                 std::to_string(image.height) +
                                 " pixels: give the pixel the stage turns about");
    }
}

}  // namespace

OpenedPhotos openPhotos(const PhotoFiles& files) {
    const std::vector<std::string>& imagePaths = files.images;
    OpenedPhotos photos;
    photos.image = openMapped(imagePaths.front(), "the image", files.jpegsChecked);
    photos.stageDeg = files.stageDeg;
    photos.stageCentre = files.stageCentre;
    photos.curve = files.curve;
    if (files.stageCentre) {
        requireCentreWithin(*files.stageCentre, photos.image);
    }
    for (std::size_t i = 1; i < imagePaths.size(); ++i) {
        photos.turned.push_back(openMapped(imagePaths[i], "the image", files.jpegsChecked));
        Photograph& photo = photos.turned.back();
        if (photo.width != photos.image.width || photo.height != photos.image.height) {
            throw std::runtime_error(
                "the image " + imagePaths[i] + " is " + std::to_string(photo.width) + " x " +
                std::to_string(photo.height) + " pixels, the first " +
                std::to_string(photos.image.width) + " x " + std::to_string(photos.image.height) +
                ": a stage series shows one field with one camera");
        }
        if (photo.bits != photos.image.bits) {
            throw std::runtime_error("the image " + imagePaths[i] + " has " +
                                     std::to_string(photo.bits) + " bits per channel, the first " +
                                     std::to_string(photos.image.bits) +
                                     ": save a stage series' photographs alike");
        }
        if (files.stageCentre) {
            // Into the first image's frame: turned back by the stage's turn since then.
            turnPhotograph(photo, files.stageDeg[i] - files.stageDeg.front(),
                           (*files.stageCentre)[0], (*files.stageCentre)[1]);
        }
    }
    if (files.flat) {
        photos.flat = openMapped(*files.flat, "--flat", files.jpegsChecked);
        smoothPhotograph(*photos.flat, kOpenFieldSmoothingPixels);
    } else if (files.ppl) {
        // Each grain's own light, not smoothed across its edges; the boundaries between grains
        // and the opaque grains, dark with the analyser out, have no answer.
        photos.flat = openMapped(*files.ppl, "--ppl", files.jpegsChecked);
        const std::optional<Vector3> brightest =
            brightestOfGrid(sampleGrid(openPhotograph(*files.ppl, "--ppl"), files.curve));
        if (!brightest) {
            throw std::runtime_error("--ppl " + *files.ppl +
                                     " is dark throughout: give the photograph of the field "
                                     "with the analyser out");
        }
        for (int c = 0; c < 3; ++c) {
            photos.leastFlat[c] = kDarkInPlanePolarised * (*brightest)[c];
        }
    }
    if (files.withPlate) {
        photos.withPlate = openMapped(*files.withPlate, "--with-plate", files.jpegsChecked);
    }
    const struct {
        const std::optional<Photograph>& photo;
        const char* option;
    } others[] = {{photos.flat, files.ppl ? "--ppl" : "--flat"},
                  {photos.withPlate, "--with-plate"}};
    for (const auto& other : others) {
        if (other.photo && (other.photo->width != photos.image.width ||
                            other.photo->height != photos.image.height)) {
            throw std::runtime_error(
                std::string(other.option) + " image is " + std::to_string(other.photo->width) +
                " x " + std::to_string(other.photo->height) + " pixels, the image " +
                std::to_string(photos.image.width) + " x " + std::to_string(photos.image.height) +
                ": they must show the same field with the same camera");
        }
    }
    return photos;
}

void findOpenField(const std::string& imagePath, const std::optional<Vector3>& whiteLevels,
                   const std::vector<ChartRow>& rows, const MapQuestion& question,
                   OpenedPhotos& photos) {
    if (photos.flat || question.comparison == Comparison::anyBrightness) {
        return;
    }
    const GridSamples grid = sampleGrid(openPhotograph(imagePath, "the image"), photos.curve);
    if (std::optional<std::string> kind = notBetweenCrossedPolars(grid)) {
        photos.pictureWarnings.push_back(*kind);
    }
    if (whiteLevels) {
        const double fullScale = photos.image.bits == 16 ? 65535.0 : 255.0;
        Vector3 white{};
        for (int c = 0; c < 3; ++c) {
            if ((*whiteLevels)[c] > kLargestWhiteOfFullScale * fullScale) {
                throw std::runtime_error(
                    "--white " + numberText((*whiteLevels)[c]) + " is beyond " +
                    numberText(kLargestWhiteOfFullScale) + " times the full scale of the " +
                    std::to_string(photos.image.bits) + "-bit image (" + numberText(fullScale) +
                    "): every grain would read dark; give the open field's levels");
            }
            white[c] = linearOfLevel((*whiteLevels)[c], fullScale, photos.curve);
        }
        photos.white = white;
        return;
    }
    const LinearSamples samples = hueSamples(grid);
    try {
        const OpenFieldEstimate estimate =
            estimateOpenField(samples, rowsAsShown(rows), question.limits);
        photos.white = estimate.white;
        photos.whiteEstimated = true;
        photos.leastWhite = estimate.leastLevel;
        photos.mostWhite = estimate.mostLevel;
        doubtEstimate(estimate, photos);
    } catch (const std::invalid_argument&) {
        throw std::runtime_error("cannot estimate the open field: the image " + imagePath +
                                 " has no pixel bright enough to carry a hue and not clipped; "
                                 "give --flat, --ppl or --white");
    }
}

}  // namespace mavo
