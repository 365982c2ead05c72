// The profile's two forms.
#include "formats/profile_file.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "formats/csv_number.h"
#include "formats/pixel_flag_names.h"
#include "formats/stream_text.h"
#include "retardation/interference_order.h"
#include "text/hex_colour.h"
#include "text/number_text.h"

namespace mavo {

// Turns the samples of a profile into either a CSV text or a drawn plot. The CSV is built whole in
// memory and handed to writeText in one piece. The plot first works out its scales from all the
// samples, the distance along the line and the highest fitted retardation, and then draws within
// the callback given to writePlot. There the strips, order boundaries, curve and axes share those
// two scales, so the colours stand above the part of the curve they belong to.
void writeProfileCsv(const std::vector<ProfileSample>& samples, std::FILE* file) {
    std::string text = "sample,x,y,measured,fitted_nm,fitted,delta_e_ab,flags\n";
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const ProfileSample& s = samples[i];
        text += std::to_string(i) + "," + std::to_string(s.x) + "," + std::to_string(s.y) + "," +
                hexColour(s.measured) + ",";
        // No comma is added here: the columns line up only because appendCsvNumber ends its number
        // with one.
        appendCsvNumber(text, s.fittedNm);
        text += hexColour(s.fitted) + ",";
        appendCsvNumber(text, s.distance);
        text += pixelFlagNames(s.flags) + "\n";
    }
    writeText(file, text, "the profile");
}

void writeProfilePlot(const std::vector<ProfileSample>& samples, PlotFormat format,
                      std::FILE* file) {
    constexpr int kWidth = 800;
    constexpr int kHeight = 460;
    constexpr double kLeft = 70, kRight = 780, kStrip = 24, kTop = 20;
    constexpr double kGraphTop = kTop + 2 * kStrip + 40, kGraphBottom = 400;
    // Each sample at its distance from the first, in pixels along the line.
    std::vector<double> distance;
    for (const ProfileSample& s : samples) {
        // Straight distance from the first sample, not a sum of steps; the samples must run along
        // one line for it to rise.
        distance.push_back(std::hypot(s.x - samples.front().x, s.y - samples.front().y));
    }
    // With no samples, or a last one on the first, the length becomes 1 so that xOf does not
    // divide by zero.
    const double length = distance.empty() || distance.back() <= 0.0 ? 1.0 : distance.back();
    const auto xOf = [&](double along) { return kLeft + (kRight - kLeft) * along / length; };
    // The retardation axis reaches the round value at or above the highest fitted.
    double highestNm = 100.0;
    for (const ProfileSample& s : samples) {
        // The start at 100 keeps the axis from shrinking to nothing when the fitted values are all
        // near zero.
        highestNm = std::max(highestNm, s.fittedNm);
    }
    const std::vector<double> ticks = roundTicks(0.0, highestNm, 6);
    const double tickNm = ticks.size() > 1 ? ticks[1] - ticks[0] : highestNm;
    // Rounds up to a whole tick: with ticks 500 apart, 1730 gives 2000. The 1e-9 keeps a value
    // already on a tick, such as 1500, from being lifted to the next by rounding error.
    const double topNm = std::ceil(highestNm / tickNm - 1e-9) * tickNm;
    writePlot(format, kWidth, kHeight, [&](cairo_t* cr) {
        // Strips reach halfway to the neighbouring samples.
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // Samples at 0, 10 and 20 get strips 0 to 5, 5 to 15 and 15 to 20, so the strips fill
            // the length without gaps.
            const double from = i == 0 ? 0.0 : (distance[i - 1] + distance[i]) / 2;
            const double to =
                i + 1 == samples.size() ? length : (distance[i] + distance[i + 1]) / 2;
            const Rgb8* strips[] = {&samples[i].measured, &samples[i].fitted};
            for (int k = 0; k < 2; ++k) {
                cairo_set_source_rgb(cr, strips[k]->red / 255.0, strips[k]->green / 255.0,
                                     strips[k]->blue / 255.0);
                // The extra half pixel laps under the next strip, which is drawn later, and hides
                // the seam between them.
                cairo_rectangle(cr, xOf(from), kTop + k * kStrip, xOf(to) - xOf(from) + 0.5,
                                kStrip);
                cairo_fill(cr);
            }
        }
        plotText(cr, 4, kTop + 16, "seen");
        plotText(cr, 4, kTop + kStrip + 16, "fitted");
        // The order boundaries as light dashes, each order named at the right above its start.
        const auto yOf = [&](double nm) {
            // Cairo's y grows downwards, so 0 nm lies at 400 and topNm at 108; half of topNm comes
            // out at 254.
            return kGraphBottom - (kGraphBottom - kGraphTop) * nm / topNm;
        };
        const double dash = 4.0;
        // An order that would start exactly at the top of the axis is left out; the first starts
        // on the axis itself and needs no dashes.
        for (int order = 1; (order - 1) * kOrderSpacingNm < topNm; ++order) {
            const double startNm = (order - 1) * kOrderSpacingNm;
            if (order > 1) {
                cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
                cairo_set_line_width(cr, 1.0);
                cairo_set_dash(cr, &dash, 1, 0.0);
                // A line one pixel wide is sharp only when centred on a pixel, hence the rounding
                // and the half.
                cairo_move_to(cr, kLeft, std::round(yOf(startNm)) + 0.5);
                cairo_line_to(cr, kRight, std::round(yOf(startNm)) + 0.5);
                cairo_stroke(cr);
                // The dash pattern stays set in the cairo context, so without this reset the curve
                // would be dashed too.
                cairo_set_dash(cr, nullptr, 0, 0.0);
            }
            const std::string name = ordinal(order) + " order";
            cairo_text_extents_t extents;
            cairo_text_extents(cr, name.c_str(), &extents);
            plotText(cr, kRight - extents.x_advance - 4, yOf(startNm) - 5, name);
        }
        cairo_set_source_rgb(cr, 0.2, 0.3, 0.6);
        cairo_set_line_width(cr, 1.5);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double y = yOf(samples[i].fittedNm);
            if (i == 0) {
                cairo_move_to(cr, xOf(distance[i]), y);
            } else {
                cairo_line_to(cr, xOf(distance[i]), y);
            }
        }
        cairo_stroke(cr);
        valueAxis(cr, kLeft, kRight, kGraphBottom, 0.0, length, 11,
                  "distance along the line (pixels)");
        verticalAxis(cr, kLeft, kGraphBottom, kGraphTop, 0.0, topNm, 7, 0.0,
                     "fitted retardation (nm)");
    }, file);
}

}  // namespace mavo
