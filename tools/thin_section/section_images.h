// The simulated section's images through libvips: each photograph and the label image made
// strip by strip on every core as the saver asks for them, so that memory stays bounded at any
// size; and the images a score reads back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grain_field.h"
#include "photograph_plan.h"

namespace mavo {

enum class ImageFormat { png, jpeg, tiff };

// By the name's extension: .png, .jpg/.jpeg, .tif/.tiff; throws std::runtime_error otherwise.
ImageFormat imageFormatOf(const std::string& path);

// 8-bit PNG or JPEG of `quality` (colour subsampled 4:2:0), or (a plan of 16-bit linear levels)
// a 16-bit TIFF. Throws std::runtime_error with libvips' reason.
void writePhotograph(const PhotographPlan& plan, const std::string& path, int jpegQuality);

// A 16-bit grey PNG: each grain's interior pixels hold its id, boundaries, their margins and
// empty cells 0.
void writeLabels(const GrainField& field, const std::string& path);

// A 16-bit grey PNG: each grain's id over every pixel of its cell off the dark boundary line, 0
// on the line and in empty cells: the whole grains a grain finder is weighed against.
void writeCells(const GrainField& field, const std::string& path);

// The interior pixels of every cell (0 for empty cells), counted on every core.
std::vector<long> interiorCounts(const GrainField& field);

// The label a pixel gets in the label image.
int pixelLabel(const GrainField& field, int x, int y);

// A one-band image read whole as floats (a map's TIFF: NaN where it has no answer) or as 16-bit
// labels. Throws std::runtime_error naming the file; for an image of other bands or samples, one
// that goes on "is not " + `wrongImage` (what the image should be and where it comes from).
std::vector<float> readFloatImage(const std::string& path, const std::string& wrongImage,
                                  int& width, int& height);
std::vector<std::uint16_t> readLabelImage(const std::string& path, int& width, int& height);

}  // namespace mavo
