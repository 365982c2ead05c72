// The histogram's two forms.
#include "formats/histogram_file.h"

#include <algorithm>
#include <string>

#include "formats/csv_number.h"
#include "formats/stream_text.h"

namespace mavo {

// Writes histogram bins as CSV lines, gathered in one string and handed over in a single call, or
// as a bar plot drawn in a callback given to writePlot. Both forms take the bins in the order
// given and the word for what is counted from HistogramWords. The plot first works out its ranges
// from the bins, then places bars and axes by them.
void writeHistogramCsv(const std::vector<HistogramBin>& bins, std::FILE* file,
                       const HistogramWords& words) {
    std::string text = "from_nm,to_nm," + words.counted + "\n";
    for (const HistogramBin& bin : bins) {
        appendCsvNumber(text, bin.fromNm);
        appendCsvNumber(text, bin.toNm);
        text += std::to_string(bin.pixels) + "\n";
    }
    writeText(file, text, "the histogram");
}

void writeHistogramPlot(const std::vector<HistogramBin>& bins, PlotFormat format,
                        std::FILE* file, const HistogramWords& words) {
    constexpr int kWidth = 800;
    constexpr int kHeight = 380;
    constexpr double kLeft = 80, kRight = 780, kTop = 50, kBottom = 320;
    // Starts at 1 so that no bins, or only empty ones, still leave a count axis above 0 to divide
    // by.
    std::uint64_t fullest = 1;
    for (const HistogramBin& bin : bins) {
        fullest = std::max(fullest, bin.pixels);
    }
    // The count axis reaches a tenth above the fullest bin, so that its bar stands clear of the
    // axis' end instead of touching it.
    const double axisTop = 1.1 * static_cast<double>(fullest);
    // The first and last bins alone set the range, so the bins must come in rising order.
    const double lowestNm = bins.empty() ? 0.0 : bins.front().fromNm;
    const double highestNm = bins.empty() ? 1.0 : bins.back().toNm;
    const double spanNm = highestNm > lowestNm ? highestNm - lowestNm : 1.0;
    writePlot(format, kWidth, kHeight, [&](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.2, 0.3, 0.6);
        for (const HistogramBin& bin : bins) {
            // With bins from 0 to 100 nm, the bin from 10 to 20 nm runs from x = 150 to x = 220.
            const double x0 = kLeft + (kRight - kLeft) * (bin.fromNm - lowestNm) / spanNm;
            const double x1 = kLeft + (kRight - kLeft) * (bin.toNm - lowestNm) / spanNm;
            const double h = (kBottom - kTop) * static_cast<double>(bin.pixels) / axisTop;
            cairo_rectangle(cr, x0, kBottom - h, x1 - x0, h);
        }
        cairo_fill(cr);
        valueAxis(cr, kLeft, kRight, kBottom, lowestNm, highestNm, 11, "retardation (nm)");
        verticalAxis(cr, kLeft, kBottom, kTop, 0.0, axisTop, 7, 1.0, words.counted);
        plotText(cr, kLeft, 18,
                 !words.title.empty()
                     ? words.title
                     : "answered pixels per " +
                           std::to_string(static_cast<int>(kHistogramBinNm)) +
                           " nm of retardation");
    }, file);
}

}  // namespace mavo
