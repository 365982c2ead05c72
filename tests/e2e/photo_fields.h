// Photographs made by the tests from the engine's own colours: fields of known retardation
// (ramps, discs, wedges) as a camera would record them between crossed polarisers, with its
// gains, exposure and noise, and the open field taken with the same settings. Written with libvips
// as 8-bit PNG or 16-bit TIFF.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "retardation/chart_rows.h"

namespace mavo::testing {

// A retardation in nm for every pixel, row by row.
struct Field {
    int width = 0;
    int height = 0;
    std::vector<double> nm;

    double at(int x, int y) const { return nm[static_cast<std::size_t>(y) * width + x]; }
};

// From `fromNm` at the left edge to `toNm` at the right, the same down every column.
Field rampField(int width, int height, double fromNm, double toNm);
// Rings: the retardation grows with the distance from the centre, from `centreNm` to `edgeNm`
// at the corners.
Field discField(int side, double centreNm, double edgeNm);

// How the camera records the light: per-channel gains (white balance), the exposure (the open
// field's share of full scale), bits per channel, the noise's σ in 8-bit levels, and its seed.
struct Camera {
    std::array<double, 3> gains{1.0, 1.0, 1.0};
    double exposure = 0.8;
    int bits = 8;
    double noiseLevels = 3.0;
    unsigned seed = 1;
};

// The linear share of the illuminant's light that a retardation passes: the rendered rows'
// colours, straight lines between them.
std::array<double, 3> shareAt(const std::vector<ChartRow>& rows, double nm);

// The field photographed through `rows` (one chart; with a plate, the chart with it), and the
// open field (share 1 everywhere). The file's extension picks the format.
void writeFieldPhoto(const std::string& path, const Field& field,
                     const std::vector<ChartRow>& rows, const Camera& camera);
void writeOpenField(const std::string& path, int width, int height, const Camera& camera);

// Any image of `bands` bands of 8 bits, each sample from `sample(x, y, band)`; the extension
// picks the format. `cmyk` marks four bands as CMYK.
void writeImage(const std::string& path, int width, int height, int bands,
                const std::function<unsigned char(int, int, int)>& sample, bool cmyk = false);

// An 8-bit RGB image read back, row by row, three samples a pixel.
std::vector<unsigned char> readRgbImage(const std::string& path, int& width, int& height);

// A PNG whose header declares `width` x `height` pixels of 8-bit RGB, with an empty zlib stream
// for them: a header-only file of any size, checksummed as libpng wants.
std::string pngDeclaring(std::uint32_t width, std::uint32_t height);

// A one-band float image (a map's TIFF) read back, row by row.
std::vector<float> readFloatImage(const std::string& path, int& width, int& height);

}  // namespace mavo::testing
