// The grains of a field: edges between colours and extinction angles, the regions between them
// labelled, grown back over the edges, small ones left out.
#include "imaging/grain_regions.h"

#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "imaging/vips_library.h"

namespace mavo {
namespace {

// A region of fewer pixels than this between edges is noise, not the core of a grain.
constexpr int kLeastCorePx = 4;
// The labelled cores grow back over the edges around them by this many pixels.
constexpr int kGrowPx = 3;
// Below this sum of a colour's three levels its extinction angle is too noisy to part grains by.
constexpr int kLeastExtinctionLevels = 90;

// The image an operation made into `image`, once it returned `failed` (its arguments are read in
// no set order: the operation runs before this is called).
VipsHandle checked(int failed, VipsImage*& image, const char* what) {
    if (failed != 0) {
        throw std::runtime_error(vipsFailure(what));
    }
    return VipsHandle(image);
}

// An image over `data` (which must outlive it).
VipsHandle imageOver(const void* data, std::size_t bytes, int width, int height, int bands,
                     VipsBandFormat format) {
    VipsImage* image = vips_image_new_from_memory(data, bytes, width, height, bands, format);
    return checked(image == nullptr ? -1 : 0, image, "cannot part the field into grains");
}

template <class Sample>
std::vector<Sample> samplesOf(VipsImage* image) {
    std::size_t bytes = 0;
    void* memory = vips_image_write_to_memory(image, &bytes);
    if (memory == nullptr) {
        throw std::runtime_error(vipsFailure("cannot part the field into grains"));
    }
    const auto* first = static_cast<const Sample*>(memory);
    std::vector<Sample> samples(first, first + bytes / sizeof(Sample));
    g_free(memory);
    return samples;
}

// Each pixel's colour after a 3 x 3 median of each channel (8-bit sRGB, three a pixel).
std::vector<std::uint8_t> smoothedColour(const GrainLayers& layers) {
    const VipsHandle colour = imageOver(layers.colour.data(), layers.colour.size(), layers.width,
                                        layers.height, 3, VIPS_FORMAT_UCHAR);
    VipsImage* median = nullptr;
    const VipsHandle smoothed = checked(vips_median(colour.get(), &median, 3, nullptr), median,
                                        "cannot part the field into grains");
    return samplesOf<std::uint8_t>(smoothed.get());
}

// The difference of two extinction angles modulo 90, 0..45.
double angleApart(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 90.0);
    return std::min(d, 90.0 - d);
}

// Whether the neighbours i and j lie in different grains by their colours or angles.
bool edgeBetween(const GrainLayers& layers, const std::vector<std::uint8_t>& colour,
                 std::size_t i, std::size_t j) {
    const std::uint8_t* a = &colour[3 * i];
    const std::uint8_t* b = &colour[3 * j];
    int squared = 0;
    for (int c = 0; c < 3; ++c) {
        squared += (a[c] - b[c]) * (a[c] - b[c]);
    }
    if (squared > kColourEdgeLevels * kColourEdgeLevels) {
        return true;
    }
    if (layers.extinctionDeg.empty() || a[0] + a[1] + a[2] < kLeastExtinctionLevels ||
        b[0] + b[1] + b[2] < kLeastExtinctionLevels) {
        return false;
    }
    const float ea = layers.extinctionDeg[i];
    const float eb = layers.extinctionDeg[j];
    return !std::isnan(ea) && !std::isnan(eb) && angleApart(ea, eb) > kExtinctionEdgeDeg;
}

// The pixels that hold the core of a grain: answered, and no edge to a neighbour.
std::vector<std::uint8_t> coresOf(const GrainLayers& layers) {
    // A stage series' colours are fitted from its photographs, their noise averaged already; one
    // photograph's are smoothed.
    std::vector<std::uint8_t> smoothed;
    if (layers.extinctionDeg.empty()) {
        smoothed = smoothedColour(layers);
    }
    const std::vector<std::uint8_t>& colour = smoothed.empty() ? layers.colour : smoothed;
    const int w = layers.width;
    const int h = layers.height;
    std::vector<std::uint8_t> core(static_cast<std::size_t>(w) * h, 0);
    for (std::size_t i = 0; i < core.size(); ++i) {
        core[i] = std::isnan(layers.retardationNm[i]) ? 0 : 255;
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            for (const std::size_t j : {x + 1 < w ? i + 1 : i, y + 1 < h ? i + w : i}) {
                if (j != i && edgeBetween(layers, colour, i, j)) {
                    core[i] = 0;
                    core[j] = 0;
                }
            }
        }
    }
    return core;
}

// The connected regions of `core` (4-connected, by libvips), 0 outside it.
std::vector<std::int32_t> labelledCores(const std::vector<std::uint8_t>& core, int w, int h) {
    const VipsHandle mask = imageOver(core.data(), core.size(), w, h, 1, VIPS_FORMAT_UCHAR);
    VipsImage* regions = nullptr;
    const VipsHandle labelled = checked(vips_labelregions(mask.get(), &regions, nullptr), regions,
                                        "cannot label the grains");
    std::vector<std::int32_t> labels = samplesOf<std::int32_t>(labelled.get());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        labels[i] = core[i] != 0 ? labels[i] + 1 : 0;  // libvips counts regions from 0
    }
    return labels;
}

// Numbers the labels that keep at least `leastPx` pixels 1, 2, ... in the order of their first
// pixels; the others become 0. Gives the count.
int renumbered(std::vector<std::int32_t>& labels, int leastPx) {
    std::int32_t most = 0;
    for (const std::int32_t label : labels) {
        most = std::max(most, label);
    }
    std::vector<long> area(static_cast<std::size_t>(most) + 1, 0);
    for (const std::int32_t label : labels) {
        ++area[label];
    }
    std::vector<std::int32_t> number(area.size(), 0);
    int count = 0;
    for (std::int32_t& label : labels) {
        if (label == 0 || area[label] < leastPx) {
            label = 0;
            continue;
        }
        if (number[label] == 0) {
            number[label] = ++count;
        }
        label = number[label];
    }
    return count;
}

}  // namespace

GrainRegions findGrainRegions(const GrainLayers& layers, int leastAreaPx) {
    const int w = layers.width;
    const int h = layers.height;
    GrainRegions regions;
    regions.labels = labelledCores(coresOf(layers), w, h);
    renumbered(regions.labels, kLeastCorePx);
    // Grown over the edges into the answered pixels around them, a pixel a step (each unlabelled
    // pixel takes its first labelled 4-neighbour's label): the dark boundaries stay 0.
    for (int step = 0; step < kGrowPx; ++step) {
        const std::vector<std::int32_t> before = regions.labels;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * w + x;
                if (before[i] != 0 || std::isnan(layers.retardationNm[i])) {
                    continue;
                }
                for (const std::size_t j : {x > 0 ? i - 1 : i, x + 1 < w ? i + 1 : i,
                                            y > 0 ? i - w : i, y + 1 < h ? i + w : i}) {
                    if (before[j] != 0) {
                        regions.labels[i] = before[j];
                        break;
                    }
                }
            }
        }
    }
    // Where two grains grew into each other, a boundary of one pixel between them.
    const std::vector<std::int32_t> grown = regions.labels;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            for (const std::size_t j : {x + 1 < w ? i + 1 : i, y + 1 < h ? i + w : i}) {
                if (grown[i] != 0 && grown[j] != 0 && grown[j] != grown[i]) {
                    regions.labels[i] = 0;
                }
            }
        }
    }
    regions.count = renumbered(regions.labels, std::max(1, leastAreaPx));
    // The interior: the pixels kInteriorReachPx or more from an edge of their grain, the edges
    // (a pixel beside another label) widened by libvips' rank filter.
    std::vector<std::uint8_t> edges(regions.labels.size(), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            const std::int32_t label = regions.labels[i];
            edges[i] = label == 0 || (x > 0 && regions.labels[i - 1] != label) ||
                               (x + 1 < w && regions.labels[i + 1] != label) ||
                               (y > 0 && regions.labels[i - w] != label) ||
                               (y + 1 < h && regions.labels[i + w] != label)
                           ? 255
                           : 0;
        }
    }
    const int side = 2 * kInteriorReachPx - 1;
    const VipsHandle edgeImage = imageOver(edges.data(), edges.size(), w, h, 1, VIPS_FORMAT_UCHAR);
    VipsImage* widened = nullptr;
    const VipsHandle near = checked(
        vips_rank(edgeImage.get(), &widened, side, side, side * side - 1, nullptr), widened,
        "cannot find the grains' interiors");
    const std::vector<std::uint8_t> nearEdge = samplesOf<std::uint8_t>(near.get());
    regions.interior.assign(regions.labels.size(), 0);
    std::vector<bool> hasInterior(static_cast<std::size_t>(regions.count) + 1, false);
    for (std::size_t i = 0; i < regions.labels.size(); ++i) {
        if (regions.labels[i] != 0 && nearEdge[i] == 0) {
            regions.interior[i] = 1;
            hasInterior[regions.labels[i]] = true;
        }
    }
    for (std::size_t i = 0; i < regions.labels.size(); ++i) {
        if (regions.labels[i] != 0 && !hasInterior[regions.labels[i]]) {
            regions.interior[i] = 1;
        }
    }
    return regions;
}

}  // namespace mavo
