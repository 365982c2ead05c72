// Searching the chart once per distinct colour, and the table that remembers the answers.
#include "retardation/map_answers.h"

#include <algorithm>
#include <limits>

#include "colorimetry/colour_difference.h"
#include "retardation/exposure.h"
#include "retardation/interference_order.h"

namespace mavo {
namespace {

constexpr int kPairShift = 24;

bool darkKey(ColourKey key) {
    return luminanceOfLinearSrgb(linearOfKey(key)) < kLeastHueLuminance;
}

}  // namespace

PixelAnswer answerOfDistances(const std::vector<double>& distance,
                              const std::vector<double>& retardationNm, double marginDeltaE) {
    PixelAnswer answer;
    const std::vector<int> nearest = nearestRows(distance, static_cast<int>(distance.size()));
    if (nearest.empty()) {
        return answer;
    }
    answer.row = nearest.front();
    answer.distance = static_cast<float>(distance[answer.row]);
    const int order = interferenceOrder(retardationNm[answer.row]);
    const auto other = std::find_if(nearest.begin(), nearest.end(), [&](int row) {
        return interferenceOrder(retardationNm[row]) != order;
    });
    if (other != nearest.end()) {
        answer.otherRow = *other;
        answer.otherDistance = static_cast<float>(distance[*other]);
        if (distance[*other] - distance[answer.row] <= marginDeltaE) {
            answer.flags |= kAmbiguousPixel;
        }
    }
    if (distance[answer.row] > kLikeColourDistance) {
        answer.flags |= kUnlikePixel;
    }
    return answer;
}

PixelAnswer dimmedAnswerOfDistances(const std::vector<double>& distance, const ComparedRows& rows,
                                    const Vector3& colourLinear, double marginDeltaE) {
    PixelAnswer answer = answerOfDistances(distance, rows.retardationNm, marginDeltaE);
    const double lightness = labFromLinearSrgb(colourLinear).l;
    const auto lost = [&](int row) { return std::max(0.0, rows.lab[row].l - lightness); };
    if (answer.answered() && answer.otherRow >= 0 &&
        answer.otherDistance - answer.distance <=
            marginDeltaE + kDimmingDoubt * std::max(0.0, lost(answer.row) - lost(answer.otherRow))) {
        answer.flags |= kAmbiguousPixel;
    }
    if (answer.answered()) {
        const LeastFit least = leastFittingRow(distance, rows, colourLinear, answer.row);
        answer.row = least.row;
        answer.distance = static_cast<float>(distance[least.row]);
        answer.flags |= least.lowerBound ? kLowerBoundPixel : 0u;
    }
    return answer;
}

std::uint16_t MapAnswers::packBrief(const PixelAnswer& answer) {
    unsigned packed = 0;
    for (std::size_t i = 0; i < std::size(kBriefFlags); ++i) {
        packed |= (answer.flags & kBriefFlags[i]) != 0 ? 1u << i : 0u;
    }
    return static_cast<std::uint16_t>(kKnown | (packed << kFlagShift) |
                                      (answer.answered() ? answer.row : kNoRow));
}

PixelAnswer MapAnswers::unpackBrief(std::uint16_t value) {
    PixelAnswer answer;
    const int row = value & kNoRow;
    answer.row = row == kNoRow ? -1 : row;
    const unsigned packed = (value & ~kKnown) >> kFlagShift;
    for (std::size_t i = 0; i < std::size(kBriefFlags); ++i) {
        answer.flags |= (packed & (1u << i)) != 0 ? kBriefFlags[i] : 0u;
    }
    return answer;
}

MapAnswers::MapAnswers(const std::vector<ChartRow>& rows, const PlateCharts* plate,
                       const MapQuestion& question)
    : plain_(rowsAsRendered(rows)), question_(question) {
    if (plate != nullptr) {
        withPlate_ = std::make_unique<PlateRows>(
            PlateRows{rowsAsRendered(plate->adding), rowsAsRendered(plate->subtracting)});
    } else {
        briefs_ = std::make_unique<std::atomic<std::uint16_t>[]>(std::size_t{1} << 24);
    }
}

PixelAnswer MapAnswers::brief(ColourKey plain) const {
    std::atomic<std::uint16_t>& slot = briefs_[plain & 0xffffff];
    std::uint16_t value = slot.load(std::memory_order_relaxed);
    if (value == 0) {
        const std::uint16_t known = packBrief(search(plain));
        // Counted by the thread that fills the slot; one that searched the same key meanwhile
        // found the same.
        if (slot.compare_exchange_strong(value, known, std::memory_order_relaxed)) {
            briefCount_.fetch_add(1, std::memory_order_relaxed);
        }
        value = known;
    }
    return unpackBrief(value);
}

PixelAnswer MapAnswers::search(std::uint64_t key) const {
    const ColourKey plainKey = static_cast<ColourKey>(withPlate_ ? key >> kPairShift : key);
    const ColourKey plateKey = static_cast<ColourKey>(key & ((1u << kPairShift) - 1));
    const bool dark = darkKey(plainKey) || (withPlate_ && darkKey(plateKey));
    if (dark && question_.comparison == Comparison::anyBrightness) {
        // Brought to no light at all, every row would look alike.
        PixelAnswer none;
        none.flags = kDarkPixel;
        return none;
    }
    const Vector3 plainColour = linearOfKey(plainKey);
    const std::vector<double> plain =
        linearRowDistances(plainColour, plain_, question_.limits, question_.comparison);
    if (!withPlate_) {
        PixelAnswer answer =
            question_.comparison == Comparison::dimmed
                ? dimmedAnswerOfDistances(plain, plain_, plainColour,
                                          question_.marginDeltaE)
                : answerOfDistances(plain, plain_.retardationNm, question_.marginDeltaE);
        answer.flags |= dark ? kDarkPixel : 0u;
        return answer;
    }
    // Each row with the sense of the plate that fits it better; the verdict on likeness looks at
    // the worse of the two colours, as lookup's does. The plate's colour tells a dimmed grey from
    // a thin one, so a pair's answer is the nearest.
    const Vector3 plateColour = linearOfKey(plateKey);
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
        const bool subtracts = subtracting[row] < adding[row];
        const double pair = combined[row];
        const double worse = std::max(plain[row], std::sqrt(pair * pair - plain[row] * plain[row]));
        answer.flags &= ~unsigned{kUnlikePixel};
        answer.flags |= (subtracts ? kSubtractingPixel : 0u) |
                        (worse > kLikeColourDistance ? kUnlikePixel : 0u);
    }
    answer.flags |= dark ? kDarkPixel : 0u;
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
    // Searched outside the lock, so that other colours of the shard are not held up.
    const PixelAnswer answer = search(key);
    const std::lock_guard<std::mutex> hold(shard.lock);
    shard.answers.emplace(key, answer);
    return answer;
}

PixelAnswer MapAnswers::answer(ColourKey plain) const { return cached(plain); }

PixelAnswer MapAnswers::answer(ColourKey plain, ColourKey withPlate) const {
    return cached((std::uint64_t{plain} << kPairShift) | withPlate);
}

std::size_t MapAnswers::distinctColours() const {
    std::size_t count = briefCount_.load(std::memory_order_relaxed);
    for (Shard& shard : shards_) {
        const std::lock_guard<std::mutex> hold(shard.lock);
        count += shard.answers.size();
    }
    return count;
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

PixelAnswer answerPixel(RecentAnswers& answers, const PixelKeys& keys, AnswerDetail detail) {
    PixelAnswer answer = answers.shared().pairs() ? answers.answer(keys.plain, keys.withPlate)
                         : detail == AnswerDetail::rowAndFlags ? answers.shared().brief(keys.plain)
                                                               : answers.answer(keys.plain);
    if (keys.clipped) {
        answer.flags |= kClippedPixel;
    }
    return answer;
}

}  // namespace mavo
