// The calibration's text: written with every digit a double needs, read back line by line.
#include "formats/calibration_file.h"

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "imaging/input_file.h"
#include "text/number_text.h"

namespace mavo {

namespace {

// Turns a camera calibration into commented text and back, one key with its values per line. The
// reader takes the name and version line first, then dispatches on each key, filling one
// calibration as it goes. Other keys may come in any order, but the channels lines must follow one
// another by wavelength. A counter of channels lines and a version flag carry the state between
// lines, and completeness is tested after the last line.
constexpr const char* kMagic = "mavo-camera-calibration";
// Ample room: 81 channels lines of about 60 bytes come to some 5 KB.
constexpr std::size_t kLargestCalibrationBytes = 64 * 1024;

// Seventeen significant digits are enough for any finite double to read back unchanged.
void writeNumbers(std::FILE* out, const char* key, const std::vector<double>& numbers) {
    std::fputs(key, out);
    for (double number : numbers) {
        std::fprintf(out, " %.17g", number);
    }
    std::fputc('\n', out);
}

}  // namespace

void writeCalibration(std::FILE* out, const CameraCalibration& calibration) {
    std::fputs("# mavo camera calibration: how one camera records the colours of mavo-chart's\n"
               "# chart, so that map reads its photographs through it (--calibration).\n"
               "# A photograph's level L (0 to 1 of full scale) is linear light by the tone curve:\n"
               "# the sRGB level at L by straight lines between the values of \"tone\" (at L = 0,\n"
               "# 1/16, ..., 1), then decoded by the sRGB curve. A light that passes T of the\n"
               "# illuminant's power P at each wavelength gives the camera's linear red, green and\n"
               "# blue as the sums of T * P * the \"channels\" lines' red, green and blue, over\n"
               "# 380 to 780 nm in steps of 5 nm: what the camera's sensitivities, white balance\n"
               "# and colour matrix together make of the light. The last lines tell how the\n"
               "# calibration was found and the colour difference dE*ab left between the\n"
               "# photograph and the colours the calibration gives it.\n",
               out);
    // Must be the first line that is no comment, because the reader refuses a file that begins
    // with anything else.
    std::fprintf(out, "%s %d\n", kMagic, kCalibrationFormatVersion);
    std::fprintf(out, "illuminant %s\n", calibration.illuminant.c_str());
    // Written in rising wavelength, the order the reader insists on.
    for (int j = 0; j < kWavelengthSamples; ++j) {
        std::fprintf(out, "channels %d %.9g %.9g %.9g\n", static_cast<int>(wavelengthNm(j)),
                     calibration.channels[j].xbar, calibration.channels[j].ybar,
                     calibration.channels[j].zbar);
    }
    writeNumbers(out, "tone", calibration.toneKnots);
    std::fprintf(out, "fitted-from %s\n", calibration.source.c_str());
    // The reader does not require this key, so leaving it out for another source still gives a
    // readable file.
    if (calibration.source == "wedge") {
        std::fprintf(out, "wedge-top-nm %.1f\n", calibration.wedgeTopNm);
    }
    std::fprintf(out, "samples %d\n", calibration.samples);
    std::fprintf(out, "mean-delta-e-ab %.2f\n", calibration.meanDeltaE);
    std::fprintf(out, "largest-delta-e-ab %.2f\n", calibration.largestDeltaE);
}

CameraCalibration readCalibrationFile(const std::string& path) {
    const std::string named = "the calibration '" + path + "'";
    const std::string text = readSmallFile(path, named, kLargestCalibrationBytes);
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    bool versioned = false;
    int channelRows = 0;
    CameraCalibration calibration;
    // Captures by reference, so the message carries the line number current when it is called. It
    // returns the exception and leaves the throw to the caller.
    auto fault = [&](const std::string& words) {
        return std::runtime_error(named + ", line " + std::to_string(lineNumber) + ": " + words);
    };
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number matches what an editor shows.
        ++lineNumber;
        // getline removes the line feed but leaves the carriage return of a CR LF file. It goes
        // before the test for an empty line, or a blank line would be taken for a key.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        std::string key;
        words >> key;
        std::vector<std::string> values;
        for (std::string word; words >> word;) {
            values.push_back(word);
        }
        std::vector<double> numbers;
        for (const std::string& value : values) {
            double number = 0.0;
            // A word that is no number becomes NaN instead of an error, since illuminant and
            // fitted-from hold names. Keys that need numbers reject it through allNumbers.
            numbers.push_back(readNumber(value, number) ? number : std::nan(""));
        }
        // Call this before indexing numbers: it makes sure that exactly `count` finite values are
        // there, so "tone" with one value missing or one word misspelt throws.
        auto allNumbers = [&](std::size_t count) {
            if (numbers.size() != count) {
                throw fault(key + " needs " + std::to_string(count) + " numbers");
            }
            for (double number : numbers) {
                if (!std::isfinite(number)) {
                    throw fault(key + " needs " + std::to_string(count) + " numbers");
                }
            }
        };
        // Until the version line has been accepted no other key is looked at, so an unrelated text
        // file is reported as no calibration rather than as an unknown key.
        if (!versioned) {
            if (key != kMagic) {
                throw std::runtime_error(named + " is not a camera calibration (mavo-chart "
                                                 "calibrate writes one)");
            }
            int version = 0;
            // The count is tested first, so values[0] exists when it is read.
            if (values.size() != 1 || !readWholeNumber(values[0], version) ||
                version != kCalibrationFormatVersion) {
                throw fault("a calibration of version " + (values.empty() ? "?" : values[0]) +
                            ": this mavo-chart reads version " +
                            std::to_string(kCalibrationFormatVersion));
            }
            versioned = true;
        } else if (key == "illuminant") {
            if (values.size() != 1) {
                throw fault("illuminant needs one name");
            }
            calibration.illuminant = values[0];
        } else if (key == "channels") {
            allNumbers(4);
            // The full count is tested first, so an extra line neither asks for a wavelength past
            // the last nor writes past the array. After 380 and 385 the next line must say 390; a
            // repeated, skipped or misplaced wavelength throws.
            if (channelRows == kWavelengthSamples || numbers[0] != wavelengthNm(channelRows)) {
                throw fault("channels at " + numberText(numbers[0]) + " nm: they run from " +
                            std::to_string(kFirstWavelengthNm) + " to 780 nm in steps of " +
                            std::to_string(kWavelengthStepNm) + ", one line each");
            }
            calibration.channels[channelRows++] = {numbers[1], numbers[2], numbers[3]};
        } else if (key == "tone") {
            allNumbers(kToneKnots);
            // Neighbours are compared, and equal ones pass: 0.2, 0.2, 0.3 is accepted, 0.3, 0.2 is
            // not.
            for (std::size_t k = 1; k < numbers.size(); ++k) {
                if (numbers[k] < numbers[k - 1]) {
                    throw fault("the tone curve falls; it must rise");
                }
            }
            calibration.toneKnots = numbers;
        } else if (key == "fitted-from") {
            calibration.source = values.empty() ? "" : values[0];
        } else if (key == "wedge-top-nm") {
            allNumbers(1);
            calibration.wedgeTopNm = numbers[0];
        } else if (key == "mean-delta-e-ab") {
            allNumbers(1);
            calibration.meanDeltaE = numbers[0];
        } else if (key == "largest-delta-e-ab") {
            allNumbers(1);
            calibration.largestDeltaE = numbers[0];
        } else if (key == "samples") {
            allNumbers(1);
            calibration.samples = static_cast<int>(numbers[0]);
        } else {
            throw fault("unknown key '" + key + "'");
        }
    }
    // Reached without a version when the file is empty or holds nothing but comments, as the loop
    // then never tests a key.
    if (!versioned) {
        throw std::runtime_error(named + " is not a camera calibration (mavo-chart calibrate "
                                         "writes one)");
    }
    // Without these three the calibration cannot be used. The facts about the fit may be absent
    // and then keep the values the structure started with.
    if (calibration.illuminant.empty() || channelRows != kWavelengthSamples || calibration.toneKnots.empty()) {
        throw std::runtime_error(named + " lacks its illuminant, its channels at every "
                                         "wavelength or its tone curve");
    }
    return calibration;
}

}  // namespace mavo
