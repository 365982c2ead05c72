// Searching the chart once per distinct colour, and the table that remembers the answers.
#include "retardation/map_answers.h"

#include <sys/mman.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <new>
#include <numeric>
#include <type_traits>

#include "colorimetry/colour_difference.h"
#include "retardation/exposure.h"
#include "retardation/first_order_grey.h"
#include "retardation/interference_order.h"
#include "retardation/place_search.h"

namespace mavo {
namespace {

constexpr int kPairShift = 24;

bool darkKey(ColourKey key) {
    return luminanceOfLinearSrgb(linearOfKey(key)) < kLeastHueLuminance;
}

// A key's colours (the plate's 0 but in pairs), and whether the one without the plate is too dark
// to carry a hue. With the plate a dark colour tells much: the plate compensating the grain.
struct KeyColours {
    ColourKey plain;
    ColourKey plate;
    bool dark;
};

KeyColours keyColours(std::uint64_t key, bool pairs) {
    const ColourKey plain = static_cast<ColourKey>(pairs ? key >> kPairShift : key);
    const ColourKey plate = static_cast<ColourKey>(key & ((1u << kPairShift) - 1));
    return {plain, plate, darkKey(plain)};
}


// The brief table's slots: one per key of a single colour.
constexpr std::size_t kBriefSlots = MapAnswers::kBriefKeys;
// Raised whenever a change of the search or of the packing changes a brief answer, so that tables
// kept by an earlier version are not taken.
constexpr std::uint64_t kBriefsVersion = 1;

// FNV-1a, 64 bits: a digest of the bytes that decide the answers, to name their table by.
class Digest {
public:
    template <class Value>
    void add(const Value& value) {
        static_assert(std::is_trivially_copyable_v<Value>);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof(Value); ++i) {
            hash_ = (hash_ ^ bytes[i]) * 0x100000001b3ull;
        }
    }
    template <class Value>
    void add(const std::vector<Value>& values) {
        add(values.size());
        for (const Value& value : values) {
            add(value);
        }
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};
constexpr std::size_t kBriefBytes = kBriefSlots * sizeof(std::atomic<std::uint16_t>);
constexpr std::size_t kLargePage = std::size_t{2} << 20;
static_assert(kBriefBytes % kLargePage == 0);

// The brief table is read at random, a slot per pixel: in pages of 2 MiB where the system gives
// them, so that its 32 MiB take few entries of the processor's cache of address translations
// (with pages of 4 KiB, most pixels' reads missed it too). Mapped fresh, it starts as zeros (no
// slot known) without being written: only the pages a photograph's keys reach take memory.
std::atomic<std::uint16_t>* newBriefTable() {
    // A mapping a large page longer, its ends cut off so that it starts on a large page.
    const std::size_t mapped = kBriefBytes + kLargePage;
    void* const memory =
        mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
    if (aligned > start) {
        munmap(memory, aligned - start);
    }
    if (const std::uintptr_t end = start + mapped, used = aligned + kBriefBytes; end > used) {
        munmap(reinterpret_cast<void*>(used), end - used);
    }
    void* const table = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(table, kBriefBytes, MADV_HUGEPAGE);  // a request: refused, the pages are ordinary ones
#endif
    // An atomic of all zero bytes holds 0; its construction writes nothing.
    auto* const slots = static_cast<std::atomic<std::uint16_t>*>(table);
    for (std::size_t i = 0; i < kBriefSlots; ++i) {
        new (&slots[i]) std::atomic<std::uint16_t>;
    }
    return slots;
}

PixelAnswer darkAnswer() {
    PixelAnswer none;
    none.flags = kDarkPixel;
    return none;
}

// A pair's flags from its row's distances: without the plate, and the pair's with the plate
// adding and subtracting. Subtracting where that fits better; unlike where the worse of the two
// colours is, as lookup's verdict has it.
unsigned pairFlags(unsigned flags, double plain, double adding, double subtracting) {
    const bool subtracts = subtracting < adding;
    const double pair = std::min(adding, subtracting);
    const double worse = std::max(plain, std::sqrt(pair * pair - plain * plain));
    flags &= ~unsigned{kUnlikePixel};
    return flags | (subtracts ? kSubtractingPixel : 0u) |
           (worse > kLikeColourDistance ? kUnlikePixel : 0u);
}

}  // namespace

PixelAnswer answerOfPlaces(int row, double distance, int otherRow, double otherDistance,
                           double marginDeltaE) {
    PixelAnswer answer;
    if (row < 0) {
        return answer;
    }
    answer.row = row;
    answer.distance = static_cast<float>(distance);
    if (otherRow >= 0) {
        answer.otherRow = otherRow;
        answer.otherDistance = static_cast<float>(otherDistance);
        if (otherDistance - distance <= marginDeltaE) {
            answer.flags |= kAmbiguousPixel;
        }
    }
    if (distance > kLikeColourDistance) {
        answer.flags |= kUnlikePixel;
    }
    return answer;
}

PixelAnswer lowerOrderFirst(PixelAnswer answer, const std::vector<double>& retardationNm) {
    if ((answer.flags & kAmbiguousPixel) != 0 && answer.row >= 0 && answer.otherRow >= 0 &&
        answer.otherDistance - answer.distance <= kAlikeDeltaE &&
        retardationNm[static_cast<std::size_t>(answer.otherRow)] <
            retardationNm[static_cast<std::size_t>(answer.row)]) {
        std::swap(answer.row, answer.otherRow);
        std::swap(answer.distance, answer.otherDistance);
    }
    return answer;
}

PixelAnswer answerOfDistances(const std::vector<double>& distance,
                              const std::vector<double>& retardationNm, double marginDeltaE) {
    const std::vector<int> nearest = nearestRows(distance, static_cast<int>(distance.size()));
    if (nearest.empty()) {
        return {};
    }
    const int row = nearest.front();
    const int order = interferenceOrder(retardationNm[row]);
    const auto other = std::find_if(nearest.begin(), nearest.end(), [&](int candidate) {
        return interferenceOrder(retardationNm[candidate]) != order;
    });
    const int otherRow = other != nearest.end() ? *other : -1;
    return answerOfPlaces(row, distance[row], otherRow, otherRow >= 0 ? distance[otherRow] : NAN,
                          marginDeltaE);
}

PixelAnswer dimmedAnswer(PixelAnswer answer, const ComparedRows& rows, const Vector3& colourLinear,
                         const Lab& colourLab, double marginDeltaE,
                         const std::function<bool(std::size_t, double)>& atMost,
                         const std::function<double(std::size_t)>& distanceOf) {
    const double lightness = colourLab.l;
    const auto lost = [&](int row) { return std::max(0.0, rows.lab[row].l - lightness); };
    if (answer.answered() && answer.otherRow >= 0 &&
        answer.otherDistance - answer.distance <=
            marginDeltaE + kDimmingDoubt * std::max(0.0, lost(answer.row) - lost(answer.otherRow))) {
        answer.flags |= kAmbiguousPixel;
    }
    if (answer.answered()) {
        const LeastFit least =
            leastFittingRow(atMost, distanceOf(static_cast<std::size_t>(answer.row)), rows,
                            colourLinear, colourLab, answer.row);
        answer.row = least.row;
        answer.distance = static_cast<float>(distanceOf(static_cast<std::size_t>(least.row)));
        answer.flags |= least.lowerBound ? kLowerBoundPixel : 0u;
    }
    return answer;
}

PixelAnswer dimmedAnswerOfDistances(const std::vector<double>& distance, const ComparedRows& rows,
                                    const Vector3& colourLinear, double marginDeltaE) {
    return dimmedAnswer(
        answerOfDistances(distance, rows.retardationNm, marginDeltaE), rows, colourLinear,
        labFromLinearSrgb(colourLinear), marginDeltaE,
        [&](std::size_t row, double bound) { return distance[row] <= bound; },
        [&](std::size_t row) { return distance[row]; });
}

void MapAnswers::FreeBriefs::operator()(std::atomic<std::uint16_t>* table) const {
    munmap(table, kBriefBytes);  // its atomics need no destruction
}

std::uint16_t MapAnswers::packBrief(const PixelAnswer& answer) {
    unsigned packed = 0;
    for (std::size_t i = 0; i < std::size(kBriefFlags); ++i) {
        packed |= (answer.flags & kBriefFlags[i]) != 0 ? 1u << i : 0u;
    }
    return static_cast<std::uint16_t>(kKnown | (packed << kFlagShift) |
                                      (answer.answered() ? answer.row : kNoRow));
}

MapAnswers::MapAnswers(const std::vector<ChartRow>& rows, const PlateCharts* plate,
                       const MapQuestion& question)
    : plain_(rowsAsShown(rows)),
      plainScan_(plain_, question.limits, question.comparison),
      question_(question) {
    for (double nm : plain_.retardationNm) {
        order_.push_back(interferenceOrder(nm));
    }
    orderRuns_ = orderRuns(order_);
    if (plate != nullptr) {
        withPlate_ = std::make_unique<PlateRows>(
            PlateRows{rowsAsShown(plate->adding), rowsAsShown(plate->subtracting)});
        plateScans_ = std::make_unique<PlateScans>(
            PlateScans{RowScan(withPlate_->adding, question.limits, question.comparison),
                       RowScan(withPlate_->subtracting, question.limits, question.comparison)});
        everyRow_.resize(plain_.lab.size());
        std::iota(everyRow_.begin(), everyRow_.end(), std::uint16_t{0});
        pairCells_ = std::make_unique<ColourCells>(plainScan_, orderRuns_, question.marginDeltaE,
                                                   kDimmingDoubt, CellReach::listed);
        pairBriefs_.reset(new std::atomic<std::uint64_t>[std::size_t{1} << kPairSlotBits]);
        for (std::size_t i = 0; i < (std::size_t{1} << kPairSlotBits); ++i) {
            pairBriefs_[i].store(0, std::memory_order_relaxed);
        }
    } else {
        briefs_.reset(newBriefTable());
        wholeCells_ = std::make_unique<ColourCells>(plainScan_, orderRuns_, question.marginDeltaE,
                                                    kDimmingDoubt, CellReach::whole);
        briefCells_ = std::make_unique<ColourCells>(plainScan_, orderRuns_, question.marginDeltaE,
                                                    kDimmingDoubt, CellReach::rowAndFlags);
    }
}

std::uint16_t MapAnswers::keepBrief(ColourKey plain, const PixelAnswer& answer) const {
    std::atomic<std::uint16_t>& slot = briefs_[plain & 0xffffff];
    std::uint16_t value = 0;
    const std::uint16_t known = packBrief(answer);
    // Counted by the thread that fills the slot; one that searched the same key meanwhile found
    // the same.
    if (slot.compare_exchange_strong(value, known, std::memory_order_relaxed)) {
        briefCounts_.add(1);
        return known;
    }
    return value;
}

std::uint16_t MapAnswers::searchBrief(ColourKey plain) const {
    return keepBrief(plain, search(plain, CellReach::rowAndFlags));
}

PixelAnswer MapAnswers::brief(ColourKey plain, ColourKey withPlate) const {
    const std::uint64_t key = (std::uint64_t{plain} << kPairShift) | withPlate;
    std::atomic<std::uint64_t>& slot =
        pairBriefs_[(key * 0x9e3779b97f4a7c15ull) >> (64 - kPairSlotBits)];
    const std::uint64_t kept = slot.load(std::memory_order_relaxed);
    if (kept != 0 && kept >> 16 == key) {
        return unpackBrief(static_cast<std::uint16_t>(kept));
    }
    const std::uint16_t found = packBrief(search(key, CellReach::rowAndFlags));
    slot.store(key << 16 | found, std::memory_order_relaxed);
    return unpackBrief(found);
}

std::optional<PixelAnswer> MapAnswers::cellSearch(ColourKey key, const ScannedColour& colour,
                                                  CellReach reach) const {
    const ColourCells& cells = reach == CellReach::whole ? *wholeCells_ : *briefCells_;
    const CellRows* const known = cells.cell(key);
    if (known == nullptr || known->rows.empty()) {
        return std::nullopt;
    }
    const CellRows& cell = *known;
    CellDistances distances(plainScan_, colour, cell);
    // First the rows that may be the nearest, least bound first until the next cannot be nearer
    // than the nearest so far; then as far beyond it as the answer's rules look; then (where
    // another order's place is still farther) every row of the cell.
    const double nearestMost = std::min(distances.nearestMost(), cell.reach);
    // The least squared, rooted once: a root is correctly rounded and rises with its argument, so
    // it is the least of the roots.
    double roughNearestSquared = std::numeric_limits<double>::infinity();
    for (bool complete = false; !complete;) {
        const std::size_t from = distances.size();
        complete = distances.extendTo(
            std::min(nearestMost, std::sqrt(roughNearestSquared) + 2.0 * distances.tolerance()),
            8);
        roughNearestSquared =
            std::min(roughNearestSquared,
                     leastOf(distances.squaredApproximations() + from, distances.size() - from));
    }
    Places places;
    places.row = cellNearest(distances);
    if (places.row < 0) {
        return std::nullopt;
    }
    const auto distanceOf = [&](std::size_t row) {
        return distances.exact(distances.position(row));
    };
    const double nearest = distanceOf(static_cast<std::size_t>(places.row));
    if (nearest > distances.known()) {
        return std::nullopt;  // the cell's reach, cut short, ends before the nearest
    }
    const bool dimmed = question_.comparison == Comparison::dimmed;
    const double lost = plain_.lab[static_cast<std::size_t>(places.row)].l - colour.lab.l;
    const double doubt = dimmed ? kDimmingDoubt * std::max(0.0, lost) : 0.0;
    const double fits = dimmed ? kLowerBoundDeltaE : 0.0;
    // Known ever farther beyond the nearest (twice as far each time) until another order's place
    // is found within what is known, up to where the answer's rules look, then the whole cell.
    const double rulesLook = std::max(fits, question_.marginDeltaE + doubt) + kCellFlagSlack;
    bool settled = false;
    OtherPlaceSearch otherSearch;
    for (double extra = std::max(fits, 2.0) + kCellFlagSlack;; extra *= 2.0) {
        const double bound =
            std::min(cell.reach, extra < rulesLook         ? nearest + extra
                                 : extra < 2.0 * rulesLook ? nearest + rulesLook
                                                           : cell.reach);
        const double knownBefore = distances.known();
        distances.extendTo(bound);
        if (distances.known() == knownBefore && bound < cell.reach) {
            continue;  // nothing more known (the first bound reached from the nearest's search)
        }
        places.otherRow = cellOtherPlace(distances, places.row, order_, otherSearch);
        // leastFittingRow looks this far beyond the nearest, at rows that must be known.
        const bool fitsKnown = nearest + fits <= distances.known();
        if (fitsKnown && places.otherRow >= 0 &&
            distanceOf(static_cast<std::size_t>(places.otherRow)) <= distances.known()) {
            settled = true;
            break;
        }
        // The place of another order lies beyond, or there is none: unknown, but not within the
        // margin of the nearest, widened by the doubt, if what is known leaves room for them.
        if (fitsKnown && reach == CellReach::rowAndFlags &&
            distances.known() - nearest >= question_.marginDeltaE + doubt + kCellFlagSlack) {
            places.otherRow = -1;
            settled = true;
            break;
        }
        if (bound >= cell.reach) {
            break;
        }
    }
    if (!settled) {
        return std::nullopt;
    }
    PixelAnswer answer = answerOfPlaces(
        places.row, nearest, places.otherRow,
        places.otherRow >= 0 ? distanceOf(static_cast<std::size_t>(places.otherRow)) : NAN,
        question_.marginDeltaE);
    if (dimmed) {
        answer = dimmedAnswer(
            answer, plain_, colour.linear, colour.lab, question_.marginDeltaE,
            [&](std::size_t row, double bound) {
                const std::size_t position = distances.position(row);
                return position < distances.size() && distances.atMost(position, bound);
            },
            distanceOf);
    }
    return answer;
}

namespace {

// A pair's distance is searched for at this many of the rows its plain colour's cell lists first,
// for a bound on the least.
constexpr std::size_t kPairFirstRows = 16;

// Per thread, room for a search (a thread searches one colour or pair at a time): the
// approximations of the plain colour (a single colour's among every row too), of the plate's
// adding and subtracting, and of the pair; and the rows a pair looks at, with their plain
// colour's distances.
struct SearchRoom {
    std::vector<double> plain;
    std::vector<double> adding;
    std::vector<double> subtracting;
    std::vector<double> pair;
    std::vector<std::uint16_t> rows;
    std::vector<double> plainSquared;
};
SearchRoom& searchRoom() {
    thread_local SearchRoom room;
    return room;
}

double* scratch(std::vector<double>& room, std::size_t rows) {
    if (room.size() < rows) {
        room.resize(rows);
    }
    return room.data();
}

// How many of `count` values are at most `bound`, four at a time.
std::size_t countAtMost(const double* values, std::size_t count, double bound) {
    std::size_t at[4] = {0, 0, 0, 0};
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        for (int k = 0; k < 4; ++k) {
            at[k] += values[i + k] <= bound ? 1 : 0;
        }
    }
    for (; i < count; ++i) {
        at[0] += values[i] <= bound ? 1 : 0;
    }
    return at[0] + at[1] + at[2] + at[3];
}

}  // namespace

double MapAnswers::leastPairSquared(const std::vector<std::uint16_t>& rows,
                                    const std::vector<double>& plainSquared,
                                    const ScannedColour& plateColour) const {
    // In the room pairOfRows takes its plate's approximations in, later.
    double* const adding = scratch(searchRoom().adding, rows.size());
    double* const subtracting = scratch(searchRoom().subtracting, rows.size());
    plateScans_->adding.scanRows(plateColour, rows.data(), rows.size(), adding);
    plateScans_->subtracting.scanRows(plateColour, rows.data(), rows.size(), subtracting);
    double least = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        least = std::min(least, plainSquared[k] + std::min(adding[k], subtracting[k]));
    }
    return least;
}

// The bound pairOfRows looks within, from some squared distance of the pair: each approximation
// lies within its tolerance, the pair's within twice (PairDistances).
double MapAnswers::pairBound(double someSquared) const {
    return std::sqrt(someSquared) + 2.0 * kScanTolerance + question_.marginDeltaE + kCellFlagSlack;
}

std::optional<PixelAnswer> MapAnswers::pairFromCell(ColourKey plainKey,
                                                    const ScannedColour& plainColour,
                                                    const ScannedColour& plateColour,
                                                    CellReach reach) const {
    const CellRows* const cell = pairCells_->cell(plainKey);
    if (cell == nullptr || cell->rows.empty()) {
        return std::nullopt;
    }
    const std::size_t first = std::min(kPairFirstRows, cell->rows.size());
    std::vector<std::uint16_t>& rows = searchRoom().rows;
    rows.assign(cell->rows.begin(), cell->rows.begin() + static_cast<std::ptrdiff_t>(first));
    std::vector<double>& plainSquared = searchRoom().plainSquared;
    plainSquared.resize(rows.size());
    plainScan_.scanRows(plainColour, rows.data(), rows.size(), plainSquared.data());
    const double least = leastPairSquared(rows, plainSquared, plateColour);
    if (std::isinf(least)) {
        return std::nullopt;
    }
    const double bound = pairBound(least);
    if (bound > cell->reach) {
        return std::nullopt;  // a row the cell leaves out may lie within it
    }
    // The listed rows, least bound first, whose plain colour may lie within the bound.
    const double fromCentre = deltaEab(plainColour.lab, cell->centre) * (1.0 + 1e-12);
    std::size_t count = 0;
    while (count < cell->rows.size() && cell->least[count] * kLeastStep - fromCentre <= bound) {
        ++count;
    }
    rows.assign(cell->rows.begin(), cell->rows.begin() + static_cast<std::ptrdiff_t>(count));
    const ScannedDistances plain(plainScan_, plainColour, rows,
                                 scratch(searchRoom().plain, plainScan_.size()));
    return pairOfRows(plain, rows, plateColour, bound, reach);
}

std::optional<PixelAnswer> MapAnswers::pairFromScan(const ScannedDistances& plain,
                                                    const ScannedColour& plateColour,
                                                    CellReach reach) const {
    const double* squared = plain.squaredApproximations();
    // A pair's distance some row has: at each order's row nearest the plain colour, the least.
    std::vector<std::uint16_t>& rows = searchRoom().rows;
    std::vector<double>& plainSquared = searchRoom().plainSquared;
    rows.clear();
    plainSquared.clear();
    for (const OrderRun& run : orderRuns_) {
        const double least = leastOf(squared + run.begin, run.end - run.begin);
        if (std::isfinite(least)) {
            const double* at = std::find(squared + run.begin, squared + run.end, least);
            rows.push_back(static_cast<std::uint16_t>(at - squared));
            plainSquared.push_back(least);
        }
    }
    const double least = leastPairSquared(rows, plainSquared, plateColour);
    if (std::isinf(least)) {
        return std::nullopt;
    }
    const double bound = pairBound(least);
    // The rows whose plain colour may lie within it (compared squared, a little wide); every row
    // where they are many, as the plate's scans take them then (counted first, and listed one by
    // one only where they are few).
    const double within = (bound + plain.tolerance()) * (bound + plain.tolerance()) * (1.0 + 1e-9);
    if (plateScans_->adding.scansAllFor(countAtMost(squared, plain.size(), within))) {
        return pairOfRows(plain, everyRow_, plateColour, bound, reach);
    }
    rows.resize(plain.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        rows[count] = static_cast<std::uint16_t>(i);
        count += squared[i] <= within ? 1 : 0;
    }
    rows.resize(count);
    return pairOfRows(plain, rows, plateColour, bound, reach);
}

// A pair's distance at a row is at least its plain colour's, so a row whose plain colour lies
// farther than some pair's distance plus the margin cannot be the nearest, nor another order's
// place that makes it ambiguous. Such rows are taken as infinitely far: every row within that
// bound keeps its distance, and a row beyond it has only rows beyond it taken as farther than
// itself, which they are. So every place within the bound is the one the search of every row
// finds, and a place of another order found beyond it (or none) means the pair's is beyond the
// margin: enough for the row and the flags, not for the whole answer.
std::optional<PixelAnswer> MapAnswers::pairOfRows(const ScannedDistances& plain,
                                                  const std::vector<std::uint16_t>& rows,
                                                  const ScannedColour& plateColour, double bound,
                                                  CellReach reach) const {
    const std::size_t count = plain.size();
    const ScannedDistances plateAdding(plateScans_->adding, plateColour, rows,
                                       scratch(searchRoom().adding, count));
    const ScannedDistances plateSubtracting(plateScans_->subtracting, plateColour, rows,
                                            scratch(searchRoom().subtracting, count));
    // Rows beyond the bound take no part (see above), so the place search passes over fewer.
    const PairDistances pair(plain, plateAdding, plateSubtracting,
                             scratch(searchRoom().pair, count), bound);
    Places places = nearestPlaces(pair, orderRuns_);
    if (places.row < 0) {
        return std::nullopt;
    }
    // No place of another order within the bound: beyond it, unless nothing is.
    const bool otherBeyond =
        places.otherRow < 0 ? std::isfinite(bound)
                            : pair.exact(static_cast<std::size_t>(places.otherRow)) > bound;
    if (otherBeyond) {
        if (reach == CellReach::whole) {
            return std::nullopt;
        }
        places.otherRow = -1;
    }
    PixelAnswer answer = answerOfPlaces(
        places.row, pair.exact(static_cast<std::size_t>(places.row)), places.otherRow,
        places.otherRow >= 0 ? pair.exact(static_cast<std::size_t>(places.otherRow)) : NAN,
        question_.marginDeltaE);
    const std::size_t row = static_cast<std::size_t>(answer.row);
    answer.flags =
        pairFlags(answer.flags, pair.plain(row), pair.adding(row), pair.subtracting(row));
    return answer;
}

PixelAnswer MapAnswers::searchPair(ColourKey plainKey, ColourKey plateKey,
                                   const ScannedColour& plainColour, CellReach reach) const {
    const ScannedColour plateColour(linearOfKey(plateKey));
    if (std::optional<PixelAnswer> answer =
            pairFromCell(plainKey, plainColour, plateColour, reach)) {
        return *answer;
    }
    // The cell's search is done with the room.
    const ScannedDistances plain(plainScan_, plainColour,
                                 scratch(searchRoom().plain, plainScan_.size()));
    if (std::optional<PixelAnswer> answer = pairFromScan(plain, plateColour, reach)) {
        return *answer;
    }
    // Every row, without a bound: a whole answer whose other place lies beyond the bound, or a
    // pair no row answers.
    return pairOfRows(plain, everyRow_, plateColour, std::numeric_limits<double>::infinity(),
                      reach)
        .value_or(PixelAnswer{});
}

PixelAnswer MapAnswers::search(std::uint64_t key, CellReach reach) const {
    if (pairs()) {
        pairsMet_.add(key);  // counted as single colours are, with or without an answer
    }
    const KeyColours keys = keyColours(key, pairs());
    // Too dark to carry a hue: a grain in extinction, a grain boundary and a grain too thin to
    // tell look alike, and every row dimmed to so little light would fit.
    if (keys.dark) {
        return darkAnswer();
    }
    const ScannedColour plainColour(linearOfKey(keys.plain));
    if (withPlate_) {
        PixelAnswer answer = searchPair(keys.plain, keys.plate, plainColour, reach);
        return answer;
    }
    if (std::optional<PixelAnswer> answer = cellSearch(keys.plain, plainColour, reach)) {
        if (question_.comparison == Comparison::dimmed) {
            *answer = lowerOrderFirst(
                firstOrderGreyAnswer(*answer, plain_, question_.limits, question_.greys,
                                     plainColour.linear, plainColour.lab),
                plain_.retardationNm);
        }
        return *answer;
    }
    const ScannedDistances plain(plainScan_, plainColour,
                                 scratch(searchRoom().plain, plainScan_.size()));
    const Places places = nearestPlaces(plain, orderRuns_);
    PixelAnswer answer = answerOfPlaces(
        places.row, places.row >= 0 ? plain.exact(places.row) : NAN, places.otherRow,
        places.otherRow >= 0 ? plain.exact(places.otherRow) : NAN, question_.marginDeltaE);
    if (question_.comparison == Comparison::dimmed) {
        answer = dimmedAnswer(
            answer, plain_, plainColour.linear, plainColour.lab, question_.marginDeltaE,
            [&](std::size_t row, double bound) { return plain.atMost(row, bound); },
            [&](std::size_t row) { return plain.exact(row); });
        answer = lowerOrderFirst(firstOrderGreyAnswer(answer, plain_, question_.limits,
                                                      question_.greys, plainColour.linear,
                                                      plainColour.lab),
                                 plain_.retardationNm);
    }
    return answer;
}

PixelAnswer MapAnswers::exhaustive(ColourKey plainKey) const {
    return exhaustiveSearch(plainKey);
}

PixelAnswer MapAnswers::exhaustive(ColourKey plainKey, ColourKey withPlate) const {
    return exhaustiveSearch((std::uint64_t{plainKey} << kPairShift) | withPlate);
}

PixelAnswer MapAnswers::exhaustiveSearch(std::uint64_t key) const {
    const KeyColours keys = keyColours(key, pairs());
    // Too dark to carry a hue: a grain in extinction, a grain boundary and a grain too thin to
    // tell look alike, and every row dimmed to so little light would fit.
    if (keys.dark) {
        return darkAnswer();
    }
    const Vector3 plainColour = linearOfKey(keys.plain);
    const std::vector<double> plain =
        linearRowDistances(plainColour, plain_, question_.limits, question_.comparison);
    if (!withPlate_) {
        return question_.comparison == Comparison::dimmed
                   ? lowerOrderFirst(
                         firstOrderGreyAnswer(dimmedAnswerOfDistances(plain, plain_, plainColour,
                                                                      question_.marginDeltaE),
                                              plain_, question_.limits, question_.greys,
                                              plainColour),
                         plain_.retardationNm)
                   : answerOfDistances(plain, plain_.retardationNm, question_.marginDeltaE);
    }
    // Each row with the sense of the plate that fits it better; the verdict on likeness looks at
    // the worse of the two colours, as lookup's does. The plate's colour tells a dimmed grey from
    // a thin one, so a pair's answer is the nearest.
    const Vector3 plateColour = linearOfKey(keys.plate);
    const std::vector<double> adding = combinedDistances(
        plain, linearRowDistances(plateColour, withPlate_->adding, question_.limits,
                                  question_.comparison));
    const std::vector<double> subtracting = combinedDistances(
        plain, linearRowDistances(plateColour, withPlate_->subtracting, question_.limits,
                                  question_.comparison));
    std::vector<double> combined(plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        combined[i] = std::min(adding[i], subtracting[i]);
    }
    PixelAnswer answer = answerOfDistances(combined, plain_.retardationNm, question_.marginDeltaE);
    if (answer.answered()) {
        const std::size_t row = static_cast<std::size_t>(answer.row);
        answer.flags = pairFlags(answer.flags, plain[row], adding[row], subtracting[row]);
    }
    return answer;
}

PixelAnswer MapAnswers::cached(std::uint64_t key) const {
    Shard& shard = shards_[(key * 0x9e3779b97f4a7c15ull) >> 58];
    {
        const std::lock_guard<std::mutex> hold(shard.lock);
        const auto found = shard.answers.find(key);
        if (found != shard.answers.end()) {
            return found->second;
        }
    }
    // Searched outside the lock, so that other colours of the shard are not held up. A single
    // colour's whole answer holds its brief one: its slot is filled, and the colour counted, once.
    const PixelAnswer answer = search(key, CellReach::whole);
    if (!pairs()) {
        keepBrief(static_cast<ColourKey>(key), answer);
    }
    const std::lock_guard<std::mutex> hold(shard.lock);
    if (shard.answers.size() < kShardAnswers) {
        shard.answers.emplace(key, answer);
    }
    return answer;
}

PixelAnswer MapAnswers::answer(ColourKey plain) const { return cached(plain); }

PixelAnswer MapAnswers::answer(ColourKey plain, ColourKey withPlate) const {
    return cached((std::uint64_t{plain} << kPairShift) | withPlate);
}

std::size_t MapAnswers::distinctColours() const {
    return briefCounts_.sum();  // whole answers' colours among them
}

std::uint64_t MapAnswers::briefsDigest() const {
    Digest digest;
    digest.add(kBriefsVersion);
    digest.add(kFlagShift);
    digest.add(kBriefFlags);
    digest.add(plain_.retardationNm);
    digest.add(plain_.linear);
    for (const Lab& lab : plain_.lab) {
        digest.add(std::array<double, 3>{lab.l, lab.a, lab.b});
    }
    digest.add(plain_.luminance);
    digest.add(plain_.firstOrderWhite);
    digest.add(question_.limits.lowestOrder);
    digest.add(question_.limits.highestOrder);
    digest.add(question_.limits.lowestNm);
    digest.add(question_.limits.highestNm);
    digest.add(question_.comparison);
    digest.add(question_.marginDeltaE);
    digest.add(question_.greys);
    return digest.value();
}

std::vector<std::uint16_t> MapAnswers::knownBriefs() const {
    if (pairs()) {
        return {};
    }
    std::vector<std::uint16_t> table(kBriefSlots);
    for (std::size_t key = 0; key < kBriefSlots; ++key) {
        table[key] = briefs_[key].load(std::memory_order_relaxed);
    }
    return table;
}

std::optional<std::size_t> MapAnswers::takeBriefs(const std::vector<std::uint16_t>& table) {
    if (pairs() || table.size() != kBriefSlots) {
        return std::nullopt;
    }
    const auto rows = static_cast<std::uint16_t>(plain_.retardationNm.size());
    for (const std::uint16_t entry : table) {
        const std::uint16_t row = entry & kNoRow;
        if (entry != 0 && ((entry & kKnown) == 0 || (row >= rows && row != kNoRow))) {
            return std::nullopt;
        }
    }
    std::size_t taken = 0;
    for (std::size_t key = 0; key < kBriefSlots; ++key) {
        if (table[key] != 0) {
            briefs_[key].store(table[key], std::memory_order_relaxed);
            ++taken;
        }
    }
    briefsTaken_ += taken;
    return taken;
}

RecentAnswers::RecentAnswers(const MapAnswers& answers) : answers_(answers), slots_(kSlots) {}

PixelAnswer RecentAnswers::answer(ColourKey plain) {
    Slot& slot = slots_[(plain * 2654435761u) % kSlots];
    if (slot.key != plain) {
        slot = {plain, answers_.answer(plain)};
    }
    return slot.answer;
}

PixelAnswer RecentAnswers::answer(ColourKey plain, ColourKey withPlate) {
    const std::uint64_t key = (std::uint64_t{plain} << kPairShift) | withPlate;
    Slot& slot = slots_[((key * 0x9e3779b97f4a7c15ull) >> 40) % kSlots];
    if (slot.key != key) {
        slot = {key, answers_.answer(plain, withPlate)};
    }
    return slot.answer;
}

}  // namespace mavo
