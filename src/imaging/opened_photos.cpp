// A field's photographs opened together, and its open field's light.
#include "imaging/opened_photos.h"

#include <stdexcept>

#include "imaging/photo_samples.h"
#include "retardation/open_field_estimate.h"

namespace mavo {
namespace {

// The open field's light changes over hundreds of pixels, its noise from pixel to pixel: a
// Gaussian of this σ averages some 50 pixels' noise away and leaves the lighting.
constexpr double kOpenFieldSmoothingPixels = 2.0;

}  // namespace

MapSources OpenedPhotos::sources() const {
    MapSources sources{&image,   {}, stageDeg, stageCentre, flat ? &*flat : nullptr,
                       withPlate ? &*withPlate : nullptr, white, curve};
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

OpenedPhotos openPhotos(const PhotoFiles& files) {
    const std::vector<std::string>& imagePaths = files.images;
    OpenedPhotos photos{openPhotograph(imagePaths.front(), "the image"),
                        {},
                        files.stageDeg,
                        files.stageCentre,
                        std::nullopt,
                        std::nullopt,
                        std::nullopt,
                        false,
                        files.curve};
    for (std::size_t i = 1; i < imagePaths.size(); ++i) {
        photos.turned.push_back(openPhotograph(imagePaths[i], "the image"));
        Photograph& photo = photos.turned.back();
        if (photo.width != photos.image.width || photo.height != photos.image.height) {
            throw std::runtime_error(
                "the image " + imagePaths[i] + " is " + std::to_string(photo.width) + " x " +
                std::to_string(photo.height) + " pixels, the first " +
                std::to_string(photos.image.width) + " x " + std::to_string(photos.image.height) +
                ": a stage series shows one field with one camera");
        }
        if (files.stageCentre) {
            // Into the first image's frame: turned back by the stage's turn since then.
            turnPhotograph(photo, files.stageDeg[i] - files.stageDeg.front(),
                           (*files.stageCentre)[0], (*files.stageCentre)[1]);
        }
    }
    if (files.flat) {
        photos.flat = openPhotograph(*files.flat, "--flat");
        smoothPhotograph(*photos.flat, kOpenFieldSmoothingPixels);
    }
    if (files.withPlate) {
        photos.withPlate = openPhotograph(*files.withPlate, "--with-plate");
    }
    const struct {
        const std::optional<Photograph>& photo;
        const char* option;
    } others[] = {{photos.flat, "--flat"}, {photos.withPlate, "--with-plate"}};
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
    if (whiteLevels) {
        const double fullScale = photos.image.bits == 16 ? 65535.0 : 255.0;
        Vector3 white{};
        for (int c = 0; c < 3; ++c) {
            white[c] = linearOfLevel((*whiteLevels)[c], fullScale, photos.curve);
        }
        photos.white = white;
        return;
    }
    const LinearSamples samples =
        sampleLinearLight(openPhotograph(imagePath, "the image"), photos.curve);
    try {
        photos.white = estimateOpenField(samples, rowsAsShown(rows), question.limits).white;
        photos.whiteEstimated = true;
    } catch (const std::invalid_argument&) {
        throw std::runtime_error("cannot estimate the open field: the image " + imagePath +
                                 " has no pixel bright enough to carry a hue and not clipped; "
                                 "give --flat or --white");
    }
}

}  // namespace mavo
