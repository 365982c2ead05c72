// Voronoi grains and the search for a point's cell through a grid of buckets.
#include "grain_field.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace mavo {

// Maximum birefringence, mid-range values of the usual compositions (W. D. Nesse, Introduction to
// Optical Mineralogy): plagioclase of andesine-labradorite, forsteritic olivine.
const std::array<Mineral, kMineralCount> kMinerals = {{
    {"quartz", 0.009},
    {"plagioclase", 0.010},
    {"olivine", 0.036},
    {"augite", 0.024},
    {"muscovite", 0.040},
}};

std::uint64_t SeededRandom::next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double SeededRandom::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

std::uint64_t mixedHash(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    SeededRandom random(a * 0xD6E8FEB86659FD93ULL ^ b * 0x9E3779B97F4A7C15ULL ^
                        c * 0xC2B2AE3D27D4EB4FULL);
    return random.next();
}

GrainField::GrainField(const SectionSettings& settings) : settings_(settings) {
    if (settings.width < 1 || settings.height < 1 || settings.cells < 1) {
        throw std::invalid_argument("a section needs a size and at least one cell");
    }
    SeededRandom random(settings.seed);
    for (int i = 0; i < settings.cells; ++i) {
        Cell cell{};
        cell.x = random.uniform() * settings.width;
        cell.y = random.uniform() * settings.height;
        const bool empty = random.uniform() < settings.emptyShare;
        const int drawn = std::min(kMineralCount - 1,
                                   static_cast<int>(random.uniform() * kMineralCount));
        const int mineral = settings.onlyMineral >= 0 ? settings.onlyMineral : drawn;
        // An optic axis uniform over the hemisphere: its cosine to the light is uniform on 0..1,
        // and a uniaxial grain's birefringence across the light is Δn_max · sin² of the angle.
        const double cosine = random.uniform();
        const double azimuth = random.uniform() * 180.0;
        if (empty) {
            cell.grainId = 0;
            cell.mineral = -1;
            cell.retardationNm = 0.0;
            cell.azimuthDeg = 0.0;
        } else {
            cell.grainId = ++grainCount_;
            cell.mineral = mineral;
            cell.retardationNm = 1000.0 * settings.thicknessUm *
                                 kMinerals[mineral].maxBirefringence * (1.0 - cosine * cosine);
            cell.azimuthDeg = azimuth;
        }
        cells_.push_back(cell);
    }
    // About four buckets per seed.
    bucketPx_ = 0.5 * std::sqrt(static_cast<double>(settings.width) * settings.height / settings.cells);
    bucketColumns_ = std::max(1, static_cast<int>(std::ceil(settings.width / bucketPx_)));
    bucketRows_ = std::max(1, static_cast<int>(std::ceil(settings.height / bucketPx_)));
    std::vector<int> bucketOf(cells_.size());
    std::vector<int> count(static_cast<std::size_t>(bucketColumns_) * bucketRows_ + 1, 0);
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const int column = std::min(bucketColumns_ - 1, static_cast<int>(cells_[i].x / bucketPx_));
        const int row = std::min(bucketRows_ - 1, static_cast<int>(cells_[i].y / bucketPx_));
        bucketOf[i] = row * bucketColumns_ + column;
        ++count[bucketOf[i] + 1];
    }
    for (std::size_t b = 1; b < count.size(); ++b) {
        count[b] += count[b - 1];
    }
    bucketStart_ = count;
    bucketCells_.resize(cells_.size());
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        bucketCells_[count[bucketOf[i]]++] = static_cast<int>(i);
    }
    gatherCandidates();
}

template <class Visit>
void GrainField::visitRing(int column, int row, int ring, Visit visit) const {
    for (int r = row - ring; r <= row + ring; ++r) {
        if (r < 0 || r >= bucketRows_) {
            continue;
        }
        const bool edgeRow = r == row - ring || r == row + ring;
        for (int c = column - ring; c <= column + ring; c += (edgeRow || ring == 0) ? 1 : 2 * ring) {
            if (c < 0 || c >= bucketColumns_) {
                continue;
            }
            const int b = r * bucketColumns_ + c;
            for (int k = bucketStart_[b]; k < bucketStart_[b + 1]; ++k) {
                visit(bucketCells_[k]);
            }
        }
    }
}

int GrainField::nearestByRings(double x, double y) const {
    const int column = std::clamp(static_cast<int>(x / bucketPx_), 0, bucketColumns_ - 1);
    const int row = std::clamp(static_cast<int>(y / bucketPx_), 0, bucketRows_ - 1);
    int nearest = -1;
    double best = std::numeric_limits<double>::infinity();
    // Every bucket beyond ring r lies at least r buckets away.
    for (int ring = 0; ring <= std::max(bucketColumns_, bucketRows_); ++ring) {
        visitRing(column, row, ring, [&](int i) {
            const double d = std::hypot(cells_[i].x - x, cells_[i].y - y);
            if (d < best) {
                best = d;
                nearest = i;
            }
        });
        if (nearest >= 0 && best <= ring * bucketPx_) {
            break;
        }
    }
    return nearest;
}

void GrainField::gatherCandidates() {
    // A point p of a bucket with centre c and half-diagonal h has its nearest seed a within
    // |c a0| + h (a0 nearest to c); and the bisector with a seed s is at least (|ps| − |pa|) / 2
    // away. So every seed that can be p's nearest or bring a boundary within reach lies within
    // |c a0| + 2h + 2·reach of c.
    const double half = bucketPx_ * std::sqrt(0.5);
    candidateStart_.assign(1, 0);
    for (int row = 0; row < bucketRows_; ++row) {
        for (int column = 0; column < bucketColumns_; ++column) {
            const double cx = (column + 0.5) * bucketPx_;
            const double cy = (row + 0.5) * bucketPx_;
            const int a0 = nearestByRings(cx, cy);
            const double radius =
                std::hypot(cells_[a0].x - cx, cells_[a0].y - cy) + 2.0 * half + 2.0 * kBoundaryReachPx;
            for (int ring = 0; (ring - 1) * bucketPx_ <= radius; ++ring) {
                visitRing(column, row, ring, [&](int i) {
                    if (std::hypot(cells_[i].x - cx, cells_[i].y - cy) <= radius) {
                        candidates_.push_back(i);
                    }
                });
                if (ring > std::max(bucketColumns_, bucketRows_)) {
                    break;
                }
            }
            // In the order of the cells, so that a tie goes to the first cell wherever it is.
            std::sort(candidates_.begin() + candidateStart_.back(), candidates_.end());
            candidateStart_.push_back(static_cast<int>(candidates_.size()));
        }
    }
}

Place GrainField::at(double x, double y) const {
    const int column = std::clamp(static_cast<int>(x / bucketPx_), 0, bucketColumns_ - 1);
    const int row = std::clamp(static_cast<int>(y / bucketPx_), 0, bucketRows_ - 1);
    const int b = row * bucketColumns_ + column;
    const int* first = candidates_.data() + candidateStart_[b];
    const int* last = candidates_.data() + candidateStart_[b + 1];
    int nearest = *first;
    double best = std::numeric_limits<double>::infinity();
    for (const int* i = first; i != last; ++i) {
        const double dx = cells_[*i].x - x;
        const double dy = cells_[*i].y - y;
        const double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            nearest = *i;
        }
    }
    // Only a seed within |pa| + 2·reach can bring the bisector within reach.
    const double within = std::sqrt(best) + 2.0 * kBoundaryReachPx;
    const double ax = cells_[nearest].x;
    const double ay = cells_[nearest].y;
    double boundary = kBoundaryReachPx;
    for (const int* i = first; i != last; ++i) {
        const double dx = cells_[*i].x - x;
        const double dy = cells_[*i].y - y;
        const double d = dx * dx + dy * dy;
        if (*i == nearest || d >= within * within) {
            continue;
        }
        const double separation = std::hypot(cells_[*i].x - ax, cells_[*i].y - ay);
        if (separation > 0.0) {  // two seeds on one point make one cell
            boundary = std::min(boundary, (d - best) / (2.0 * separation));
        }
    }
    return {nearest, boundary};
}

}  // namespace mavo
