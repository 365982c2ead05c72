// The cells of the colour cube and the rows each keeps, with the bounds that prove them enough,
// and the search of one key among its cell's rows.
#include "retardation/colour_cells.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "colorimetry/colour_difference.h"
#include "colorimetry/srgb_space.h"
#include "retardation/cube_root.h"
#include "retardation/exposure.h"
#include "retardation/retardation_lookup.h"

namespace mavo {
namespace {

// Far above the rounding of the bounds' few operations and the scan's tolerance at the centre.
constexpr double kBoundSlack = 1e-4;
// A cell lists at most this many rows, least bound first (its reach shrinks to keep them); the few
// keys that would need more are searched over every row.
constexpr std::size_t kMostCellRows = 384;
// A cell that lists as many rows as it keeps (for pairs) keeps this many: 128 to 384 are as fast
// for a map with the plate, and fewer take less memory.
constexpr std::size_t kMostListedRows = 192;
// The most the lists of one grid's cells take (a row is four bytes); a cell that would pass it
// keeps none, and its keys are searched over every row.
constexpr std::size_t kCellBytes = std::size_t{24} << 20;

constexpr int kAxisBits = 8 - ColourCells::kCellBits;
constexpr std::size_t kCellCount = std::size_t{1} << (3 * kAxisBits);

// The slope of the compression, which never rises with t.
double compressionSlope(double t) {
    if (t <= kLabKnee) {
        return kLabLineSlope;
    }
    const double root = cubeRootAboveKnee(t);
    return 1.0 / (3.0 * root * root);
}

Vector3 ratiosOf(const Vector3& linear) {
    const Vector3 xyz = multiply(linearSrgbToXyz, linear);
    return {xyz[0] / srgbWhite[0], xyz[1] / srgbWhite[1], xyz[2] / srgbWhite[2]};
}

Lab labOfRatios(const Vector3& t) {
    const double fx = fastLabCompression(t[0]);
    const double fy = fastLabCompression(t[1]);
    const double fz = fastLabCompression(t[2]);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Vector3 scaled(const Vector3& v, double s) { return {v[0] * s, v[1] * s, v[2] * s}; }

// |(dl, da, db)| of the largest moves of each coordinate from `centre` to either end of its
// span [low, high] (the centre need not lie within).
double farthestFrom(const Lab& centre, const Lab& low, const Lab& high) {
    const double dl = std::max(std::abs(low.l - centre.l), std::abs(high.l - centre.l));
    const double da = std::max(std::abs(low.a - centre.a), std::abs(high.a - centre.a));
    const double db = std::max(std::abs(low.b - centre.b), std::abs(high.b - centre.b));
    return std::sqrt(dl * dl + da * da + db * db);
}

// How far any key of the box [low, high] of linear light lies from `centre`, its middle, in
// CIELAB: each coordinate's gradient bounded over the box (the compression's slope lies between
// its values at the box's least and greatest ratios, every entry of the matrix being positive),
// times the box's half widths.
double keyReach(const Vector3& low, const Vector3& high) {
    const Vector3 tLow = ratiosOf(low);
    const Vector3 tHigh = ratiosOf(high);
    double steep[3];
    double gentle[3];
    for (int c = 0; c < 3; ++c) {
        steep[c] = compressionSlope(tLow[c]);
        gentle[c] = compressionSlope(tHigh[c]);
    }
    // The largest |p m[first][j] - q m[second][j]| for slopes p of `first`, q of `second`.
    const auto largestDifference = [&](int first, int second, int j) {
        const double mf = linearSrgbToXyz[first][j] / srgbWhite[first];
        const double ms = linearSrgbToXyz[second][j] / srgbWhite[second];
        double largest = 0.0;
        for (const double p : {steep[first], gentle[first]}) {
            for (const double q : {steep[second], gentle[second]}) {
                largest = std::max(largest, std::abs(p * mf - q * ms));
            }
        }
        return largest;
    };
    double wl = 0.0;
    double wa = 0.0;
    double wb = 0.0;
    for (int j = 0; j < 3; ++j) {
        const double half = 0.5 * (high[j] - low[j]);
        wl += 116.0 * steep[1] * linearSrgbToXyz[1][j] / srgbWhite[1] * half;
        wa += 500.0 * largestDifference(0, 1, j) * half;
        wb += 200.0 * largestDifference(1, 2, j) * half;
    }
    return std::sqrt(wl * wl + wa * wa + wb * wb);
}

// Per thread, room for a cell's set-up (a thread sets up one cell at a time): the centre's
// distances, each row's least and most distance over the cell, and the rows it lists.
struct SetUpRoom {
    std::vector<double> centre;
    std::vector<double> least;
    std::vector<double> most;
    std::vector<std::uint32_t> listed;
    std::vector<std::uint32_t> spare;
};
SetUpRoom& setUpRoom() {
    thread_local SetUpRoom room;
    return room;
}

// Sorts numbers whose low 16 bits rise from one to the next by their high 16 bits, a byte at a
// time, each pass keeping the order of equals: as std::sort would, in a few linear passes.
void sortByHighHalf(std::vector<std::uint32_t>& values, std::vector<std::uint32_t>& spare) {
    spare.resize(values.size());
    for (const int shift : {16, 24}) {
        std::size_t start[257] = {};
        for (const std::uint32_t value : values) {
            ++start[((value >> shift) & 0xff) + 1];
        }
        for (int digit = 0; digit < 256; ++digit) {
            start[digit + 1] += start[digit];
        }
        for (const std::uint32_t value : values) {
            spare[start[(value >> shift) & 0xff]++] = value;
        }
        values.swap(spare);
    }
}

}  // namespace

ColourCells::ColourCells(const RowScan& scan, const std::vector<OrderRun>& orderRuns,
                         double marginDeltaE, double dimmingDoubt, CellReach reach)
    : scan_(scan),
      orderRuns_(orderRuns),
      marginDeltaE_(marginDeltaE),
      dimmingDoubt_(dimmingDoubt),
      reach_(reach),
      cells_(new std::atomic<const CellRows*>[kCellCount]) {
    for (std::size_t i = 0; i < kCellCount; ++i) {
        cells_[i].store(nullptr, std::memory_order_relaxed);
    }
    for (const Vector3& linear : scan.rows().linear) {
        const Vector3 t = ratiosOf(linear);
        ratio_.push_back(t);
        leastRatio_.push_back(std::min({t[0], t[1], t[2]}));
        inverseRoot_.push_back(t[1] > 0.0 ? 1.0 / std::cbrt(t[1]) : 0.0);
        const double gx = std::cbrt(t[0]);
        const double gy = std::cbrt(t[1]);
        const double gz = std::cbrt(t[2]);
        labSpan_.push_back(std::sqrt(std::pow(116.0 * gy, 2) + std::pow(500.0 * (gx - gy), 2) +
                                     std::pow(200.0 * (gy - gz), 2)));
    }
}

ColourCells::~ColourCells() {
    for (std::size_t i = 0; i < kCellCount; ++i) {
        const CellRows* cell = cells_[i].load(std::memory_order_relaxed);
        if (cell != &metOnce_) {
            delete cell;
        }
    }
}

std::size_t ColourCells::indexOf(ColourKey key) {
    constexpr unsigned kAxisMask = (1u << kAxisBits) - 1;
    return (((key >> (16 + kCellBits)) & kAxisMask) << (2 * kAxisBits)) |
           (((key >> (8 + kCellBits)) & kAxisMask) << kAxisBits) | ((key >> kCellBits) & kAxisMask);
}

void ColourCells::prefetch(ColourKey key) const {
    const CellRows* const known = cells_[indexOf(key)].load(std::memory_order_relaxed);
    if (known != nullptr) {
        __builtin_prefetch(known);
    }
}

const CellRows* ColourCells::cell(ColourKey key) const {
    const std::size_t index = indexOf(key);
    std::atomic<const CellRows*>& slot = cells_[index];
    const CellRows* known = slot.load(std::memory_order_acquire);
    if (known == nullptr) {
        // The first key of the cell: marked met, and searched over every row.
        if (slot.compare_exchange_strong(known, &metOnce_, std::memory_order_acq_rel)) {
            return nullptr;
        }
    }
    if (known != &metOnce_) {
        return known;
    }
    const CellRows* made = new CellRows(setUp(index));
    if (slot.compare_exchange_strong(known, made, std::memory_order_acq_rel)) {
        return made;
    }
    delete made;
    return known;
}

CellRows ColourCells::setUp(std::size_t index) const {
    const ComparedRows& rows = scan_.rows();
    const Comparison comparison = scan_.comparison();
    constexpr unsigned kAxisMask = (1u << kAxisBits) - 1;
    Vector3 low{};
    Vector3 high{};
    for (int c = 0; c < 3; ++c) {
        const unsigned level = ((index >> ((2 - c) * kAxisBits)) & kAxisMask) << kCellBits;
        low[c] = decodeSrgb(level / 255.0);
        high[c] = decodeSrgb((level + (1u << kCellBits) - 1) / 255.0);
    }
    const Vector3 centre = scaled({low[0] + high[0], low[1] + high[1], low[2] + high[2]}, 0.5);
    double yLow = luminanceOfLinearSrgb(low);
    const double yHigh = luminanceOfLinearSrgb(high);
    if (comparison == Comparison::anyBrightness) {
        // Darker keys are answered without a search.
        if (yHigh < kLeastHueLuminance) {
            return {};
        }
        yLow = std::max(yLow, kLeastHueLuminance);
    }
    const ScannedColour colour(centre);
    SetUpRoom& room = setUpRoom();
    room.centre.resize(scan_.size());
    const ScannedDistances atCentre(scan_, colour, room.centre.data());
    const double keyMoves = keyReach(low, high);
    const double yCentre = colour.luminance;
    const double rootLow = std::cbrt(yLow);
    const double rootCentre = std::cbrt(yCentre);
    const double rootHigh = std::cbrt(yHigh);

    // How far row i, as compared, moves over the cell's keys from where it stands for the centre.
    const auto rowMoves = [&](std::size_t i) {
        const double rowY = rows.luminance[i];
        if (comparison == Comparison::asTheyAre ||
            (comparison == Comparison::dimmed && rowY <= yLow)) {
            return 0.0;
        }
        // The scale of the row's light for a key of luminance y: each coordinate of its CIELAB
        // moves monotonically with it (L* with the luminance; a* and b* as differences of two
        // compressions whose t f'(t) rises with t), until a channel clips.
        const bool dims = comparison == Comparison::dimmed;
        const auto scaleOf = [&](double y) { return dims ? std::min(1.0, y / rowY) : y / rowY; };
        const double sLow = scaleOf(yLow);
        const double sCentre = scaleOf(yCentre);
        const double sHigh = scaleOf(yHigh);
        const Vector3& linear = rows.linear[i];
        const double brightest = std::max({linear[0], linear[1], linear[2]});
        if (!dims && sHigh * brightest >= 1.0 - 1e-9) {
            // A channel may clip: each ratio still rises with the scale, so each compression lies
            // between its values at the ends, and the coordinates between their differences.
            const auto clippedRatios = [&](double s) {
                return ratiosOf({std::min(1.0, linear[0] * s), std::min(1.0, linear[1] * s),
                                 std::min(1.0, linear[2] * s)});
            };
            const Vector3 tLow = clippedRatios(sLow);
            const Vector3 tHigh = clippedRatios(sHigh);
            double fLow[3];
            double fHigh[3];
            for (int c = 0; c < 3; ++c) {
                fLow[c] = fastLabCompression(tLow[c]);
                fHigh[c] = fastLabCompression(tHigh[c]);
            }
            const Lab least{116.0 * fLow[1] - 16.0, 500.0 * (fLow[0] - fHigh[1]),
                            200.0 * (fLow[1] - fHigh[2])};
            const Lab most{116.0 * fHigh[1] - 16.0, 500.0 * (fHigh[0] - fLow[1]),
                           200.0 * (fHigh[1] - fLow[2])};
            return farthestFrom(labOfRatios(clippedRatios(sCentre)), least, most);
        }
        if (leastRatio_[i] * std::min(sLow, sCentre) > kLabKnee * (1.0 + 1e-9)) {
            // Above the knee CIELAB moves along a line with the scale's cube root.
            const double inverseRoot = inverseRoot_[i];
            const auto rootOf = [&](double yRoot) {
                return dims ? std::min(1.0, yRoot * inverseRoot) : yRoot * inverseRoot;
            };
            const double centreRoot = rootOf(rootCentre);
            return std::max(std::abs(rootOf(rootLow) - centreRoot),
                            std::abs(rootOf(rootHigh) - centreRoot)) *
                   labSpan_[i];
        }
        return farthestFrom(labOfRatios(scaled(ratio_[i], sCentre)),
                            labOfRatios(scaled(ratio_[i], sLow)),
                            labOfRatios(scaled(ratio_[i], sHigh)));
    };

    const std::size_t count = rows.lab.size();
    std::vector<double>& least = room.least;
    std::vector<double>& most = room.most;
    least.assign(count, std::numeric_limits<double>::infinity());
    most.assign(count, std::numeric_limits<double>::infinity());
    double nearestMost = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < count; ++i) {
        const double distance = atCentre.approximate(i);
        if (std::isinf(distance)) {
            continue;  // takes no part, for every key
        }
        const double moves = keyMoves + rowMoves(i) + kBoundSlack;
        least[i] = distance - moves;
        most[i] = distance + moves;
        nearestMost = std::min(nearestMost, most[i]);
    }
    if (std::isinf(nearestMost)) {
        return {};
    }
    // Beyond the nearest: the rows leastFittingRow walks through, and another order within the
    // margin, widened in a dimmed comparison by the most the doubt of a dimmed nearest can add.
    double doubt = 0.0;
    if (comparison == Comparison::dimmed) {
        const double darkest = 116.0 * fastLabCompression(yLow) - 16.0;
        for (std::size_t i = 0; i < count; ++i) {
            if (least[i] <= nearestMost) {
                doubt = std::max(doubt, dimmingDoubt_ * (rows.lab[i].l - darkest));
            }
        }
    }
    CellRows cell;
    cell.centre = colour.lab;
    cell.nearestMost = nearestMost - keyMoves;
    cell.reach = reach_ == CellReach::listed
                     ? std::numeric_limits<double>::infinity()
                     : nearestMost +
                           std::max(comparison == Comparison::dimmed ? kLowerBoundDeltaE : 0.0,
                                    marginDeltaE_ + doubt) +
                           kCellFlagSlack;
    if (reach_ == CellReach::whole) {
        const Places places = nearestPlaces(atCentre, orderRuns_);
        if (places.otherRow >= 0) {
            cell.reach = std::max(cell.reach, most[places.otherRow] + kCellFlagSlack);
        }
    }
    // Each listed row as one number, its bound rounded down to the steps of kLeastStep above its
    // index: sorted as numbers, least bound first.
    constexpr int kRowBits = 16;
    constexpr std::uint32_t kRowMask = (1u << kRowBits) - 1;
    const auto stepOf = [](double bound) {
        return static_cast<std::uint32_t>(std::clamp(std::floor(bound / kLeastStep), 0.0, 65535.0));
    };
    std::vector<std::uint32_t>& listed = room.listed;
    listed.clear();
    listed.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (least[i] <= cell.reach) {
            listed.push_back(stepOf(least[i] + keyMoves) << kRowBits | static_cast<std::uint32_t>(i));
        }
    }
    // Listed row by row, so sorted by their bounds alone.
    sortByHighHalf(listed, room.spare);
    const std::size_t mostRows = reach_ == CellReach::listed ? kMostListedRows : kMostCellRows;
    if (listed.size() > mostRows) {
        // Every row left out lies at least as far as the nearest of them from every key.
        for (auto left = listed.begin() + static_cast<std::ptrdiff_t>(mostRows);
             left != listed.end(); ++left) {
            cell.reach = std::min(cell.reach, least[*left & kRowMask]);
        }
        listed.resize(mostRows);
    }
    const std::size_t bytes = listed.size() * (sizeof(std::uint16_t) + sizeof(std::uint16_t));
    if (bytes_.fetch_add(bytes, std::memory_order_relaxed) + bytes > kCellBytes) {
        bytes_.fetch_sub(bytes, std::memory_order_relaxed);
        return {};
    }
    cell.rows.reserve(listed.size());
    cell.least.reserve(listed.size());
    for (const std::uint32_t entry : listed) {
        cell.rows.push_back(static_cast<std::uint16_t>(entry & kRowMask));
        cell.least.push_back(static_cast<std::uint16_t>(entry >> kRowBits));
    }
    return cell;
}

// Per thread, the position of each row among those a key has worked out so far (-1: none), their
// squared approximations, and the few worked out exactly: a thread searches one key at a time.
struct CellDistances::Room {
    std::vector<std::int16_t> positionOfRow;
    std::vector<double> workedOut;
    std::vector<std::pair<std::size_t, double>> exactOf;
};

CellDistances::Room& CellDistances::threadRoom(std::size_t rows) {
    thread_local Room room;
    if (room.workedOut.size() < rows) {
        room.workedOut.resize(rows);
    }
    return room;
}

CellDistances::CellDistances(const RowScan& scan, const ScannedColour& colour, const CellRows& cell)
    : CellDistances(scan, colour, cell, threadRoom(cell.rows.size())) {}

CellDistances::CellDistances(const RowScan& scan, const ScannedColour& colour, const CellRows& cell,
                             Room& room)
    : BoundedDistances(cell.rows.size(), kScanTolerance, room.workedOut.data()),
      scan_(scan),
      colour_(colour),
      cell_(cell),
      room_(room),
      fromCentre_(deltaEab(colour.lab, cell.centre) * (1.0 + 1e-12)),
      known_(-std::numeric_limits<double>::infinity()) {
    setSize(0);
    room_.exactOf.clear();
    if (room_.positionOfRow.size() < scan.size()) {
        room_.positionOfRow.assign(scan.size(), -1);
    }
}

CellDistances::~CellDistances() {
    for (std::size_t p = 0; p < size(); ++p) {
        room_.positionOfRow[row(p)] = -1;
    }
}

bool CellDistances::extendTo(double bound, std::size_t most) {
    const std::size_t from = size();
    const std::size_t last = std::min(cell_.rows.size(), from + std::min(most, cell_.rows.size()));
    std::size_t to = from;
    while (to < last && cell_.least[to] * kLeastStep - fromCentre_ <= bound) {
        ++to;
    }
    scan_.scanRows(colour_, cell_.rows.data() + from, to - from, squared_ + from);
    for (std::size_t p = from; p < to; ++p) {
        room_.positionOfRow[row(p)] = static_cast<std::int16_t>(p);
    }
    setSize(to);
    const bool complete =
        to == cell_.rows.size() || cell_.least[to] * kLeastStep - fromCentre_ > bound;
    if (complete) {
        known_ = std::max(known_, bound);
    }
    return complete;
}

double CellDistances::exact(std::size_t position) const {
    for (const auto& [known, distance] : room_.exactOf) {
        if (known == position) {
            return distance;
        }
    }
    room_.exactOf.emplace_back(position, scan_.exact(colour_, row(position)));
    return room_.exactOf.back().second;
}

std::size_t CellDistances::position(std::size_t row) const {
    const std::int16_t p = room_.positionOfRow[row];
    return p >= 0 ? static_cast<std::size_t>(p) : size();
}

namespace {

// Whether the row worked out at `position` is the nearest within kLookupNeighbourhoodRows on
// either side, as nearestRows decides, the rows not worked out being farther.
bool nearestOfKnownNeighbourhood(const CellDistances& distances, std::size_t position,
                                 std::size_t rowCount) {
    return nearestOfNeighbourhood(distances, distances.row(position), rowCount,
                                  [&](std::size_t j) { return distances.position(j); });
}

}  // namespace

int cellNearest(const CellDistances& distances) {
    const std::size_t count = distances.size();
    const double* squared = distances.squaredApproximations();
    double leastSquared = std::numeric_limits<double>::infinity();
    for (std::size_t p = 0; p < count; ++p) {
        leastSquared = std::min(leastSquared, squared[p]);
    }
    if (std::isinf(leastSquared)) {
        return -1;
    }
    // The first of the least exact distance among those the rough ones leave a chance.
    const double near = std::sqrt(leastSquared) + 2.0 * distances.tolerance();
    double nearest = std::numeric_limits<double>::infinity();
    int nearestRow = -1;
    for (std::size_t p = 0; p < count; ++p) {
        if (squared[p] <= near * near && distances.approximate(p) <= near) {
            const double exact = distances.exact(p);
            const int row = static_cast<int>(distances.row(p));
            if (exact < nearest || (exact == nearest && row < nearestRow)) {
                nearest = exact;
                nearestRow = row;
            }
        }
    }
    return nearestRow;
}

int cellOtherPlace(const CellDistances& distances, int nearestRow, const std::vector<int>& order,
                   OtherPlaceSearch& search) {
    const std::size_t count = distances.size();
    const double tolerance = distances.tolerance();
    const double* squared = distances.squaredApproximations();
    const int nearestOrder = order[static_cast<std::size_t>(nearestRow)];
    // The place found before holds unless a row worked out since is a nearer neighbour of it;
    // where it does not, every row is looked at anew.
    if (search.row >= 0 &&
        !nearestOfKnownNeighbourhood(
            distances, distances.position(static_cast<std::size_t>(search.row)), order.size())) {
        search = OtherPlaceSearch{};
    }
    // The rows come nearly nearest first (least bound first), so that once one is found the
    // rest are mostly passed over by their rough distance alone.
    const auto passedOverBeyond = [tolerance](double found) {
        return (found + tolerance) * (found + tolerance) * (1.0 + 1e-9);
    };
    double found = search.row >= 0 ? search.distance : std::numeric_limits<double>::infinity();
    double passedOver = passedOverBeyond(found);  // inf where none is found yet
    int foundRow = search.row;
    for (std::size_t p = search.searched; p < count; ++p) {
        const int row = static_cast<int>(distances.row(p));
        if (squared[p] > passedOver || order[static_cast<std::size_t>(row)] == nearestOrder ||
            std::isinf(squared[p]) || distances.approximate(p) - tolerance > found ||
            !nearestOfKnownNeighbourhood(distances, p, order.size())) {
            continue;
        }
        const double exact = distances.exact(p);
        if (exact < found || (exact == found && row < foundRow)) {
            found = exact;
            foundRow = row;
            passedOver = passedOverBeyond(found);
        }
    }
    search.searched = count;
    search.row = foundRow;
    search.distance = found;
    return foundRow;
}

}  // namespace mavo
