// The histogram's two forms.
#include "formats/histogram_file.h"

#include <algorithm>
#include <string>

#include "formats/csv_number.h"
#include "formats/stream_text.h"

namespace mavo {

void writeHistogramCsv(const std::vector<HistogramBin>& bins, std::FILE* file) {
    std::string text = "from_nm,to_nm,pixels\n";
    for (const HistogramBin& bin : bins) {
        appendCsvNumber(text, bin.fromNm);
        appendCsvNumber(text, bin.toNm);
        text += std::to_string(bin.pixels) + "\n";
    }
    writeText(file, text, "the histogram");
}

void writeHistogramPlot(const std::vector<HistogramBin>& bins, PlotFormat format,
                        std::FILE* file) {
    constexpr int kWidth = 800;
    constexpr int kHeight = 360;
    constexpr double kLeft = 60, kRight = 780, kTop = 30, kBottom = 310;
    std::uint64_t fullest = 1;
    for (const HistogramBin& bin : bins) {
        fullest = std::max(fullest, bin.pixels);
    }
    const double highestNm = bins.empty() ? 1.0 : bins.back().toNm;
    writePlot(format, kWidth, kHeight, [&](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.2, 0.3, 0.6);
        for (const HistogramBin& bin : bins) {
            const double x0 = kLeft + (kRight - kLeft) * bin.fromNm / highestNm;
            const double x1 = kLeft + (kRight - kLeft) * bin.toNm / highestNm;
            const double h = (kBottom - kTop) * static_cast<double>(bin.pixels) / fullest;
            cairo_rectangle(cr, x0, kBottom - h, x1 - x0, h);
        }
        cairo_fill(cr);
        valueAxis(cr, kLeft, kRight, kBottom, 0.0, highestNm, 250.0);
        plotText(cr, kLeft, kTop - 10,
                 "answered pixels per " + std::to_string(static_cast<int>(kHistogramBinNm)) +
                     " nm of retardation (fullest bin " + std::to_string(fullest) + ")");
        plotText(cr, kRight - 90, kHeight - 8, "retardation (nm)");
    }, file);
}

}  // namespace mavo
