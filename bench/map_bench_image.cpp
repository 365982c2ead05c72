// The benchmark's photograph: diagonal stripes running through every retardation of the chart
// (0 to 2497.5 nm, once per 1000 pixels), in the engine's srgb colours under D65 at an exposure of
// 0.8 and with noise of σ = 3 levels, as an 8-bit PNG of any size; or the open field of the same
// camera. Made and written by libvips in one streamed pipeline, so its size is not bounded by
// memory.
//
//   bench_map_image OUT.png WIDTH HEIGHT [open]
#include <vips/vips.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "colorimetry/illuminant_choices.h"
#include "colorimetry/srgb_space.h"
#include "retardation/chart_rows.h"

namespace {

constexpr double kExposure = 0.8;
constexpr double kNoiseLevels = 3.0;

// Takes ownership of an image made by an operation, failing loudly.
VipsImage* made(int status, VipsImage* image) {
    if (status != 0) {
        std::fprintf(stderr, "bench_map_image: %s\n", vips_error_buffer());
        std::exit(1);
    }
    return image;
}

// 1000 x 1, three bands: the encoded level of each row's share at the exposure.
VipsImage* rowLevels(bool open) {
    const std::vector<mavo::ChartRow> rows = mavo::computeChartRows(
        mavo::ColourMode::srgb, mavo::illuminantByShortName("d65")->code, 1);
    std::vector<unsigned char> levels;
    for (const mavo::ChartRow& row : rows) {
        for (double encoded : {row.rgb.r, row.rgb.g, row.rgb.b}) {
            const double share = open ? 1.0 : mavo::decodeSrgb(encoded);
            levels.push_back(static_cast<unsigned char>(
                std::lround(255.0 * mavo::encodeSrgb(share * kExposure))));
        }
    }
    return made(0, vips_image_new_from_memory_copy(levels.data(), levels.size(),
                                                   static_cast<int>(rows.size()), 1, 3,
                                                   VIPS_FORMAT_UCHAR));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4 || VIPS_INIT(argv[0]) != 0) {
        std::fprintf(stderr, "usage: bench_map_image OUT.png WIDTH HEIGHT [open]\n");
        return 2;
    }
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    const bool open = argc > 4 && std::string(argv[4]) == "open";
    VipsImage* xy = nullptr;
    VipsImage* sum = nullptr;
    VipsImage* index = nullptr;
    VipsImage* indexShort = nullptr;
    VipsImage* clean = nullptr;
    VipsImage* noise = nullptr;
    VipsImage* noisy = nullptr;
    VipsImage* photo = nullptr;
    VipsImage* lut = rowLevels(open);
    made(vips_xyz(&xy, width, height, nullptr), xy);
    made(vips_bandmean(xy, &sum, nullptr), sum);  // (x + y) / 2
    made(vips_remainder_const1(sum, &index, 1000.0, nullptr), index);
    made(vips_cast_ushort(index, &indexShort, nullptr), indexShort);
    made(vips_maplut(indexShort, &clean, lut, nullptr), clean);
    made(vips_gaussnoise(&noise, width, height, "sigma", kNoiseLevels, "mean", 0.0, nullptr),
         noise);
    made(vips_add(clean, noise, &noisy, nullptr), noisy);
    made(vips_cast_uchar(noisy, &photo, nullptr), photo);
    made(vips_image_write_to_file(photo, argv[1], nullptr), photo);
    for (VipsImage* image : {xy, sum, index, indexShort, clean, noise, noisy, photo, lut}) {
        g_object_unref(image);
    }
    vips_shutdown();
    return 0;
}
