// The photographs of one field opened together and checked against each other (one size, one
// camera): the image or a stage series turned back into the first image's frame, its open field
// and the field with the plate; and the open field's light where no photograph of it is given.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "imaging/photo_map.h"
// For the commands that open photographs: libvips started, their rows read, a map saved.
#include "imaging/vips_image.h"
#include "retardation/chart_rows.h"
#include "retardation/map_answers.h"

namespace mavo {

// The files of a field's photographs: one image, or a stage series at the angles of `stageDeg`
// (turned back about `stageCentre` where given); its open field and the field with the plate,
// where given; and how their levels stand for light.
struct PhotoFiles {
    std::vector<std::string> images;
    std::vector<double> stageDeg;
    std::optional<std::array<double, 2>> stageCentre;
    std::optional<std::string> flat;
    std::optional<std::string> withPlate;
    LevelCurve curve = LevelCurve::srgb;
    // The plane-polarised photograph of the field (analyser out), the open field of each pixel in
    // place of `flat`.
    std::optional<std::string> ppl;
    // The JPEGs among them already read to their end in this run: opened again, not checked again.
    bool jpegsChecked = false;
};

// The photographs of a field, opened and checked: the same size each. Without a photograph of
// the open field, `white` is its light, given or estimated (see findOpenField). A stage series'
// first photograph is `image`, the others `turned`, at the angles of `stageDeg`.
struct OpenedPhotos {
    Photograph image;
    std::vector<Photograph> turned;
    std::vector<double> stageDeg;
    std::optional<std::array<double, 2>> stageCentre;
    std::optional<Photograph> flat;
    std::optional<Photograph> withPlate;
    std::optional<Vector3> white;
    bool whiteEstimated = false;
    LevelCurve curve = LevelCurve::srgb;
    // Where `flat` is the plane-polarised photograph: the light below which its pixels are grain
    // boundaries or opaque grains (MapSources::leastFlat).
    Vector3 leastFlat{0.0, 0.0, 0.0};
    // Where the open field was estimated: how far its level may lie either way, as factors.
    double leastWhite = 1.0;
    double mostWhite = 1.0;
    // Where the image was sampled for its open field: what is doubtful of the picture, in words
    // for warnings (notBetweenCrossedPolars, and an estimate hard to believe).
    std::vector<std::string> pictureWarnings;

    MapSources sources() const;
    // Whether any of them had an alpha band, dropped.
    bool alphaDropped() const;
};

// Opens the images (one, or a stage series turned back about its centre), the open field (smoothed;
// or the plane-polarised photograph, pixel by pixel, its dark pixels told) and the field with the
// plate, a JPEG's data checked to its end (requireWholeJpeg). Throws
// std::runtime_error: for photographs that differ in size or in bits per channel, and for a stage
// centre outside the image.
OpenedPhotos openPhotos(const PhotoFiles& files);

// Without a photograph of the open field and unless the question compares at any brightness: the
// open field's light from `whiteLevels` (its levels in the image's own scale), or estimated from
// the image `imagePath` (opened once more to be sampled) against `rows`, kept in `photos` with what
// the samples tell of the picture (notCrossedPolars). Throws std::runtime_error.
void findOpenField(const std::string& imagePath, const std::optional<Vector3>& whiteLevels,
                   const std::vector<ChartRow>& rows, const MapQuestion& question,
                   OpenedPhotos& photos);

}  // namespace mavo
