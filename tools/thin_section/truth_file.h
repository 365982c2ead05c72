// The truth of a simulated section as CSV, one line per grain:
// id,mineral,retardation_nm,azimuth_deg,sin2_2tau,interior_pixels — the azimuth of its slow
// direction from the polariser and its dimming sin²2τ as the first photograph shows it.
#pragma once

#include <string>
#include <vector>

#include "grain_field.h"

namespace mavo {

struct TruthGrain {
    int id = 0;
    std::string mineral;
    double retardationNm = 0.0;
    double azimuthDeg = 0.0;   // 0..180
    double sin2TwoTau = 0.0;
    long interiorPixels = 0;
};

// The grains as the photograph at `stageDeg` shows them; `interior` per cell.
std::vector<TruthGrain> truthOf(const GrainField& field, double stageDeg,
                                const std::vector<long>& interior);

// Throw std::runtime_error naming the file.
void writeTruth(const std::string& path, const std::vector<TruthGrain>& grains);
std::vector<TruthGrain> readTruth(const std::string& path);

}  // namespace mavo
