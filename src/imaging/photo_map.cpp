// The map's generate function: per thread a region of every source, its pixel pipeline (with a few
// recent answers) and its own counts, merged when libvips stops the thread's sequence.
#include "imaging/photo_map.h"

#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <stdexcept>
#include <vector>

#include "imaging/false_colour.h"
#include "retardation/retardation_lookup.h"

namespace mavo {

// What the threads of one map hold in common. `answers` is a reference and `sources` holds
// pointers to photographs, so both the answers and the photographs must outlive the map. The
// constructor fills in the inputs, layout and calibration before any row is generated, and the
// threads then read them without locking; `statistics` and `failure` change while rows run, and
// only under `lock`.
struct PhotoMap::Shared {
    MapSources sources;
    const MapAnswers& answers;
    const MapAnswers* seriesAlone;
    MapPicture picture;
    FieldCalibration calibration;
    // `regions` and `levels` of a sequence are indexed alike, so index i means the same photograph
    // in all of them and in `names`.
    std::vector<VipsImage*> inputs;  // in readOrder
    std::vector<std::string> names;  // of the inputs, for messages
    std::mutex lock;
    MapStatistics statistics;
    std::string failure;  // the first source that failed to read and why, or memory running out
    std::function<void(std::uint64_t)> answered;  // told of each row's pixels, where set
    int bytes = 0;         // of a pixel, every layer together
    bool layered = false;  // several layers, each pixel's bytes one after the other
    bool brightest = false;  // a layer shows the field's brightest colour
    // One photograph, single colours, no whole answers and no layer that needs the pixel's share:
    // each pixel goes straight from its levels to its key.
    bool keyedPixels = false;
};

namespace {

// How far ahead of the pixel being answered its table read is requested; the last 24 pixels of a
// row request nothing, since no pixel lies that far ahead.
constexpr int kPrefetchPixels = 24;
constexpr double kPi = 3.14159265358979323846;

// One thread's working state, used without locking. The vectors keep their capacity from row to
// row, so that a row seldom allocates. `levelsOfRow` holds pointers into `levels`, so its entries
// hold only until the next row is read.
struct Sequence {
    std::vector<VipsRegion*> regions;
    PixelPipeline pipeline;
    StatisticsTally statistics;
    std::vector<std::vector<unsigned>> levels;
    std::vector<FieldLevels> levelsOfRow;
    std::vector<FieldPixel> pixels;  // of one row
    std::vector<LevelsKey> keys;     // of one row, where the pixels are keyed straight
};

// Memory running out in a thread of libvips' cannot unwind through its C frames: it is noted
// as the map's failure, and the thread's work fails as libvips' own would.
void noteOutOfMemory(PhotoMap::Shared* shared) {
    const std::lock_guard<std::mutex> hold(shared->lock);
    // Only the first failure is kept: those that follow in other threads would hide the cause.
    if (shared->failure.empty()) {
        shared->failure = "out of memory";
    }
}

// Called by libvips when a thread begins on the map; `a` is the map's Shared. Each thread gets its
// own region per input, since a region serves one thread at a time. A null return tells libvips
// that the sequence failed to start.
void* startSequence(VipsImage*, void* a, void*) {
    auto* shared = static_cast<PhotoMap::Shared*>(a);
    try {
        auto sequence = std::make_unique<Sequence>(
            Sequence{{}, PixelPipeline(shared->calibration, shared->answers, shared->seriesAlone),
                     {}, {}, {}, {}, {}});
        for (VipsImage* input : shared->inputs) {
            sequence->regions.push_back(vips_region_new(input));
        }
        sequence->levels.resize(shared->inputs.size());
        // libvips now holds the sequence as a bare pointer, and stopSequence deletes it.
        return sequence.release();
    } catch (const std::bad_alloc&) {
        noteOutOfMemory(shared);
        return nullptr;
    }
}

// Adds the thread's counts to the map's and frees its sequence. The counts are complete only once
// every sequence has stopped, which is why statisticsAfterSave is asked after the map has been
// written.
int stopSequence(void* s, void* a, void*) {
    auto* sequence = static_cast<Sequence*>(s);
    auto* shared = static_cast<PhotoMap::Shared*>(a);
    {
        const std::lock_guard<std::mutex> hold(shared->lock);
        sequence->statistics.foldInto(shared->statistics);
    }
    for (VipsRegion* region : sequence->regions) {
        g_object_unref(region);
    }
    delete sequence;
    return 0;
}

// A layer's bytes in a pixel: a float value's, or the 8-bit levels of a colour.
int bytesOf(MapLayer layer) {
    if (layer == MapLayer::flags) {
        return 1;
    }
    if (layer == MapLayer::key) {
        // PhotoMap::layer reads these bytes back as one 32-bit unsigned band, so a key must stay
        // four bytes wide.
        return sizeof(ColourKey);
    }
    return layer == MapLayer::value || layer == MapLayer::extinction ? sizeof(float) : 3;
}

bool inColour(MapLayer layer) { return layer == MapLayer::falseColour || layer == MapLayer::brightest; }

// A row of the map's image, each pixel's layers one after the other, byte by byte: one layer is
// its float or its colour; several are bytes, each layer taken apart again afterwards.
struct LayerRow {
    VipsPel* pixels;
    int bytes;

    void value(int x, int offset, float value) const {
        // Copied byte by byte because the place need not be aligned for a float: with the layers
        // flags and value a pixel takes 5 bytes, and the float of pixel 2 begins at byte 2 * 5 + 1
        // = 11.
        std::memcpy(pixels + static_cast<std::size_t>(x) * bytes + offset, &value, sizeof value);
    }
    void key(int x, int offset, ColourKey key) const {
        std::memcpy(pixels + static_cast<std::size_t>(x) * bytes + offset, &key, sizeof key);
    }
    void byte(int x, int offset, unsigned value) const {
        pixels[static_cast<std::size_t>(x) * bytes + offset] = static_cast<VipsPel>(value);
    }
    void colour(int x, int offset, const Rgb8& colour) const {
        VipsPel* at = pixels + static_cast<std::size_t>(x) * bytes + offset;
        at[0] = colour.red;
        at[1] = colour.green;
        at[2] = colour.blue;
    }
};

// One row of a source's levels, widened.
void readLevels(VipsRegion* region, int x, int y, int width, std::vector<unsigned>& levels) {
    // Three levels a pixel, interleaved: the source must have three bands, and the region must
    // already be prepared over this stretch of the row, as generateRows does.
    levels.resize(3 * static_cast<std::size_t>(width));
    const VipsPel* pixels = VIPS_REGION_ADDR(region, x, y);
    // A 16-bit source must be read through its own type: copied as bytes, each level would fall
    // apart into two.
    if (vips_image_get_format(region->im) == VIPS_FORMAT_USHORT) {
        const auto* wide = reinterpret_cast<const unsigned short*>(pixels);
        std::copy(wide, wide + levels.size(), levels.begin());
    } else {
        std::copy(pixels, pixels + levels.size(), levels.begin());
    }
}

// Row y of every source, widened, into the sequence's levels.
void readSourceRows(Sequence& sequence, const VipsRect& rect, int y) {
    for (std::size_t i = 0; i < sequence.regions.size(); ++i) {
        readLevels(sequence.regions[i], rect.left, y, rect.width, sequence.levels[i]);
    }
}

// The retardation of an answer, NaN where there is none.
double answerNm(const PhotoMap::Shared& shared, const PixelAnswer& answer) {
    // The NaN passes unchanged through layerValue's scaling, so a pixel without an answer is NaN
    // in the value layer, not a retardation of zero.
    return answer.answered() ? shared.answers.retardationNm(answer.row) : NAN;
}

// The value layer's float of a retardation.
float layerValue(const PhotoMap::Shared& shared, double nm) {
    return static_cast<float>(nm * shared.picture.valuePerNm);
}

// A pixel's layers, from its answer.
void putLayers(const PhotoMap::Shared& shared, const LayerRow& put, int x, const PixelAnswer& answer,
               double extinctionDeg, const Rgb8& brightest, ColourKey key) {
    const double nm = answerNm(shared, answer);
    // The offset advances by each layer's bytes in the picture's order, the same sum that
    // layerOffset and layer() make. With value, falseColour and flags the layers begin at 0, 4 and
    // 7, and a pixel takes 8 bytes.
    int offset = 0;
    for (const MapLayer layer : shared.picture.layers) {
        switch (layer) {
            case MapLayer::value:
                put.value(x, offset, layerValue(shared, nm));
                break;
            case MapLayer::extinction:
                put.value(x, offset, static_cast<float>(extinctionDeg));
                break;
            case MapLayer::falseColour:
                put.colour(x, offset,
                           mapColour(nm, answer.flags, shared.picture.lowestNm,
                                     shared.picture.highestNm));
                break;
            case MapLayer::brightest:
                put.colour(x, offset, brightest);
                break;
            case MapLayer::flags:
                put.byte(x, offset, answer.flags);
                break;
            case MapLayer::key:
                put.key(x, offset, key);
                break;
        }
        offset += bytesOf(layer);
    }
}

// The rows of one photograph (and its open field), each pixel keyed straight from its levels: the
// keys of a row first, so that the table's reads can be fetched ahead, then the answers.
void keyedRows(const VipsRect& rect, VipsRegion* out, Sequence& sequence,
               const PhotoMap::Shared& shared) {
    const bool flat = shared.sources.flat != nullptr;
    const MapAnswers& answers = shared.answers;
    // The lone value layer is written directly, without walking the list of layers for every
    // pixel.
    const bool valueOnly = shared.picture.layers == std::vector<MapLayer>{MapLayer::value};
    sequence.keys.resize(static_cast<std::size_t>(rect.width));
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        readSourceRows(sequence, rect, y);
        const unsigned* levels = sequence.levels[0].data();
        // With no turned photographs and no plate, readOrder gives the image and then the open
        // field, so the open field is always source 1 here.
        const unsigned* flatLevels = flat ? sequence.levels[1].data() : nullptr;
        for (int x = 0; x < rect.width; ++x) {
            const std::size_t at = 3 * static_cast<std::size_t>(x);
            // The whole row is keyed before any pixel is answered: the prefetches below need the
            // keys of pixels further on.
            sequence.keys[x] = photographKey(shared.calibration, levels + at,
                                             flat ? flatLevels + at : nullptr);
        }
        const LayerRow put{VIPS_REGION_ADDR(out, rect.left, y), shared.bytes};
        for (int x = 0; x < rect.width; ++x) {
            if (x + kPrefetchPixels < rect.width) {
                answers.prefetchBrief(sequence.keys[x + kPrefetchPixels].key);
            }
            // The next pixel's cell, where its key is new: fetched while this one is answered.
            if (x + 1 < rect.width) {
                answers.prefetchSearch(sequence.keys[x + 1].key);
            }
            const LevelsKey& key = sequence.keys[x];
            PixelAnswer answer = answers.brief(key.key);
            // The table is asked by key alone, so what this pixel's own levels told, clipped or
            // brighter, is added to the answer's flags here, before the tally counts them and the
            // flags layer stores them.
            answer.flags |= keyFlags(key.clipped, key.brighter);
            sequence.statistics.add(answer, false);
            if (valueOnly) {
                put.value(x, 0, layerValue(shared, answerNm(shared, answer)));
            } else {
                // A single photograph has no extinction angle, hence NaN; the empty colour is
                // never written, since a map with the brightest layer does not take this path.
                putLayers(shared, put, x, answer, NAN, Rgb8{}, key.key);
            }
        }
    }
}

// Any other rows: each pixel measured (its shares, a stage series' fit, its keys), then answered.
void measuredRows(const VipsRect& rect, VipsRegion* out, Sequence& sequence,
                  const PhotoMap::Shared& shared) {
    const bool singleColours = shared.sources.withPlate == nullptr;
    // One photograph keeps no share of its own when keyed by tables: its brightest is itself.
    const bool oneImage = shared.sources.turned.empty();
    // In image coordinates, unlike `x` below, which counts from the left edge of the rect; hence
    // `rect.left + x` wherever the two meet.
    const std::optional<PixelRect>& whole = shared.picture.wholeAnswers;
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        readSourceRows(sequence, rect, y);
        sequence.levelsOfRow.resize(static_cast<std::size_t>(rect.width));
        sequence.pixels.resize(static_cast<std::size_t>(rect.width));
        for (int x = 0; x < rect.width; ++x) {
            // The pointers stored here lead into `sequence.levels`, which the second loop still
            // reads through lightOf; the source rows must not be read anew until the row is
            // finished.
            levelsAt(shared.sources, sequence.levels, rect.left, rect.left + x, y,
                     sequence.levelsOfRow[x]);
            sequence.pipeline.measure(sequence.levelsOfRow[x], sequence.pixels[x]);
        }
        VipsPel* row = VIPS_REGION_ADDR(out, rect.left, y);
        const LayerRow put{row, shared.bytes};
        for (int x = 0; x < rect.width; ++x) {
            // A few pixels ahead: as many table reads in flight as the core holds, no more.
            if (singleColours && x + kPrefetchPixels < rect.width) {
                shared.answers.prefetchBrief(sequence.pixels[x + kPrefetchPixels].keys.plain);
            }
            FieldPixel& pixel = sequence.pixels[x];
            // Whole answers are worked out only inside the rectangle asked for; elsewhere the row
            // and the flags are enough for the layers and the counts.
            sequence.pipeline.answer(pixel, whole && whole->holds(rect.left + x, y)
                                                 ? AnswerDetail::whole
                                                 : AnswerDetail::rowAndFlags);
            sequence.statistics.add(pixel.answer, pixel.paired);
            // The light is worked out only when a layer shows it, as it would otherwise be spent
            // on every pixel for nothing.
            const Rgb8 brightest =
                shared.brightest ? eightBitSrgb(sequence.pipeline.lightOf(
                                       oneImage ? shared.calibration.plain.share(
                                                      sequence.levelsOfRow[x].images.front(),
                                                      sequence.levelsOfRow[x].flat)
                                                : pixel.share,
                                       sequence.levelsOfRow[x]))
                                 : Rgb8{};
            putLayers(shared, put, x, pixel.answer, pixel.extinctionDeg, brightest,
                      pixel.keys.plain);
        }
    }
}

// Fills the part of the map that libvips asks for. Every source is prepared over the same rect,
// which works because the photographs share one size and one frame; a source that fails is noted
// by name and ends the work with -1, before any pixel is written or counted.
int generateRows(VipsRegion* out, void* s, void* a) {
    auto* sequence = static_cast<Sequence*>(s);
    auto* shared = static_cast<PhotoMap::Shared*>(a);
    const VipsRect& rect = out->valid;
    for (std::size_t i = 0; i < sequence->regions.size(); ++i) {
        // Only after this does the region hold the rect's pixels, so that readLevels may take
        // addresses within it.
        if (vips_region_prepare(sequence->regions[i], &rect) != 0) {
            const std::lock_guard<std::mutex> hold(shared->lock);
            if (shared->failure.empty()) {
                shared->failure = vipsFailure("cannot read " + shared->names[i]);
            }
            return -1;
        }
    }
    if (shared->keyedPixels) {
        keyedRows(rect, out, *sequence, *shared);
    } else {
        measuredRows(rect, out, *sequence, *shared);
    }
    // Called from the threads of libvips, outside the lock: the function must bear being called by
    // several threads at once. It is told the pixels of the whole rect, so 4000 x 16 reports 64000
    // in one call.
    if (shared->answered) {
        shared->answered(static_cast<std::uint64_t>(rect.width) * rect.height);
    }
    return 0;
}

// The callback that libvips calls: it turns memory running out into a noted failure and the -1
// that stops the evaluation.
int generate(VipsRegion* out, void* s, void* a, void*, gboolean*) {
    try {
        return generateRows(out, s, a);
    } catch (const std::bad_alloc&) {
        noteOutOfMemory(static_cast<PhotoMap::Shared*>(a));
        return -1;
    }
}

// Whether the i-th photograph of a stage series, turned back, reaches the pixel (x, y): the point
// it shows there came from within its own frame.
bool reaches(const MapSources& sources, std::size_t i, int x, int y) {
    // Without a centre the photographs were not turned, so each covers the whole frame.
    if (!sources.stageCentre) {
        return true;
    }
    // The same turn that openPhotos gave the photograph, measured from the first one's angle; the
    // two must agree, or the wrong pixels would be left out.
    const double radians = (sources.stageDeg[i] - sources.stageDeg.front()) * kPi / 180.0;
    // The pixel's middle, relative to the centre. In a 1000 x 800 image turned by 90 degrees about
    // (500, 400), pixel (950, 399) gives dx 450.5 and dy -0.5, so it came from (500.5, 850.5),
    // below the frame, and is not reached; pixel (800, 399) came from (500.5, 700.5) and is.
    const double dx = x + 0.5 - (*sources.stageCentre)[0];
    const double dy = y + 0.5 - (*sources.stageCentre)[1];
    const double fromX = (*sources.stageCentre)[0] + std::cos(radians) * dx - std::sin(radians) * dy;
    const double fromY = (*sources.stageCentre)[1] + std::sin(radians) * dx + std::cos(radians) * dy;
    return fromX >= 0.0 && fromY >= 0.0 && fromX < sources.image->width &&
           fromY < sources.image->height;
}

}  // namespace

// Sets the order that inputs, regions and rows of levels share: the image, the turned photographs,
// the open field, the plate, with absent ones skipped. Three stage photographs and a plate without
// an open field take places 0, 1, 2 and 3. levelsAt steps through the rows in this order, so the
// two must change together.
std::vector<const Photograph*> readOrder(const MapSources& sources) {
    std::vector<const Photograph*> order{sources.image};
    order.insert(order.end(), sources.turned.begin(), sources.turned.end());
    for (const Photograph* other : {sources.flat, sources.withPlate}) {
        if (other != nullptr) {
            order.push_back(other);
        }
    }
    return order;
}

// Gathers one pixel's levels from every source as pointers into `rows`, without copying. The rows
// begin at the image's column `x0`: with x0 128 and x 130 the pixel's levels start at index 6.
void levelsAt(const MapSources& sources, const std::vector<std::vector<unsigned>>& rows, int x0,
              int x, int y, FieldLevels& levels) {
    const std::size_t at = 3 * static_cast<std::size_t>(x - x0);
    levels.images.clear();
    std::size_t next = 0;
    for (std::size_t i = 0; i <= sources.turned.size(); ++i) {
        const unsigned* pixel = &rows[next++][at];
        // A photograph that does not reach the pixel leaves a null rather than a gap, so that
        // place i still belongs to the angle stageDeg[i]. The first photograph is never turned and
        // always reaches.
        levels.images.push_back(i == 0 || reaches(sources, i, x, y) ? pixel : nullptr);
    }
    levels.flat = sources.flat != nullptr ? &rows[next++][at] : nullptr;
    levels.withPlate = sources.withPlate != nullptr ? &rows[next++][at] : nullptr;
}

FieldCalibration calibrationOf(const MapSources& sources) {
    // Zero bits stand for no photograph of the open field.
    const int flatBits = sources.flat != nullptr ? sources.flat->bits : 0;
    FieldCalibration calibration{
        Calibration(sources.image->bits, flatBits, sources.white, sources.curve, sources.leastFlat),
        std::nullopt,
        sources.stageDeg, std::nullopt, {1.0, 1.0, 1.0}, ShareQuantiser()};
    if (sources.withPlate != nullptr) {
        // The plate's photograph may have another bit depth than the image, so it gets a
        // calibration of its own, against the same open field.
        calibration.withPlate.emplace(sources.withPlate->bits, flatBits, sources.white,
                                      sources.curve, sources.leastFlat);
    }
    // A photograph of the open field goes before a given white; with neither, the white stays at 1
    // in each channel.
    if (sources.flat != nullptr) {
        calibration.openField.emplace(flatBits, sources.curve);
    } else if (sources.white) {
        calibration.white = *sources.white;
    }
    return calibration;
}

// Sets up the map without computing a pixel: the rows are generated when the image is written or
// saved. `picture.layers` must name at least one layer, as its first decides the format of a map
// with one layer.
PhotoMap::PhotoMap(const MapSources& sources, const MapAnswers& answers, const MapPicture& picture,
                   const MapAnswers* seriesAlone)
    : shared_(new Shared{sources, answers, seriesAlone, picture, calibrationOf(sources), {}, {},
                         {}, {}, {}, {}, 0, false}) {
    for (const Photograph* source : readOrder(sources)) {
        shared_->inputs.push_back(source->image.get());
        shared_->names.push_back(source->name);
    }
    shared_->inputs.push_back(nullptr);  // libvips' arrays of inputs end with null
    VipsImage* out = vips_image_new();
    // The handle owns the image from here on, so that it is released if a step below throws.
    image_ = VipsHandle(out);
    if (vips_image_pipeline_array(out, VIPS_DEMAND_STYLE_THINSTRIP, shared_->inputs.data()) != 0) {
        throw std::runtime_error(vipsFailure("cannot set up the map"));
    }
    // The null has served its purpose; left in, startSequence would open a region on it and the
    // inputs would no longer match the names.
    shared_->inputs.pop_back();
    for (const MapLayer layer : picture.layers) {
        shared_->bytes += bytesOf(layer);
    }
    shared_->layered = picture.layers.size() > 1;
    shared_->brightest = std::find(picture.layers.begin(), picture.layers.end(),
                                   MapLayer::brightest) != picture.layers.end();
    // Each condition rules out something that a key alone cannot give: a fit over several angles,
    // a pair of colours, a whole answer or the pixel's light.
    shared_->keyedPixels = sources.turned.empty() && sources.withPlate == nullptr &&
                           !picture.wholeAnswers && !shared_->brightest;
    // A lone value or extinction layer is one float band; everything else is bands of bytes. Value
    // with flags makes 5 byte bands, to be taken apart by layer(), and a lone false colour makes
    // 3, marked as sRGB.
    const bool value = !shared_->layered && (picture.layers.front() == MapLayer::value ||
                                             picture.layers.front() == MapLayer::extinction);
    vips_image_init_fields(out, sources.image->width, sources.image->height,
                           value ? 1 : shared_->bytes,
                           value ? VIPS_FORMAT_FLOAT : VIPS_FORMAT_UCHAR, VIPS_CODING_NONE,
                           inColour(picture.layers.front()) && !shared_->layered
                               ? VIPS_INTERPRETATION_sRGB
                               : VIPS_INTERPRETATION_MULTIBAND,
                           1.0, 1.0);
    if (vips_image_generate(out, startSequence, generate, stopSequence, shared_.get(), nullptr) !=
        0) {
        throw std::runtime_error(vipsFailure("cannot set up the map"));
    }
}

PhotoMap::~PhotoMap() = default;

// To be set before the map is written: the threads read the function without the lock.
void PhotoMap::reportProgress(std::function<void(std::uint64_t pixels)> answered) {
    shared_->answered = std::move(answered);
}

bool PhotoMap::layered() const { return shared_->layered; }

// Runs the whole map once into `file`, from which layer() then takes each layer. Saving several
// layers straight from the pipeline would answer every pixel once per layer and count it as often.
// Does nothing for a single layer or when already answered.
void PhotoMap::answerOnce(VipsHandle file) {
    if (!shared_->layered || answered_.get() != nullptr) {
        return;
    }
    // After the write the file's image is switched from output to input, so that layer() can read
    // from it.
    if (vips_image_write(image_.get(), file.get()) != 0 ||
        vips_image_pio_input(file.get()) != 0) {
        // A source that failed is reported in preference to the temporary file, since it is what
        // stopped the write.
        requireSourcesRead();
        throw std::runtime_error(vipsFailure("cannot write the map's temporary file"));
    }
    // Kept only after success, so that layer() goes on refusing after a failed write.
    answered_ = std::move(file);
}

// Runs the map into one block of width * height * pixelBytes() bytes, each pixel's layers side by
// side; layerOffset tells where each begins. It leaves `answered_` unset, so layer() still needs
// answerOnce.
std::shared_ptr<const unsigned char> PhotoMap::answerIntoMemory() {
    if (!shared_->layered) {
        throw std::logic_error("one layer is saved, not answered into memory");
    }
    std::size_t bytes = 0;
    void* memory = vips_image_write_to_memory(image_.get(), &bytes);
    if (memory == nullptr) {
        requireSourcesRead();
        throw std::runtime_error(vipsFailure("cannot answer the map"));
    }
    // libvips allocated the block through GLib, so it must be freed with g_free, not delete.
    return std::shared_ptr<const unsigned char>(static_cast<const unsigned char*>(memory),
                                                [](const unsigned char* bytes) {
                                                    g_free(const_cast<unsigned char*>(bytes));
                                                });
}

// Where layer i begins within a pixel: the bytes of the layers before it. For value, brightest and
// flags that is 0, 4 and 7.
std::size_t PhotoMap::layerOffset(std::size_t i) const {
    std::size_t offset = 0;
    for (std::size_t k = 0; k < i; ++k) {
        offset += static_cast<std::size_t>(bytesOf(shared_->picture.layers[k]));
    }
    return offset;
}

std::size_t PhotoMap::pixelBytes() const { return static_cast<std::size_t>(shared_->bytes); }

VipsHandle PhotoMap::layer(std::size_t i) const {
    if (!shared_->layered) {
        // The map's own handle keeps its reference; the returned one needs another, or the image
        // would be released twice.
        g_object_ref(image_.get());
        return VipsHandle(image_.get());
    }
    if (answered_.get() == nullptr) {
        throw std::logic_error("the layers of a map are read once it is answered");
    }
    const std::vector<MapLayer>& layers = shared_->picture.layers;
    int first = 0;
    for (std::size_t k = 0; k < i; ++k) {
        first += bytesOf(layers[k]);
    }
    VipsImage* bytes = nullptr;
    VipsImage* layer = nullptr;
    // Takes just this layer's byte bands. The copy below changes only how they are described: four
    // byte bands and one 32-bit band take the same four bytes a pixel.
    if (vips_extract_band(answered_.get(), &bytes, first, "n", bytesOf(layers[i]), nullptr) !=
        0) {
        throw std::runtime_error(vipsFailure("cannot read the map's temporary file"));
    }
    // Releases this function's reference on leaving; the copied layer keeps its input alive by a
    // reference of its own.
    const VipsHandle held(bytes);
    // A value's four bytes are its float again.
    const int failed =
        inColour(layers[i])
            ? vips_copy(bytes, &layer, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr)
        : layers[i] == MapLayer::flags
            ? vips_copy(bytes, &layer, "interpretation", VIPS_INTERPRETATION_B_W, nullptr)
            : vips_copy(bytes, &layer, "format",
                        layers[i] == MapLayer::key ? VIPS_FORMAT_UINT : VIPS_FORMAT_FLOAT, "bands", 1,
                        "interpretation", VIPS_INTERPRETATION_MULTIBAND, nullptr);
    if (failed != 0) {
        throw std::runtime_error(vipsFailure("cannot read the map's temporary file"));
    }
    return VipsHandle(layer);
}

// Throws the first failure that the threads noted, with the source's name where one failed, and
// does nothing if there was none.
void PhotoMap::requireSourcesRead() const {
    const std::lock_guard<std::mutex> hold(shared_->lock);
    if (!shared_->failure.empty()) {
        throw ReadError(shared_->failure);
    }
}

MapStatistics PhotoMap::statisticsAfterSave() const {
    // Called before the lock is taken here, because it takes the same mutex, which a thread cannot
    // lock twice.
    requireSourcesRead();
    const std::lock_guard<std::mutex> hold(shared_->lock);
    const double pixels =
        static_cast<double>(shared_->sources.image->width) * shared_->sources.image->height;
    // Every pixel must have been counted exactly once. A 4000 x 3000 map needs 12000000: an
    // evaluation that stopped early gives fewer, and one run twice gives 24000000; both throw
    // rather than return counts that do not describe the map.
    if (static_cast<double>(shared_->statistics.pixels) != pixels) {
        throw ReadError("cannot read " + shared_->names.front() + ": " +
                        std::to_string(shared_->statistics.pixels) + " of " +
                        std::to_string(static_cast<long long>(pixels)) + " pixels were read");
    }
    return shared_->statistics;
}

}  // namespace mavo
