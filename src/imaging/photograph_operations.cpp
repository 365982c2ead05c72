// A photograph smoothed or turned back whole through libvips' operations.
#include "imaging/photograph_operations.h"

#include <vips/vips.h>

#include <cmath>
#include <stdexcept>

namespace mavo {

void smoothPhotograph(Photograph& photograph, double sigmaPixels) {
    VipsImage* smooth = nullptr;
    if (vips_gaussblur(photograph.image.get(), &smooth, sigmaPixels, nullptr) != 0) {
        throw std::runtime_error(vipsFailure("cannot smooth the open field"));
    }
    photograph.image = VipsHandle(smooth);
}

void turnPhotograph(Photograph& photograph, double degrees, double centreX, double centreY) {
    // A turn reads its source out of order, which a photograph streamed from the top cannot give:
    // it is decoded whole first.
    VipsImage* whole = vips_image_copy_memory(photograph.image.get());
    if (whole == nullptr) {
        throw std::runtime_error(vipsFailure("cannot read " + photograph.name));
    }
    const VipsHandle decoded(whole);
    // The section was turned clockwise by `degrees` as seen in the image (rows run down): its
    // point at pixel p of this photograph is at c + R(p − c) in the first, with R the turn back.
    // libvips puts pixel centres on whole coordinates, the turn's centre counts from the corner.
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    const double cx = centreX - 0.5;
    const double cy = centreY - 0.5;
    VipsArrayInt* area = vips_array_int_newv(4, 0, 0, photograph.width, photograph.height);
    VipsImage* turned = nullptr;
    const int failed = vips_affine(whole, &turned, cosine, sine, -sine, cosine, "idx", -cx, "idy",
                                   -cy, "odx", cx, "ody", cy, "oarea", area, nullptr);
    vips_area_unref(VIPS_AREA(area));
    if (failed != 0) {
        throw std::runtime_error(vipsFailure("cannot turn " + photograph.name + " back"));
    }
    photograph.image = VipsHandle(turned);
}

}  // namespace mavo
