// The profile's two forms.
#include "formats/profile_file.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "formats/csv_number.h"
#include "formats/stream_text.h"
#include "text/hex_colour.h"

namespace mavo {

void writeProfileCsv(const std::vector<ProfileSample>& samples, std::FILE* file) {
    std::string text = "sample,x,y,measured,fitted_nm,fitted,delta_e_ab\n";
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const ProfileSample& s = samples[i];
        text += std::to_string(i) + "," + std::to_string(s.x) + "," + std::to_string(s.y) + "," +
                hexColour(s.measured) + ",";
        appendCsvNumber(text, s.fittedNm);
        text += hexColour(s.fitted) + ",";
        appendCsvNumber(text, s.distance);
        text.back() = '\n';
    }
    writeText(file, text, "the profile");
}

void writeProfilePlot(const std::vector<ProfileSample>& samples, PlotFormat format,
                      std::FILE* file) {
    constexpr int kWidth = 800;
    constexpr int kHeight = 420;
    constexpr double kLeft = 60, kRight = 780, kStrip = 24, kTop = 20;
    constexpr double kGraphTop = kTop + 2 * kStrip + 40, kGraphBottom = 380;
    double highestNm = 100.0;
    for (const ProfileSample& s : samples) {
        highestNm = std::max(highestNm, s.fittedNm);
    }
    const double step = (kRight - kLeft) / static_cast<double>(samples.size());
    writePlot(format, kWidth, kHeight, [&](cairo_t* cr) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double x = kLeft + step * static_cast<double>(i);
            const Rgb8* strips[] = {&samples[i].measured, &samples[i].fitted};
            for (int k = 0; k < 2; ++k) {
                cairo_set_source_rgb(cr, strips[k]->red / 255.0, strips[k]->green / 255.0,
                                     strips[k]->blue / 255.0);
                cairo_rectangle(cr, x, kTop + k * kStrip, step + 0.5, kStrip);
                cairo_fill(cr);
            }
        }
        plotText(cr, 4, kTop + 16, "seen");
        plotText(cr, 4, kTop + kStrip + 16, "fitted");
        cairo_set_source_rgb(cr, 0.2, 0.3, 0.6);
        cairo_set_line_width(cr, 1.5);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double x = kLeft + step * (static_cast<double>(i) + 0.5);
            const double y =
                kGraphBottom - (kGraphBottom - kGraphTop) * samples[i].fittedNm / highestNm;
            if (i == 0) {
                cairo_move_to(cr, x, y);
            } else {
                cairo_line_to(cr, x, y);
            }
        }
        cairo_stroke(cr);
        valueAxis(cr, kLeft, kRight, kGraphBottom, 0.0, static_cast<double>(samples.size()),
                  std::max(1.0, std::round(static_cast<double>(samples.size()) / 10.0)));
        plotText(cr, kLeft, kGraphTop - 8,
                 "fitted retardation, 0 to " + std::to_string(static_cast<int>(highestNm)) +
                     " nm, along the line (samples)");
    }, file);
}

}  // namespace mavo
