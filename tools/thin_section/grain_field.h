// The simulated thin section's layout: Voronoi grains from a seed, each a mineral with a random
// optic axis (so a retardation between 0 and the mineral's largest) and a random slow direction,
// some cells optionally left empty (mounting medium). Where each pixel lies: its cell and how far
// the nearest grain boundary is.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mavo {

struct Mineral {
    const char* name;
    double maxBirefringence;  // nγ − nα, a representative value for the common compositions
};

// Quartz, plagioclase, olivine, augite, muscovite.
constexpr int kMineralCount = 5;
extern const std::array<Mineral, kMineralCount> kMinerals;

struct SectionSettings {
    int width = 640;
    int height = 480;
    std::uint64_t seed = 1;
    int cells = 80;               // Voronoi cells, grains and empty ones
    double thicknessUm = 30.0;
    double emptyShare = 0.0;      // the chance that a cell is mounting medium, not a grain
    int onlyMineral = -1;         // every grain of this mineral (index into kMinerals); -1: mixed
};

struct Cell {
    double x, y;             // its seed point, in pixels
    int grainId;             // 1, 2, ... for grains; 0 for an empty cell
    int mineral;             // index into kMinerals; -1 for an empty cell
    double retardationNm;    // 1000 · thickness · Δn_max · sin²(angle of the optic axis to the light)
    double azimuthDeg;       // the slow direction from the polariser at stage angle 0, 0..180
};

// Where a point lies: its cell and its distance to the cell's nearest boundary, in pixels (exact
// up to kBoundaryReachPx, at least that beyond).
struct Place {
    int cell;
    double boundaryPx;
};
constexpr double kBoundaryReachPx = 8.0;

class GrainField {
public:
    explicit GrainField(const SectionSettings& settings);
    const SectionSettings& settings() const { return settings_; }
    const std::vector<Cell>& cells() const { return cells_; }
    int grainCount() const { return grainCount_; }
    // The place of the point (x, y); a pixel's centre is (column + 0.5, row + 0.5).
    Place at(double x, double y) const;

private:
    SectionSettings settings_;
    std::vector<Cell> cells_;
    int grainCount_ = 0;
    // The cells' seeds sorted into a grid of buckets of side bucketPx_: bucket b holds
    // bucketCells_[bucketStart_[b] .. bucketStart_[b + 1]).
    double bucketPx_ = 1.0;
    int bucketColumns_ = 1;
    int bucketRows_ = 1;
    std::vector<int> bucketStart_;
    std::vector<int> bucketCells_;
    // The cells that can hold a point of bucket b or bring its boundary within reach:
    // candidates_[candidateStart_[b] .. candidateStart_[b + 1]).
    std::vector<int> candidateStart_;
    std::vector<int> candidates_;

    int nearestByRings(double x, double y) const;
    void gatherCandidates();

    template <class Visit>
    void visitRing(int column, int row, int ring, Visit visit) const;
};

// Deterministic random numbers from a seed (SplitMix64), the same on every platform and library.
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    double uniform();  // [0, 1)

private:
    std::uint64_t state_;
};

// A hash of the words, for random numbers that depend on a pixel's place and not on the order in
// which pixels are made.
std::uint64_t mixedHash(std::uint64_t a, std::uint64_t b, std::uint64_t c);

}  // namespace mavo
