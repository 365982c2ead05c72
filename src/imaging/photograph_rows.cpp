// Photographs read row by row through libvips' regions, from the top.
#include "imaging/photograph_rows.h"

#include <vips/vips.h>

#include <algorithm>

#include "imaging/gobject_unref.h"

namespace mavo {

namespace {

// Rows decoded at a time on the way down to the first row wanted.
constexpr int kSkippedRowsAtOnce = 16;

}  // namespace

void readRows(const std::vector<const Photograph*>& images, int x0, int y0, int w, int h,
              const RowsUser& use) {
    std::vector<Unreffed<VipsRegion>> regions;
    regions.reserve(images.size());
    for (const Photograph* photograph : images) {
        regions.emplace_back(vips_region_new(photograph->image.get()));
    }
    auto prepare = [&](std::size_t i, const VipsRect& rect) {
        if (vips_region_prepare(regions[i].get(), &rect) != 0) {
            throw ReadError(vipsFailure("cannot read " + images[i]->name));
        }
    };
    // The images are read in order from the top: asked for a row far down at once, libvips
    // would decode and keep every row above it.
    for (int y = 0; y < y0; y += kSkippedRowsAtOnce) {
        const VipsRect rows{x0, y, 1, std::min(kSkippedRowsAtOnce, y0 - y)};
        for (std::size_t i = 0; i < images.size(); ++i) {
            prepare(i, rows);
        }
    }
    std::vector<std::vector<unsigned>> rows(images.size(), std::vector<unsigned>(3 * w));
    for (int y = y0; y < y0 + h; ++y) {
        const VipsRect rect{x0, y, w, 1};
        for (std::size_t i = 0; i < images.size(); ++i) {
            prepare(i, rect);
            const bool wide = images[i]->bits == 16;
            const VipsPel* pixels = VIPS_REGION_ADDR(regions[i].get(), x0, y);
            for (int k = 0; k < 3 * w; ++k) {
                rows[i][k] = wide ? reinterpret_cast<const unsigned short*>(pixels)[k] : pixels[k];
            }
        }
        use(y, rows);
    }
}

}  // namespace mavo
