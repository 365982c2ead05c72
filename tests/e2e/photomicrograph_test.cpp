// mavo-chart map on photomicrographs as a camera takes them: a simulated thin section (grains of
// quartz, plagioclase, olivine, augite and muscovite at 30 µm, random optic axes and azimuths,
// lamp CIE A) photographed through a real camera's measured sensitivities, with noise, vignette
// and JPEG, each grain's median weighed against its known retardation by the section's own score.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/chart_run.h"
#include "support/child_process.h"
#include "support/text_files.h"

namespace mavo::testing {
namespace {

const std::string kCamera = MAVO_SOURCE_DIR "/data/cameras/nikon_d5100.csv";

ProgramRun runWith(const char* binary, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {binary};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProgram(argv);
}

// The section of 1000 x 750 pixels and 160 cells, as a JPEG of the camera's balanced channels (its
// raw style: no colour matrix, as --camera reads them) with its open field and the photograph with
// the λ-plate, or (`raw`) as 16-bit linear TIFFs of its unbalanced channels.
struct Section {
    TempDir dir;
    std::string photo, open, plate, truth, labels;

    explicit Section(bool raw) {
        const std::string extension = raw ? ".tif" : ".jpg";
        photo = dir.path() + "/section" + extension;
        open = dir.path() + "/open" + extension;
        plate = dir.path() + "/plate" + extension;
        truth = dir.path() + "/truth.csv";
        labels = dir.path() + "/labels.png";
        std::vector<std::string> arguments = {
            "--size", "1000x750", "--grains", "160", "--seed", "3", "--vignette", "0.15",
            "--camera", kCamera, "--photo", photo, "--open", open, "--truth", truth,
            "--labels", labels};
        if (raw) {
            arguments.insert(arguments.end(), {"--noise", "40", "--no-white-balance"});
        } else {
            arguments.insert(arguments.end(),
                             {"--noise", "2", "--style", "raw", "--plate-photo", plate});
        }
        const ProgramRun made = runWith(THIN_SECTION_BINARY, arguments);
        EXPECT_EQ(made.status, 0) << made.errors;
    }

    // Maps the section with `options` and gives the share of grains right (0..1) by the score's
    // `scoring` options, and its per-grain lines.
    double score(const std::vector<std::string>& options, const std::vector<std::string>& scoring,
                 std::string* grains = nullptr) const {
        const std::string map = dir.path() + "/map.tif";
        std::vector<std::string> arguments = {"map", photo, "--illuminant", "a", "--output", map};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const ProgramRun mapped = runChart(arguments);
        EXPECT_EQ(mapped.status, 0) << mapped.errors;
        std::vector<std::string> question = {map, "--labels", labels, "--truth", truth};
        question.insert(question.end(), scoring.begin(), scoring.end());
        if (grains != nullptr) {
            question.push_back("--grains");
        }
        const ProgramRun scored = runWith(THIN_SECTION_SCORE_BINARY, question);
        EXPECT_EQ(scored.status, 0) << scored.errors;
        if (grains != nullptr) {
            *grains = scored.output;
        }
        // "retardation: N of M grains within (...)"
        const std::size_t at = scored.output.rfind(": ");
        int within = 0;
        int counted = 0;
        std::istringstream line(scored.output.substr(at + 2));
        std::string of;
        line >> within >> of >> counted;
        EXPECT_GT(counted, 20) << scored.output;
        return counted > 0 ? static_cast<double>(within) / counted : 0.0;
    }
};

TEST(Photomicrograph, AJpegWithItsOpenFieldReadsNineGrainsInTen) {
    const Section section(false);
    EXPECT_GE(section.score({"--flat", section.open, "--camera", kCamera}, {}), 0.90);
}

TEST(Photomicrograph, AJpegWithoutAnOpenFieldDoesNoWorseThanHueAlone) {
    const Section section(false);
    const double estimated = section.score({"--camera", kCamera}, {});
    const double hueOnly = section.score({"--camera", kCamera, "--any-brightness"}, {});
    EXPECT_GE(estimated, hueOnly);
    EXPECT_GE(estimated, 0.90);
}

TEST(Photomicrograph, RawLinearChannelsReadNineteenGrainsInTwenty) {
    const Section section(true);
    const std::vector<std::string> options = {"--flat", section.open, "--linear", "--camera",
                                              kCamera};
    EXPECT_GE(section.score(options, {}), 0.95);
    // The first-order grains near the diagonal (above 50 nm, where they carry a hue) within 10 nm.
    std::string grains;
    section.score(options, {"--min-sin2", "0.9", "--above", "50", "--tolerance", "10,0"}, &grains);
    std::istringstream lines(grains);
    int firstOrder = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = splitFields(line);
        if (fields.size() == 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
            std::stod(fields[1]) < 551.0) {
            SCOPED_TRACE(line);
            ++firstOrder;
            EXPECT_EQ(fields[3], "1");
        }
    }
    EXPECT_GT(firstOrder, 10);
}

TEST(Photomicrograph, TheLambdaPlatePairPutsTheOrderRight) {
    const Section section(false);
    EXPECT_GE(section.score({"--flat", section.open, "--camera", kCamera, "--with-plate",
                             section.plate, "--plate", "530"},
                            {"--order"}),
              0.90);
}

// A camera file that cannot be a camera's, and a --white that cannot be an open field's: one line,
// status 2, nothing written.
TEST(Photomicrograph, BadCamerasAndWhitesAreRefused) {
    const Section section(false);
    const struct {
        const char* name;
        const char* csv;  // nullptr: no --camera
        const char* white;
        const char* reason;
    } cases[] = {
        {"one row", "wavelength_nm,red,green,blue\n500,1,1,1\n", nullptr, "fewer than two rows"},
        {"negative", "wavelength_nm,red,green,blue\n500,1,1,1\n510,1,-0.1,1\n", nullptr,
         "at least 0"},
        {"out of order", "wavelength_nm,red,green,blue\n510,1,1,1\n500,1,1,1\n", nullptr,
         "must rise"},
        {"no header", "500,1,1,1\n510,1,1,1\n", nullptr, "header"},
        {"blind", "wavelength_nm,red,green,blue\n500,1,0,1\n510,1,0,1\n", nullptr,
         "sees nothing"},
        {"white with a zero", nullptr, "230,0,228", "--white"},
        {"white of two", nullptr, "230,228", "--white"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = section.dir.path() + "/refused.tif";
        std::vector<std::string> arguments = {"map", section.photo, "--output", out};
        if (c.csv != nullptr) {
            arguments.insert(arguments.end(),
                             {"--camera", section.dir.write("camera.csv", c.csv)});
        }
        if (c.white != nullptr) {
            arguments.insert(arguments.end(), {"--white", c.white});
        }
        expectRefusal(runChart(arguments), c.reason);
        EXPECT_NE(access(out.c_str(), F_OK), 0);
    }
}

}  // namespace
}  // namespace mavo::testing
