// The retardation of every pixel of a photograph, answered once per distinct colour: the nearest
// place of the chart, the nearest of another order, and what makes the answer doubtful. The
// answers are kept in a table shared by the threads of a map, so that a colour met a million times
// costs one search of the chart's rows.
#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "colorimetry/interference.h"
#include "retardation/colour_cells.h"
#include "retardation/distinct_count.h"
#include "retardation/lookup_answer.h"
#include "retardation/pixel_answer.h"
#include "retardation/pixel_calibration.h"
#include "retardation/place_search.h"
#include "retardation/retardation_lookup.h"
#include "retardation/row_scan.h"
#include "retardation/thread_counts.h"

namespace mavo {

// A candidate of another order this much farther than the nearest (ΔE*ab) or less makes the
// answer ambiguous: some three just-noticeable differences, about what a camera's noise moves a
// colour by.
constexpr double kDefaultMarginDeltaE = 10.0;


struct MapQuestion {
    LookupLimits limits;
    Comparison comparison = Comparison::asTheyAre;
    double marginDeltaE = kDefaultMarginDeltaE;
    ChartGreys greys = ChartGreys::eyes;
};

// Thread-safe: any thread may ask, and each distinct key of a single colour is searched for once
// (two threads that meet a new key at the same moment may both search; they find the same). The
// nearest row and the flags alone, which is what a map's image needs, are kept in a table of two
// bytes for each of the 2^24 keys of a single colour, read and written without a lock. Whole
// answers, with the other order's place and the distances, are kept per key in a hash table behind
// locks, up to a bound (beyond it a key asked again is searched again). A single colour's whole
// answer fills its two bytes too, so that a colour asked both ways after it is searched once; the
// table alone cannot give a whole answer. Pairs are nearly all distinct in a photograph: their
// row and flags are kept in a small table of fixed size, a newer pair taking an older one's slot
// (pairs met again are mostly neighbours).
class MapAnswers {
public:
    // `rows` is the chart without the plate; `plate` (kept by reference) makes every answer a
    // pair, matched as lookup --with-plate does.
    MapAnswers(const std::vector<ChartRow>& rows, const PlateCharts* plate,
               const MapQuestion& question);

    bool pairs() const { return withPlate_ != nullptr; }
    PixelAnswer answer(ColourKey plain) const;
    PixelAnswer answer(ColourKey plain, ColourKey withPlate) const;
    // The nearest row and the flags of a pair, nothing else.
    PixelAnswer brief(ColourKey plain, ColourKey withPlate) const;
    // The nearest row and the flags of a single colour (not of pairs), nothing else.
    PixelAnswer brief(ColourKey plain) const {
        const std::uint16_t value = briefs_[plain & 0xffffff].load(std::memory_order_relaxed);
        return unpackBrief(value != 0 ? value : searchBrief(plain));
    }
    // Starts fetching the brief answer of `plain` into the cache, a few pixels before it is read,
    // so that the table's memory latencies overlap.
    void prefetchBrief(ColourKey plain) const {
        __builtin_prefetch(&briefs_[plain & 0xffffff]);
    }
    // Where the brief answer of `plain` is not known yet (its slot fetched already), starts
    // fetching what its search reads first, a pixel or so before it is searched.
    void prefetchSearch(ColourKey plain) const {
        if (briefs_[plain & 0xffffff].load(std::memory_order_relaxed) == 0) {
            briefCells_->prefetch(plain);
        }
    }
    double retardationNm(int row) const { return plain_.retardationNm[row]; }
    // The answer found the straightforward way, every row's distance worked out exactly and
    // nearestRows over them all, with no table: what the search must give, for tests and
    // benchmarks.
    PixelAnswer exhaustive(ColourKey plain) const;
    PixelAnswer exhaustive(ColourKey plain, ColourKey withPlate) const;
    // The distinct single colours searched (none in pairs).
    std::size_t distinctColours() const;

    // The answers of single colours kept between runs. Every key of 8 bits a channel has one
    // entry (kBriefKeys of them): 0 where it is not known, else its nearest row and flags packed.
    static constexpr std::size_t kBriefKeys = std::size_t{1} << 24;
    // A digest of everything that decides a single colour's answer: the rows compared (and so the
    // lamp, observer, colours, optics, camera or calibration), the limits, the comparison, the
    // margin, the rules for greys and the version of the search and of the packing. Tables of
    // answers are kept under it.
    std::uint64_t briefsDigest() const;
    // The entries known so far (single colours only: none for pairs).
    std::vector<std::uint16_t> knownBriefs() const;
    // Takes the entries of a table kept for the same digest: the keys it knows are not searched
    // again. Gives the number taken, or nothing (and takes none) where the table cannot be this
    // search's: of another size, or with an entry that no answer packs to.
    std::optional<std::size_t> takeBriefs(const std::vector<std::uint16_t>& table);
    // The entries taken so.
    std::size_t briefsTaken() const { return briefsTaken_; }
    // The distinct pairs met, estimated (DistinctCount).
    double distinctPairs() const { return pairsMet_.estimate(); }

private:
    struct PlateRows {
        ComparedRows adding;
        ComparedRows subtracting;
    };
    struct PlateScans {
        RowScan adding;
        RowScan subtracting;
    };
    // `reach`: what of the answer is needed, all of it or the row and flags alone.
    PixelAnswer search(std::uint64_t key, CellReach reach) const;
    // A pair's answer: from the rows near enough to matter where they are proved enough (see
    // pairOfRows), else from every row.
    PixelAnswer searchPair(ColourKey plainKey, ColourKey plateKey,
                           const ScannedColour& plainColour, CellReach reach) const;
    // The rows near enough found from the cell of the plain colour's key, or from the scan of
    // every row for the plain colour.
    std::optional<PixelAnswer> pairFromCell(ColourKey plainKey, const ScannedColour& plainColour,
                                            const ScannedColour& plateColour,
                                            CellReach reach) const;
    std::optional<PixelAnswer> pairFromScan(const ScannedDistances& plain,
                                            const ScannedColour& plateColour,
                                            CellReach reach) const;
    // The least squared distance of the pair among `rows`, whose plain colour lies at
    // `plainSquared` (one each).
    double leastPairSquared(const std::vector<std::uint16_t>& rows,
                            const std::vector<double>& plainSquared,
                            const ScannedColour& plateColour) const;
    double pairBound(double someSquared) const;
    // The pair's answer where every row whose plain colour may lie within `bound` is among `rows`
    // (`plain` worked out at least there), and the least distance plus the margin within it;
    // with an infinite bound, every row and the whole answer. None where no row answers, or where
    // a whole answer's other place may lie beyond the bound.
    std::optional<PixelAnswer> pairOfRows(const ScannedDistances& plain,
                                          const std::vector<std::uint16_t>& rows,
                                          const ScannedColour& plateColour, double bound,
                                          CellReach reach) const;
    // The answer of a single colour from its cell's rows, where they are proved enough.
    std::optional<PixelAnswer> cellSearch(ColourKey key, const ScannedColour& colour,
                                          CellReach reach) const;
    PixelAnswer exhaustiveSearch(std::uint64_t key) const;
    PixelAnswer cached(std::uint64_t key) const;

    static constexpr std::size_t kShards = 64;
    // Whole answers a shard keeps at most: some 20 MB in all.
    static constexpr std::size_t kShardAnswers = 4096;
    struct Shard {
        std::mutex lock;
        std::unordered_map<std::uint64_t, PixelAnswer> answers;
    };
    ComparedRows plain_;
    RowScan plainScan_;
    std::vector<OrderRun> orderRuns_;  // the rows of each interference order
    std::vector<int> order_;           // each row's
    // For single colours, the cells for whole answers and for the row and flags alone.
    std::unique_ptr<ColourCells> wholeCells_;
    std::unique_ptr<ColourCells> briefCells_;
    // For pairs, the cells of their plain colours, each listing as many rows as it keeps.
    std::unique_ptr<ColourCells> pairCells_;
    std::vector<std::uint16_t> everyRow_;  // 0, 1, ... for pairs' searches of every row
    std::unique_ptr<PlateRows> withPlate_;
    std::unique_ptr<PlateScans> plateScans_;
    MapQuestion question_;
    mutable std::array<Shard, kShards> shards_;
    // Per single-colour key: 0 not yet searched, else kKnown | packed flags << kFlagShift | row
    // (kNoRow for no answer). The flags of a key alone are packed into kBriefFlags (clipped and
    // brighter are a pixel's); a pair's brief is packed alike.
    static constexpr std::uint16_t kKnown = 0x8000;
    static constexpr int kFlagShift = 10;
    static constexpr std::uint16_t kNoRow = 0x3ff;
    static constexpr unsigned kBriefFlags[] = {kDarkPixel, kAmbiguousPixel, kUnlikePixel,
                                               kLowerBoundPixel, kSubtractingPixel};
    static_assert(kFlagShift + std::size(kBriefFlags) <= 15, "the flags reach the known bit");
    static_assert(kRetardationSteps < kNoRow, "the row field holds every row and no-row");
    static std::uint16_t packBrief(const PixelAnswer& answer);
    // Read for every pixel of a map's image, so kept inline: an answer returned from a call and
    // copied is read back before its stores are done.
    static PixelAnswer unpackBrief(std::uint16_t value) {
        PixelAnswer answer;
        const int row = value & kNoRow;
        answer.row = row == kNoRow ? -1 : row;
        answer.flags = kUnpackedFlags[(value & ~kKnown) >> kFlagShift];
        return answer;
    }
    // The flags of each packing of kBriefFlags.
    static constexpr std::array<unsigned, 1u << std::size(kBriefFlags)> kUnpackedFlags = [] {
        std::array<unsigned, 1u << std::size(kBriefFlags)> flags{};
        for (unsigned packed = 0; packed < flags.size(); ++packed) {
            for (std::size_t i = 0; i < std::size(kBriefFlags); ++i) {
                flags[packed] |= (packed & (1u << i)) != 0 ? kBriefFlags[i] : 0u;
            }
        }
        return flags;
    }();
    // The brief answer of a key not yet known, searched and kept: its slot's value.
    std::uint16_t searchBrief(ColourKey plain) const;
    // Fills the slot of `plain` with the brief of `answer`, unless another thread did: the slot's
    // value.
    std::uint16_t keepBrief(ColourKey plain, const PixelAnswer& answer) const;
    struct FreeBriefs {
        void operator()(std::atomic<std::uint16_t>* table) const;
    };
    std::unique_ptr<std::atomic<std::uint16_t>[], FreeBriefs> briefs_;
    // The keys of briefs_ known, counted by each thread apart (a count both threads added to
    // went back and forth between their caches with every new key) and summed when asked.
    mutable ThreadCounts briefCounts_;
    std::size_t briefsTaken_ = 0;
    // Pairs: per slot, the pair's key << 16 | its brief, 0 where none is kept.
    static constexpr int kPairSlotBits = 18;
    std::unique_ptr<std::atomic<std::uint64_t>[]> pairBriefs_;
    mutable DistinctCount pairsMet_;
};

// The nearest row of `distance` and the nearest of another order, with the flags they give. In a
// dimmed comparison, the answer is the least retardation that fits as well as the nearest.
PixelAnswer answerOfDistances(const std::vector<double>& distance,
                              const std::vector<double>& retardationNm, double marginDeltaE);
// The answer of the nearest row and the nearest of another order (-1 where there is none) at
// their distances.
PixelAnswer answerOfPlaces(int row, double distance, int otherRow, double otherDistance,
                           double marginDeltaE);
// Two orders fit alike when their distances differ by no more than a just-noticeable difference
// (ΔE*ab 2.3, Sharma, Digital Color Imaging Handbook, 2003).
constexpr double kAlikeDeltaE = 2.3;
// In a dimmed comparison (a single photograph, its grains at any azimuth), where two orders fit
// alike, the lower of the two is given (the answer stays ambiguous, the other kept): a thin section
// of most minerals lies in the lowest orders, and the dimmed colours of the first orders look like
// the paler ones of the high orders. Other answers as they are: an ambiguous one whose other order
// fits clearly worse keeps the nearest, which reads more grains right than the lower; and where
// the plate or a stage series gives each grain's own colour, the nearest is given.
PixelAnswer lowerOrderFirst(PixelAnswer answer, const std::vector<double>& retardationNm);
// The same for a dimmed comparison of `colourLinear`: the answer is the least retardation that
// fits as well as the nearest (leastFittingRow). A row dimmed far is a guess at the azimuth: the
// margin of ambiguity widens by kDimmingDoubt for each unit of L* the answer's row lost more than
// the other order's.
constexpr double kDimmingDoubt = 0.3;
PixelAnswer dimmedAnswerOfDistances(const std::vector<double>& distance, const ComparedRows& rows,
                                    const Vector3& colourLinear, double marginDeltaE);
// The same from the answer of the plain comparison, where the distances are known as a search
// knows them (leastFittingRow's `atMost`, and each row's exact distance).
PixelAnswer dimmedAnswer(PixelAnswer answer, const ComparedRows& rows, const Vector3& colourLinear,
                         const Lab& colourLab, double marginDeltaE,
                         const std::function<bool(std::size_t, double)>& atMost,
                         const std::function<double(std::size_t)>& distanceOf);

// One thread's few recent answers in front of the shared table: neighbouring pixels mostly repeat
// a colour, and this spares them the table's lock.
class RecentAnswers {
public:
    explicit RecentAnswers(const MapAnswers& answers);
    PixelAnswer answer(ColourKey plain);
    PixelAnswer answer(ColourKey plain, ColourKey withPlate);
    const MapAnswers& shared() const { return answers_; }

private:
    static constexpr std::size_t kSlots = 4096;
    struct Slot {
        std::uint64_t key = ~std::uint64_t{0};
        PixelAnswer answer;
    };
    const MapAnswers& answers_;
    std::vector<Slot> slots_;
};

// A pixel's keys, whether the camera clipped it, and whether a channel is brighter than the open
// field.
struct PixelKeys {
    ColourKey plain;
    ColourKey withPlate;  // with the plate in, for pairs
    bool clipped;
    bool brighter = false;
};

// How much of an answer a pixel needs: all of it (the other order's place and the distances),
// or the nearest row and the flags alone, which the shared tables keep.
enum class AnswerDetail { whole, rowAndFlags };

// The flags a pixel's levels give its answer, beside the key's own.
inline unsigned keyFlags(bool clipped, bool brighter) {
    return (clipped ? kClippedPixel : 0u) | (brighter ? kBrighterPixel : 0u);
}

// The pixel's answer, with the clipped and brighter flags of its own (inline, as
// MapAnswers::brief).
inline PixelAnswer answerPixel(RecentAnswers& answers, const PixelKeys& keys, AnswerDetail detail) {
    const bool brief = detail == AnswerDetail::rowAndFlags;
    PixelAnswer answer =
        answers.shared().pairs()
            ? (brief ? answers.shared().brief(keys.plain, keys.withPlate)
                     : answers.answer(keys.plain, keys.withPlate))
            : (brief ? answers.shared().brief(keys.plain) : answers.answer(keys.plain));
    answer.flags |= keyFlags(keys.clipped, keys.brighter);
    return answer;
}

}  // namespace mavo
