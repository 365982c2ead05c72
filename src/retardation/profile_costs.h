// What the profile's fit sums for each sample at each row of the chart, so that profile reads a
// sample as map reads its pixel.
//
// A sample's colour costs its distance from a row as map compares them (ΔE*ab, as it is or
// dimmed). A near-neutral grey that map reads by its brightness (firstOrderGreyRow, with the same
// rows, limits and ChartGreys as the map's question) cannot be weighed so: its nearest row by
// ΔE*ab is a dimmed white of a high order (ΔE 0.4) and its reading, a first-order grey that the
// eye's chart tints bluish, is ΔE 5-16 away, so a line of greys would fit the high order where
// map answers 15-215 nm. Such a grey is compared with the rows the rule reads it among (the first
// order, up to its white) by lightness alone, measured from its reading: the cost of row r is
// |L*(r) - L*(reading)|, 0 at the reading and growing with the lightness a thicker or thinner
// first-order grain would show. Every other row (the ones the rule displaces: the higher orders,
// and the first order's colours past its white) costs its ΔE*ab and kDisplacedRowCost more.
// So on a patch of one grey the fit takes map's row, along a rising grey ramp it follows map's
// rows, and where the line has already risen through the orders' colours, a run of greys at its
// far end (the pale whites of high orders) stays there as before: the colours outweigh it.
#pragma once

#include <vector>

#include "colorimetry/vector3.h"
#include "retardation/map_answers.h"
#include "retardation/retardation_lookup.h"

namespace mavo {

// What a row the grey rule displaces costs a grey read by its brightness beyond its ΔE*ab: the
// distance past which a row's colour is not one a person would take for the colour.
constexpr double kDisplacedRowCost = kLikeColourDistance;

struct SampleCosts {
    std::vector<double> perRow;  // infinite for rows outside the limits
    int greyRow = -1;  // the row map reads the sample at by its brightness; -1: read by its hue
};

class ProfileCosts {
public:
    // `rows` (kept by reference) as the map compares them: rowsAsShown of the same chart.
    ProfileCosts(const ComparedRows& rows, const MapQuestion& question);
    SampleCosts of(const Vector3& colourLinear) const;
    // The misfit of a sample at `row` whose cost there is `cost`, told as ΔE*ab: the cost without
    // kDisplacedRowCost (for a grey read by its brightness at a row the rule reaches, the
    // lightness between the two). `greyRow` is the sample's.
    double misfit(double cost, int greyRow, int row) const;

private:
    bool withinGreyReach(int row) const { return row <= white_; }

    const ComparedRows& rows_;
    MapQuestion question_;
    int white_;  // the first order's white: the rule reads greys among the rows up to it
};

}  // namespace mavo
