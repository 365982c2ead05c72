// A table of numbers by wavelength from a CSV file, as a camera's sensitivities and a lamp's power
// come: a header line `wavelength_nm,COLUMN,...`, then a row per wavelength, each a wavelength in
// nm and a number per column. A byte order mark and CR LF line ends, as spreadsheets save, are
// taken; empty lines are skipped; the file is read whole through readSmallFile (at most
// `largestBytes`, a FIFO or device giving it within a second).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "colorimetry/spectral_tables.h"

namespace mavo {

struct WavelengthRow {
    int line;  // in the file, for messages
    double nm;
    std::vector<double> values;  // one per column
};

class WavelengthTable {
public:
    // `what` names the file in messages ("camera file"); `rowWords` says what a row needs ("needs
    // a wavelength and a power"). Throws std::runtime_error with one line: a file that cannot be
    // read, a wrong header, a row that is not all numbers, fewer than two rows.
    WavelengthTable(const std::string& path, const std::string& what,
                    const std::vector<std::string>& columns, const std::string& rowWords,
                    std::size_t largestBytes);

    const std::vector<WavelengthRow>& rows() const { return rows_; }
    // "WHAT 'PATH', line N: WORDS", and "WHAT 'PATH' WORDS" of the file as a whole.
    std::runtime_error fault(int line, const std::string& words) const;
    std::runtime_error fault(const std::string& words) const;
    // Column `column` on the engine's wavelength samples: straight lines between the rows, 0
    // outside them. The rows' wavelengths must rise.
    SpectralTable sampled(std::size_t column) const;

private:
    std::string named_;
    std::vector<WavelengthRow> rows_;
};

}  // namespace mavo
