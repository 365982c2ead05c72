// Reading a table by wavelength, and taking a column of it onto the engine's samples.
#include "formats/wavelength_table.h"

#include <sstream>

#include "imaging/input_file.h"
#include "text/number_text.h"

namespace mavo {
namespace {

// Reads a small CSV into rows of numbers and interpolates its columns onto the engine's
// wavelengths. The constructor does all the checking of the text: it strips the byte order mark,
// compares the header with the expected columns and turns each line into a row, or throws through
// fault. Later calls work on the stored rows alone.
constexpr const char* kByteOrderMark = "\xef\xbb\xbf";

// An empty field between commas is kept, so the count shows it; an empty line gives no fields at
// all.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> result;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, ',')) {
        result.push_back(field);
    }
    return result;
}

}  // namespace

WavelengthTable::WavelengthTable(const std::string& path, const std::string& what,
                                 const std::vector<std::string>& columns,
                                 const std::string& rowWords, std::size_t largestBytes)
    : named_(what + " '" + path + "'") {
    std::string text = readSmallFile(path, "the " + named_, largestBytes);
    if (text.compare(0, 3, kByteOrderMark) == 0) {
        text.erase(0, 3);
    }
    std::istringstream in(text);
    std::string line;
    const auto nextLine = [&] {
        if (!std::getline(in, line)) {
            return false;
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return true;
    };
    std::vector<std::string> header = {"wavelength_nm"};
    header.insert(header.end(), columns.begin(), columns.end());
    if (!nextLine() || fields(line) != header) {
        std::string joined;
        for (const std::string& name : header) {
            joined += (joined.empty() ? "" : ",") + name;
        }
        throw fault(1, "the header must be " + joined);
    }
    // The number rises for empty lines too, so messages give the line as an editor shows it.
    for (int number = 2; nextLine(); ++number) {
        if (line.empty()) {
            continue;
        }
        const std::vector<std::string> values = fields(line);
        WavelengthRow row{number, 0.0, std::vector<double>(columns.size())};
        // The count is tested first, which makes the indexing here and in the loop valid.
        bool numbers = values.size() == header.size() && readNumber(values[0], row.nm);
        for (std::size_t c = 0; numbers && c < columns.size(); ++c) {
            numbers = readNumber(values[c + 1], row.values[c]);
        }
        if (!numbers) {
            throw fault(number, rowWords);
        }
        rows_.push_back(std::move(row));
    }
    if (rows_.size() < 2) {
        throw fault("has fewer than two rows");
    }
}

std::runtime_error WavelengthTable::fault(int line, const std::string& words) const {
    return std::runtime_error(named_ + ", line " + std::to_string(line) + ": " + words);
}

std::runtime_error WavelengthTable::fault(const std::string& words) const {
    return std::runtime_error(named_ + " " + words);
}

// A sample takes the first pair of rows that encloses it, both ends included. Between 400 nm at
// 0.2 and 410 nm at 0.6, 405 nm has t = 0.5 and gets 0.4. Samples outside the rows keep the 0 from
// the table's initialisation.
SpectralTable WavelengthTable::sampled(std::size_t column) const {
    SpectralTable table{};
    for (int j = 0; j < kWavelengthSamples; ++j) {
        const double nm = wavelengthNm(j);
        for (std::size_t k = 0; k + 1 < rows_.size(); ++k) {
            if (nm >= rows_[k].nm && nm <= rows_[k + 1].nm) {
                const double t = (nm - rows_[k].nm) / (rows_[k + 1].nm - rows_[k].nm);
                table[j] = (1.0 - t) * rows_[k].values[column] + t * rows_[k + 1].values[column];
                break;
            }
        }
    }
    return table;
}

}  // namespace mavo
