// Writing and reading the truth CSV.
#include "truth_file.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace mavo {

namespace {

// Turns a grain field's cells into truth rows and carries such rows to and from CSV. The header,
// the print format and the parse share one column order, so a change to one needs the others
// changed too. Printing rounds to two decimals, four for the dimming, so values read back are the
// rounded ones.
constexpr double kPi = 3.14159265358979323846;
constexpr const char* kHeader = "id,mineral,retardation_nm,azimuth_deg,sin2_2tau,interior_pixels";

}  // namespace

std::vector<TruthGrain> truthOf(const GrainField& field, double stageDeg,
                                const std::vector<long>& interior) {
    std::vector<TruthGrain> grains;
    for (std::size_t i = 0; i < field.cells().size(); ++i) {
        const Cell& cell = field.cells()[i];
        if (cell.grainId == 0) {
            continue;
        }
        TruthGrain grain;
        grain.id = cell.grainId;
        grain.mineral = kMinerals[cell.mineral].name;
        grain.retardationNm = cell.retardationNm;
        // The inner fmod keeps the sign of the difference, so 180 is added and the remainder taken
        // again: 10° at stage 30° gives -20, then 160.
        grain.azimuthDeg = std::fmod(std::fmod(cell.azimuthDeg - stageDeg, 180.0) + 180.0, 180.0);
        const double s = std::sin(2.0 * grain.azimuthDeg * kPi / 180.0);
        grain.sin2TwoTau = s * s;
        // `interior` is indexed by cell, not by row: empty cells are skipped above but still hold
        // their place in it.
        grain.interiorPixels = interior[i];
        grains.push_back(grain);
    }
    return grains;
}

void writeTruth(const std::string& path, const std::vector<TruthGrain>& grains) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        throw std::runtime_error("cannot write '" + path + "'");
    }
    std::fprintf(file, "%s\n", kHeader);
    for (const TruthGrain& g : grains) {
        std::fprintf(file, "%d,%s,%.2f,%.2f,%.4f,%ld\n", g.id, g.mineral.c_str(), g.retardationNm,
                     g.azimuthDeg, g.sin2TwoTau, g.interiorPixels);
    }
    if (std::fclose(file) != 0) {
        throw std::runtime_error("cannot write '" + path + "'");
    }
}

std::vector<TruthGrain> readTruth(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line) || line != kHeader) {
        throw std::runtime_error("'" + path + "' is no truth file (header " + kHeader + ")");
    }
    std::vector<TruthGrain> grains;
    for (int number = 2; std::getline(in, line); ++number) {
        std::stringstream stream(line);
        TruthGrain g;
        char comma = 0;
        std::string rest;
        // The mineral is read up to its comma, so a name may hold spaces. A blank line fails at
        // the id and is refused.
        if (!(stream >> g.id >> comma) || !std::getline(stream, g.mineral, ',') ||
            !(stream >> g.retardationNm >> comma >> g.azimuthDeg >> comma >> g.sin2TwoTau >> comma >>
              g.interiorPixels)) {
            throw std::runtime_error("'" + path + "', line " + std::to_string(number) +
                                     ": not a grain's line");
        }
        grains.push_back(g);
    }
    return grains;
}

}  // namespace mavo
