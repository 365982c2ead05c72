// The map computed by PhotoMap's false colours, as map's PNG shows them, on one thread of ours
// (libvips spreads the tiles over its own), reduced to the photograph preview's size and handed to
// the toolkit's loop through a pipe.
#include "mavo_view/map_overlay.h"

#include <unistd.h>
#include <vips/vips.h>

#include <Xm/Xm.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "formats/map_legend.h"
#include "mavo_view/answer_panel.h"
#include "mavo_view/photo_area.h"
#include "mavo_view/rgb_image.h"
#include "mavo_view/view_state.h"
#include "mavo_view/view_texts.h"
#include "retardation/retardation_lookup.h"

namespace mavo {

// Computes the false-colour map once on a detached thread and shows it from the toolkit's loop.
// toggleMap opens a pipe, registers its reading end with the toolkit and starts the thread. The
// thread leaves progress and finally the picture or a failure in mapHandover, under its lock, and
// writes a byte to wake the loop. mapWokeLoop then moves the picture to mapPreview, from which the
// photograph and legend are painted. Widgets are touched only on the loop's side.
MapHandover mapHandover;

namespace {

// The byte's value carries nothing: mapWokeLoop reads it away and looks at mapHandover instead.
void wakeLoop() {
    const char byte = 0;
    // The loop reads what there is; a full pipe has woken it already.
    [[maybe_unused]] const ssize_t written = write(mapHandover.wakeUpFd, &byte, 1);
}

// The second part turns nanometres into the legend's unit. Birefringence is retardation over
// thickness, with micrometres brought to nanometres: 300 nm at 30 um gives 300 / 30000 = 0.01. The
// thickness must be set when birefringence is asked for, as it is dereferenced unchecked.
LegendScale legendScale() {
    const RetardationSpan span = spanWithin(viewedField->charts.question.limits);
    const bool birefringence = viewedField->values.quantity == Quantity::birefringence;
    return {span.lowestNm, span.highestNm,
            birefringence ? 1.0 / (1000.0 * *viewedField->values.thicknessUm) : 1.0,
            birefringence ? "birefringence" : "retardation (nm)"};
}

// The map's false colours at the preview's size (on the map's own thread).
PhotoPreview computeMap(int previewWidth, int previewHeight) {
    const OpenedPhotos photos = reopenField();
    MapPicture picture;
    picture.layers = {MapLayer::falseColour};
    const LegendScale scale = legendScale();
    picture.lowestNm = scale.lowestNm;
    picture.highestNm = scale.highestNm;
    PhotoMap map(photos.sources(), *viewedField->answers, picture,
                 viewedField->seriesAlone.get());
    const double pixels = static_cast<double>(photos.image.width) * photos.image.height;
    std::atomic<std::uint64_t> answered{0};
    map.reportProgress([&answered, pixels](std::uint64_t more) {
        // fetch_add returns the count before this addition, so calls from several threads each get
        // a stretch of their own. The loop is woken only when a stretch crosses a whole percent:
        // of 1000000 pixels, going from 9990 to 10010 passes from 0 to 1.
        const double before = static_cast<double>(answered.fetch_add(more));
        const int percent = static_cast<int>(100.0 * (before + more) / pixels);
        if (percent != static_cast<int>(100.0 * before / pixels)) {
            {
                const std::lock_guard<std::mutex> hold(mapHandover.lock);
                mapHandover.percent = percent;
            }
            // Called after the lock is released, so the woken loop need not wait for this thread
            // to let go of it.
            wakeLoop();
        }
    });
    VipsHandle image = map.layer(0);
    if (previewWidth != photos.image.width || previewHeight != photos.image.height) {
        const double across = static_cast<double>(previewWidth) / photos.image.width;
        const double down = static_cast<double>(previewHeight) / photos.image.height;
        replaceImage(image, "cannot reduce the map", [&](VipsImage* in, VipsImage** out) {
            return vips_resize(in, out, across, "vscale", down, nullptr);
        });
        // Resizing rounds the size by its own rule. This makes it exactly the preview's, repeating
        // edge pixels where needed, because paintPhoto uses one index for both pictures.
        replaceImage(image, "cannot reduce the map", [&](VipsImage* in, VipsImage** out) {
            return vips_embed(in, out, 0, 0, previewWidth, previewHeight, "extend",
                              VIPS_EXTEND_COPY, nullptr);
        });
    }
    std::size_t size = 0;
    // libvips works on demand, so the map's pixels are computed during this call, and the progress
    // reports come from it.
    void* memory = vips_image_write_to_memory(image.get(), &size);
    if (memory == nullptr) {
        map.requireSourcesRead();
        throw std::runtime_error(vipsFailure("cannot compute the map"));
    }
    map.requireSourcesRead();
    PhotoPreview preview;
    preview.width = previewWidth;
    preview.height = previewHeight;
    preview.rgb.assign(static_cast<std::uint8_t*>(memory), static_cast<std::uint8_t*>(memory) + size);
    g_free(memory);
    return preview;
}

// An exception leaving a thread would end the program, so a failure is carried over as text.
// `done` is set under the same lock as the result, so the loop never sees one without the other.
void runMapThread(int previewWidth, int previewHeight) {
    std::optional<PhotoPreview> map;
    std::string failure;
    try {
        map = computeMap(previewWidth, previewHeight);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    {
        const std::lock_guard<std::mutex> hold(mapHandover.lock);
        mapHandover.map = std::move(map);
        mapHandover.failure = failure;
        mapHandover.done = true;
    }
    wakeLoop();
}

std::string withPercent(int percent) {
    return fillIn(viewTexts.mapProgress, {std::to_string(percent)});
}

void showLegend(bool) { paintLegend(); }

// The loop's side of the pipe: progress, or the map itself.
void mapWokeLoop(XtPointer, int* fd, XtInputId* id) {
    char bytes[256];
    // One read can take in many waiting wake-ups. That loses nothing, since only the newest
    // percent is kept.
    [[maybe_unused]] const ssize_t got = read(*fd, bytes, sizeof bytes);
    const std::lock_guard<std::mutex> hold(mapHandover.lock);
    if (!mapHandover.done) {
        showStatus(withPercent(mapHandover.percent));
        return;
    }
    // After `done` no more news comes, so the pipe is no longer watched.
    XtRemoveInput(*id);
    if (mapHandover.map) {
        mapPreview = std::move(*mapHandover.map);
        mapHandover.map.reset();
        // `m` may have been pressed again during the computation, so the finished map can arrive
        // while it is meant to be hidden.
        showStatus(mapShown ? viewTexts.mapReady : viewTexts.mapHidden);
        showLegend(mapShown);
        paintPhoto();
    } else {
        showStatus(fillIn(viewTexts.mapFailed, {mapHandover.failure}));
    }
}

bool mapStarted = false;

}  // namespace

void paintLegend() {
    Widget legend = viewWidgets.legend;
    if (legend == nullptr || !XtIsRealized(legend)) {
        return;
    }
    int width = 0;
    int height = 0;
    widgetSize(legend, width, height);
    if (!mapShown || mapPreview.rgb.empty()) {
        XClearWindow(XtDisplay(legend), XtWindow(legend));
        return;
    }
    RgbPicture picture;
    picture.width = std::max(width, 1);
    picture.height = kLegendHeight;
    try {
        picture.rgb = legendPixels(picture.width, legendScale());
    } catch (const std::exception& error) {
        showStatus(error.what());
        return;
    }
    putPicture(legend, picture);
}

void toggleMap(XtAppContext appContext) {
    // Flipped even while the map is being computed. Nothing is repainted then, as mapPreview is
    // still empty, and mapWokeLoop goes by the flag when the map arrives.
    mapShown = !mapShown;
    if (!mapStarted) {
        mapStarted = true;
        int fds[2];
        if (pipe(fds) != 0) {
            showStatus(std::strerror(errno));
            return;
        }
        // Set before the thread starts, which lets wakeLoop read it without the lock.
        mapHandover.wakeUpFd = fds[1];
        XtAppAddInput(appContext, fds[0], reinterpret_cast<XtPointer>(XtInputReadMask),
                      mapWokeLoop, nullptr);
        showStatus(withPercent(0));
        std::thread(runMapThread, photoPreview.width, photoPreview.height).detach();
        return;
    }
    if (!mapPreview.rgb.empty()) {
        showStatus(mapShown ? viewTexts.mapReady : viewTexts.mapHidden);
        showLegend(mapShown);
        paintPhoto();
    }
}

}  // namespace mavo
