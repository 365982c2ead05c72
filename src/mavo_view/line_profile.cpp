// A dragged line's profile: its samples answered and fitted by the profile of imaging/, its plot
// the one profile writes as PNG, read back into memory.
#include "mavo_view/line_profile.h"

#include <vips/vips.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "formats/profile_file.h"
#include "mavo_view/answer_panel.h"
#include "mavo_view/rgb_image.h"
#include "mavo_view/view_state.h"
#include "mavo_view/view_texts.h"
#include "retardation/interference_order.h"
#include "text/number_text.h"

namespace mavo {

// A dragged line is turned into a plot and a line of numbers. profileLine reopens the photographs,
// fits samples along the line's pixels and renders them as PNG in memory, which is decoded
// straight back to RGB. The result stays in profilePlot, shared state that paintPlot scales into
// the plot area whenever it has to be drawn. A failure anywhere on that path becomes a status
// message, and nothing is then painted or told.
PhotoPreview profilePlot;

namespace {

// The PNG profile writes, in memory.
std::vector<unsigned char> plotPng(const std::vector<ProfileSample>& samples) {
    // open_memstream allocates this buffer and sets both variables, but they are only dependable
    // after a flush or close. Hence the stream is closed before the bytes are copied, and in the
    // catch branch before the buffer is freed.
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    if (stream == nullptr) {
        throw std::runtime_error(std::strerror(errno));
    }
    try {
        writeProfilePlot(samples, PlotFormat::png, stream);
    } catch (...) {
        std::fclose(stream);
        std::free(buffer);
        throw;
    }
    std::fclose(stream);
    std::vector<unsigned char> png(buffer, buffer + size);
    std::free(buffer);
    return png;
}

// libvips may read the PNG lazily, so `png` has to stay alive until the pixels are written to
// memory below. In profileLine it is a temporary that lasts to the end of the full expression,
// which is long enough.
PhotoPreview decodedPlot(const std::vector<unsigned char>& png) {
    VipsImage* loaded = nullptr;
    if (vips_pngload_buffer(const_cast<unsigned char*>(png.data()), png.size(), &loaded,
                            nullptr) != 0) {
        throw std::runtime_error(vipsFailure("cannot read the plot"));
    }
    VipsHandle image(loaded);
    // Keeps the first three bands, so that an alpha band does not upset the three bytes a pixel
    // that paintPlot counts on.
    replaceImage(image, "cannot read the plot", [](VipsImage* in, VipsImage** out) {
        return vips_extract_band(in, out, 0, "n", 3, nullptr);
    });
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(image.get(), &size);
    if (memory == nullptr) {
        throw std::runtime_error(vipsFailure("cannot read the plot"));
    }
    PhotoPreview plot;
    plot.width = vips_image_get_width(image.get());
    plot.height = vips_image_get_height(image.get());
    plot.rgb.assign(static_cast<std::uint8_t*>(memory), static_cast<std::uint8_t*>(memory) + size);
    g_free(memory);
    return plot;
}

}  // namespace

// Needs at least one sample, since it reads the first and the last. The misfit is rounded to two
// decimals: 1.2345 becomes 123.45, then 123, then 1.23.
std::string profileText(const PixelPoint& from, const PixelPoint& to, const PhotoProfile& profile) {
    const double endNm = profile.samples.back().fittedNm;
    return "profile " + std::to_string(from.x) + "," + std::to_string(from.y) + " -> " +
           std::to_string(to.x) + "," + std::to_string(to.y) + ": " +
           std::to_string(profile.samples.size()) + " samples, start " +
           numberText(profile.samples.front().fittedNm) + " nm, end " + numberText(endNm) +
           " nm, " + ordinal(interferenceOrder(endNm)) + " order, mean dE*ab " +
           numberText(std::round(100.0 * profile.meanMisfit) / 100.0);
}

void profileLine(const PixelPoint& from, const PixelPoint& to) {
    PhotoProfile profile;
    try {
        // As profile reads the line: without the field with the plate, which it does not take.
        const OpenedPhotos photos = reopenField(false);
        profile = profileAlong(photos.sources(), viewedField->profileCharts.rows,
                               viewedField->profileCharts.question, pointsAlong(from, to));
        // Assigned last, after everything that can throw, so a failed line leaves the earlier plot
        // in place.
        profilePlot = decodedPlot(plotPng(profile.samples));
    } catch (const std::exception& error) {
        showStatus(fillIn(viewTexts.profileFailed, {error.what()}));
        return;
    }
    const double endNm = profile.samples.back().fittedNm;
    showStatus(fillIn(viewTexts.profileShown,
                      {numberText(endNm), ordinal(interferenceOrder(endNm)),
                       numberText(std::round(100.0 * profile.meanMisfit) / 100.0)}));
    paintPlot();
    tellLine(profileText(from, to, profile));
}

// Does nothing until the widget is realised and a first profile has been plotted, so it may be
// called at any time.
void paintPlot() {
    Widget area = viewWidgets.plot;
    if (area == nullptr || !XtIsRealized(area) || profilePlot.rgb.empty()) {
        return;
    }
    int width = 0;
    int height = 0;
    widgetSize(area, width, height);
    if (width <= 1 || height <= 1) {
        return;
    }
    // The plot reduced to the area, its proportions kept, nearest pixel.
    const double scale = std::min(static_cast<double>(width) / profilePlot.width,
                                  static_cast<double>(height) / profilePlot.height);
    RgbPicture picture(width, height);
    // A new picture is all zeros, that is black. White is laid down first for the margin the plot
    // does not cover.
    std::fill(picture.rgb.begin(), picture.rgb.end(), 255);
    for (int y = 0; y < height; ++y) {
        // The middle of the screen row is mapped back to a plot row. A 900 by 600 plot in a 300 by
        // 300 area has scale 1/3: row 199 reads plot row 598, row 200 would read 601, so the loop
        // ends there and the rest stays white.
        const int from = static_cast<int>((y + 0.5) / scale);
        if (from >= profilePlot.height) {
            break;
        }
        for (int x = 0; x < width; ++x) {
            const int fromX = static_cast<int>((x + 0.5) / scale);
            if (fromX >= profilePlot.width) {
                break;
            }
            const std::uint8_t* in =
                &profilePlot.rgb[3 * (static_cast<std::size_t>(from) * profilePlot.width + fromX)];
            std::copy(in, in + 3, picture.at(x, y));
        }
    }
    putPicture(area, picture);
}

}  // namespace mavo
