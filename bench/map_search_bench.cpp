// The straightforward map, for comparison only: every pixel searched against all 1000 rows of the
// chart, with no table of answers, on both cores. Reads the first rows of a photograph (at most
// `pixels` pixels), times the search of each and prints the rate and the time the whole image
// would take at it.
//
//   bench_map_search IMAGE [pixels]
#include <vips/vips.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "colorimetry/illuminant_choices.h"
#include "retardation/map_answers.h"

int main(int argc, char* argv[]) {
    if (argc < 2 || VIPS_INIT(argv[0]) != 0) {
        std::fprintf(stderr, "usage: bench_map_search IMAGE [pixels]\n");
        return 2;
    }
    const long wanted = argc > 2 ? std::atol(argv[2]) : 200000;
    VipsImage* image = vips_image_new_from_file(argv[1], nullptr);
    if (image == nullptr) {
        std::fprintf(stderr, "bench_map_search: %s\n", vips_error_buffer());
        return 1;
    }
    const int width = vips_image_get_width(image);
    const double wholeImage = static_cast<double>(width) * vips_image_get_height(image);
    const int rows = static_cast<int>((wanted + width - 1) / width);
    VipsImage* top = nullptr;
    if (vips_crop(image, &top, 0, 0, width, rows, nullptr) != 0) {
        std::fprintf(stderr, "bench_map_search: %s\n", vips_error_buffer());
        return 1;
    }
    std::size_t size = 0;
    auto* levels = static_cast<unsigned char*>(vips_image_write_to_memory(top, &size));
    const std::size_t pixels = size / 3;
    const std::vector<mavo::ChartRow> chart = mavo::computeChartRows(
        mavo::ColourMode::srgb, mavo::illuminantByShortName("d65")->code, 1);
    const mavo::ComparedRows compared = mavo::rowsAsShown(chart);
    const mavo::Calibration calibration(8, 0);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    std::vector<long> answered(2, 0);
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t i = t; i < pixels; i += 2) {
                const unsigned pixel[] = {levels[3 * i], levels[3 * i + 1], levels[3 * i + 2]};
                const mavo::PixelAnswer answer = mavo::answerOfDistances(
                    mavo::linearRowDistances(calibration.share(pixel, nullptr), compared, {},
                                             mavo::Comparison::anyBrightness),
                    compared.retardationNm, mavo::kDefaultMarginDeltaE);
                answered[t] += answer.answered();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("searched %zu pixels (%ld answered) in %.2f s: %.0f pixels/s; the whole image of "
                "%.0f pixels would take %.0f s\n",
                pixels, answered[0] + answered[1], seconds, pixels / seconds, wholeImage,
                wholeImage / (pixels / seconds));
    g_free(levels);
    g_object_unref(top);
    g_object_unref(image);
    vips_shutdown();
    return 0;
}
