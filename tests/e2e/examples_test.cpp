// Every example that mavo-chart's help, its manual page and the README show, run as a user types
// it, in a folder of its own with the photographs it names: each must end well, warn of nothing,
// and give the answer its text promises. An example added to any of them without a row here, or
// a row whose example is gone, fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e/map_run.h"
#include "support/text_files.h"

namespace mavo::testing {
namespace {

namespace fs = std::filesystem;

struct Example {
    const char* line;                   // as the documents show it, comments left out
    std::vector<const char*> promises;  // what its standard output must contain
    std::vector<const char*> files;     // what it must write, each in the format of its name
};

// What each example promises, in the words or numbers its text gives.
const Example kExamples[] = {
    // The chart.
    {"mavo-chart --illuminant d65 --output chart.png", {}, {"chart.png"}},
    {"mavo-chart --colours srgb --output chart.csv", {}, {"chart.csv"}},
    {"mavo-chart --colours srgb --observer 10 --output chart.csv", {}, {"chart.csv"}},
    {"mavo-chart --colours srgb --plate 530 --output lambda-plate.png", {}, {"lambda-plate.png"}},
    {"mavo-chart --observer 10 --output -", {"retardation_nm,X,Y,Z,R,G,B,colour\n"}, {}},
    {"mavo-chart --illuminant led-b4 --output led.png", {}, {"led.png"}},
    {"mavo-chart lookup f5e6a8 --lamp lamp.csv --thickness 30", {"#f5e6a8 under lamp lamp.csv, "},
     {}},
    // Lookups: the first answer is the one the text gives.
    {"mavo-chart lookup '#f5e6a8' --illuminant d32", {"\n         347.5    1st "}, {}},
    {"mavo-chart lookup '#f5e6a8' --illuminant d32 --thickness 30",
     {"\n         347.5    1st         0.0116        2.66"},
     {}},
    {"mavo-chart lookup f5e6a8 --illuminant d32 --thickness 30",
     {"\n         347.5    1st         0.0116        2.66"},
     {}},
    {"mavo-chart lookup 196,184,134 --illuminant d32 --any-brightness",
     {"\n         347.5    1st "},
     {}},
    {"mavo-chart lookup 196,184,134 --any-brightness --orders 1-2",
     {"\n         345.0    1st "},
     {}},
    {"mavo-chart lookup f5e6a8 --orders 1 --range 300-500",
     {"1st order, 300 to 500 nm\n", "\n         345.0    1st "},
     {}},
    {"mavo-chart lookup c3ffaa --plate 530 --with-plate 55f95d --illuminant d65",
     {"\n         800.0    2nd    add        45        0.00              0.00  #c3ffaa  #55f95d\n"},
     {}},
    {"mavo-chart lookup faffec --illuminant d65 --dispersion quartz --birefringence 0.0091",
     {"\n         272.5    1st          29.9        0.00  #faffec\n"},
     {}},
    // The colour of a grain.
    {"mavo-chart colour --retardation 550", {"\n550,"}, {}},
    {"mavo-chart colour --retardation 130 --plate 530 --illuminant d65", {",#00a8ef\n"}, {}},
    {"mavo-chart colour --retardation 130 --plate -530 --illuminant d65", {",#f3c252\n"}, {}},
    {"mavo-chart colour --thickness 30 --dispersion quartz", {"\n273.0010645"}, {}},
    {"mavo-chart colour --thickness 30 --dispersion quartz --illuminant d65", {",#faffec\n"}, {}},
    {"mavo-chart colour --thickness 30 --dispersion 400:0.0060,550:0.0040,700:0.0015",
     {"\n100.35"},
     {}},
    {"mavo-chart colour --thickness 30 --dispersion 400:0.0060,550:0.0040,700:0.0015 --illuminant "
     "d65",
     {",#58aeec\n"},
     {}},
    // The Michel-Lévy chart.
    {"mavo-chart michel-levy --output chart.pdf", {}, {"chart.pdf"}},
    {"mavo-chart michel-levy --illuminant d65 --output chart.svg", {}, {"chart.svg"}},
    {"mavo-chart michel-levy --plate 530 --output lambda-plate.pdf", {}, {"lambda-plate.pdf"}},
    {"mavo-chart michel-levy --dpi 300 --thickness 25 --max-thickness 40 --output chart.png",
     {},
     {"chart.png"}},
    {"mavo-chart michel-levy --colours srgb --dpi 300 --output chart.png", {}, {"chart.png"}},
    {"mavo-chart michel-levy --mark quartz=0.009 --output chart.pdf", {}, {"chart.pdf"}},
    {"mavo-chart michel-levy --mark quartz=0.009 --mark calcite=0.172 --output chart.pdf",
     {},
     {"chart.pdf"}},
    {"mavo-chart michel-levy --dispersion 400:0.0060,550:0.0040,700:0.0015 --output chlorite.pdf",
     {},
     {"chlorite.pdf"}},
    // Photographs (made below): a ramp from 20 to 2200 nm, its pair with the plate, a wedge to
    // 1000 nm and a grain rising to 500 nm.
    {"mavo-chart map section.png --flat open.png --output section.tif",
     {"answered "},
     {"section.tif"}},
    {"mavo-chart map section.png --flat open.png --illuminant d65 --output section.tif",
     {"answered "},
     {"section.tif"}},
    {"mavo-chart map section.png --flat open.png --output map.png --histogram hist.svg",
     {"answered "},
     {"map.png", "hist.svg"}},
    {"mavo-chart map section.png --flat open.png --output map.tif --output map.png",
     {"answered "},
     {"map.tif", "map.png"}},
    {"mavo-chart map a.png --with-plate b.png --plate 530 --flat open.png --output map.tif",
     {"answered "},
     {"map.tif"}},
    {"mavo-chart map section.tif --flat open.tif --crop 100,100,20,20 --output -",
     {"x,y,retardation_nm,", "\n119,119,"},
     {}},
    {"mavo-chart map section.jpg --ppl section-ppl.jpg --output map.tif",
     {"plane-polarised photograph (--ppl)", "answered "},
     {"map.tif"}},
    // A stage series: the example section's (data/examples).
    // The example set, from the top of the source tree (its data folder is linked in), the
    // outputs in out/ as the README's first steps make it.
    {"mavo-chart map data/examples/section-0.jpg data/examples/section-22.5.jpg "
     "data/examples/section-45.jpg data/examples/section-67.5.jpg --stage 0,22.5,45,67.5 --flat "
     "data/examples/open.jpg --illuminant a --output out/map.tif --output out/map.png "
     "--extinction out/extinction.tif",
     {"map of 512 x 384 pixels", "answered 190097 (96.7%)", "flagged: dark 6511,"},
     {"out/map.tif", "out/map.png", "out/extinction.tif"}},
    {"mavo-chart map data/examples/section-0.jpg --with-plate data/examples/plate.jpg --plate 530 "
     "--flat data/examples/open.jpg --illuminant a --output out/plate-map.png",
     {"map of 512 x 384 pixels"},
     {"out/plate-map.png"}},
    {"mavo-chart profile data/examples/section-0.jpg --flat data/examples/open.jpg --illuminant a "
     "--from 210,100 --to 310,100 --output out/profile.png",
     {"start 115 nm, end 115 nm, 1st order"},
     {"out/profile.png"}},
    // The same camera's raw channels, read through its sensitivities.
    {"mavo-chart map data/examples/raw/section-0.jpg --with-plate data/examples/raw/plate.jpg "
     "--plate 530 --flat data/examples/raw/open.jpg --camera data/cameras/nikon_d5100.csv "
     "--illuminant a --output out/raw-map.tif",
     {"map of 512 x 384 pixels", "answered 176404 (89.7%)"},
     {"out/raw-map.tif"}},
    {"mavo-chart map section-0.jpg section-22.5.jpg section-45.jpg section-67.5.jpg --stage "
     "0,22.5,45,67.5 --flat open.jpg --illuminant a --output map.tif --extinction ext.tif",
     {"answered "},
     {"map.tif", "ext.tif"}},
    // Grains of the example section, and the thickness of a simulated quartzite of 30 um (made
    // below as the README tells, into the folder and into out/).
    {"mavo-chart grains data/examples/section-0.jpg data/examples/section-22.5.jpg "
     "data/examples/section-45.jpg data/examples/section-67.5.jpg --stage 0,22.5,45,67.5 --flat "
     "data/examples/open.jpg --illuminant a --output out/grains.csv --labels out/grains.tif "
     "--overlay out/grains.png --histogram out/grains-histogram.png",
     {"grains of 512 x 384 pixels", "grains found 73, covering 185648 pixels (94.4%)"},
     {"out/grains.csv", "out/grains.tif", "out/grains.png", "out/grains-histogram.png"}},
    {"mavo-chart grains section-0.jpg section-22.5.jpg section-45.jpg section-67.5.jpg --stage "
     "0,22.5,45,67.5 --flat open.jpg --illuminant a --output grains.csv --labels labels.tif "
     "--overlay grains.png",
     {"grains found "},
     {"grains.csv", "labels.tif", "grains.png"}},
    {"mavo-chart grains section-0.jpg --flat open.jpg --illuminant a --min-area 200 --output -",
     {"grain,area_px,centroid_x,centroid_y,retardation_nm,"},
     {}},
    {"mavo-chart thickness out/q-0.tif out/q-22.5.tif out/q-45.tif out/q-67.5.tif --stage "
     "0,22.5,45,67.5 --flat out/q-open.tif --linear --camera data/cameras/nikon_d5100.csv "
     "--illuminant a --mineral quartz",
     {"birefringence 0.009 (quartz)\n", "\n30\n"},
     {}},
    {"mavo-chart thickness q-0.tif q-22.5.tif q-45.tif q-67.5.tif --stage 0,22.5,45,67.5 --flat "
     "q-open.tif --linear --camera camera.csv --illuminant a --mineral quartz",
     {"\n30\n"},
     {}},
    {"mavo-chart thickness q-0.tif --flat q-open.tif --linear --camera camera.csv --illuminant a "
     "--birefringence 0.009",
     {"birefringence 0.009\n", "range "},
     {}},
    {"mavo-chart profile wedge.png --flat open.png --from 10,200 --to 900,200", {"2nd order"}, {}},
    // The example set's wedge (wedge.jpg, 0 to 2000 nm), and its section read through the
    // calibration made of it (camera.cal, made below).
    {"mavo-chart calibrate wedge.jpg --wedge 0,192,511,192 --illuminant a --output camera.cal",
     {"top retardation 1971.6 nm (4th order)\nleft: mean dE*ab 2.45, largest 11.97\n"},
     {}},
    {"mavo-chart map section-0.jpg --flat open.jpg --calibration camera.cal --output map.tif",
     {"answered 176607 (89.8%)"},
     {"map.tif"}},
    {"mavo-chart profile grain.tif --from 40,12 --to 160,80 --output profile.svg",
     {"1st order"},
     {"profile.svg"}},
};

// The words of an example line, the leading "mavo-chart" included, blanks collapsed.
std::string normalised(const std::string& line) {
    return std::regex_replace(std::regex_replace(line, std::regex("\\s+"), " "),
                              std::regex("^ | $"), "");
}

// The examples each document shows: "help", "manual" and "README" by name.
std::map<std::string, std::set<std::string>> documentedExamples() {
    std::map<std::string, std::set<std::string>> found;
    // The chart's help, then the help of each command its list names.
    std::vector<std::string> commands = {""};
    bool inCommands = false;
    for (const std::string& line : lines(runChart({"--help"}).output)) {
        std::smatch match;
        static const std::regex commandLine("^  ([a-z][a-z-]*)  ");
        inCommands = line == "Commands:" || (inCommands && std::regex_search(line, match, commandLine));
        if (inCommands && line != "Commands:") {
            commands.push_back(match[1]);
        }
    }
    EXPECT_GE(commands.size(), 6u);
    for (const std::string& command : commands) {
        std::vector<std::string> arguments = {"--help"};
        if (!command.empty()) {
            arguments.insert(arguments.begin(), command);
        }
        const ChartRun help = runChart(arguments);
        EXPECT_EQ(help.status, 0);
        bool inExamples = false;
        for (const std::string& line : lines(help.output)) {
            inExamples = line == "Examples:" || (inExamples && line.rfind("  mavo-chart ", 0) == 0);
            if (inExamples && line != "Examples:") {
                found["help"].insert(normalised(line));
            }
        }
    }
    bool unfilled = false;
    for (std::string line : lines(readFile(MAVO_SOURCE_DIR "/desktop/mavo-chart.1.in"))) {
        unfilled = line == ".nf" || (unfilled && line != ".fi");
        if (unfilled && line.rfind("mavo\\-chart ", 0) == 0) {
            line = std::regex_replace(line, std::regex("\\\\-"), "-");
            line = std::regex_replace(line, std::regex("\\\\\\(aq"), "'");
            found["manual"].insert(normalised(line));
        }
    }
    for (const std::string& line : lines(readFile(MAVO_SOURCE_DIR "/README.md"))) {
        if (line.rfind("    mavo-chart ", 0) == 0) {
            // A comment is a "#" after a blank, and a blank or the end after it.
            found["README"].insert(
                normalised(std::regex_replace(line, std::regex("\\s#(\\s.*)?$"), "")));
        }
    }
    return found;
}

// Whether the file starts as a file of its extension does.
bool looksLikeItsFormat(const std::string& path) {
    const std::string bytes = readFile(path);
    const std::string extension = fs::path(path).extension().string();
    if (extension == ".png")
        return bytes.rfind("\x89PNG", 0) == 0;
    if (extension == ".pdf")
        return bytes.rfind("%PDF", 0) == 0;
    if (extension == ".svg")
        return bytes.find("<svg") != std::string::npos;
    if (extension == ".tif")
        return bytes.rfind(std::string("II*\0", 4), 0) == 0 ||
               bytes.rfind(std::string("MM\0*", 4), 0) == 0;
    if (extension == ".csv")
        return bytes.rfind("retardation_nm,", 0) == 0 || bytes.rfind("grain,", 0) == 0;
    return false;
}

// The photographs the map and profile examples name, with the same camera and open field.
void writePhotographs(const std::string& folder) {
    constexpr int kWidth = 920, kHeight = 210;
    const Field section = rampField(kWidth, kHeight, 20.0, 2200.0);
    Camera camera;
    camera.noiseLevels = 0.0;  // one colour a column: each is searched once, and quickly
    writeFieldPhoto(folder + "/section.png", section, testRows(), camera);
    writeFieldPhoto(folder + "/a.png", section, testRows(), camera);
    writeFieldPhoto(folder + "/b.png", section, testRows(530.0), camera);
    writeFieldPhoto(folder + "/wedge.png", rampField(kWidth, kHeight, 0.0, 1000.0), testRows(),
                    camera);
    writeOpenField(folder + "/open.png", kWidth, kHeight, camera);
    // The section as a JPEG, and its field with the analyser out: colourless grains, all bright.
    writeFieldPhoto(folder + "/section.jpg", section, testRows(), camera);
    writeOpenField(folder + "/section-ppl.jpg", kWidth, kHeight, camera);
    Camera sixteen = camera;
    sixteen.bits = 16;
    writeFieldPhoto(folder + "/section.tif", section, testRows(), sixteen);
    writeOpenField(folder + "/open.tif", kWidth, kHeight, sixteen);
    writeFieldPhoto(folder + "/grain.tif", rampField(200, 100, 0.0, 500.0), testRows(), sixteen);
    // A lamp's own table, as the README's --lamp example names it: D65 as the CIE publishes it.
    std::string lamp = "wavelength_nm,power\n";
    for (const std::string& row : lines(readFile(MAVO_SOURCE_DIR "/data/cie/d65_5nm.csv"))) {
        if (row.rfind("wavelength", 0) != 0) {
            lamp += row + "\n";
        }
    }
    std::ofstream(folder + "/lamp.csv", std::ios::binary) << lamp;
    for (const char* name : {"section-0.jpg", "section-22.5.jpg", "section-45.jpg",
                             "section-67.5.jpg", "open.jpg", "wedge.jpg"}) {
        fs::copy_file(std::string(MAVO_SOURCE_DIR "/data/examples/") + name, folder + "/" + name);
    }
    const ChartRun calibrated = runChart({"calibrate", folder + "/wedge.jpg", "--wedge",
                                          "0,192,511,192", "--illuminant", "a", "--output",
                                          folder + "/camera.cal"});
    ASSERT_EQ(calibrated.status, 0) << calibrated.errors;
    // The quartzite of the README's thickness, as its line makes it, and the camera it names.
    const std::string nikon = MAVO_SOURCE_DIR "/data/cameras/nikon_d5100.csv";
    fs::copy_file(nikon, folder + "/camera.csv");
    const ProgramRun quartzite = runProgram(
        {THIN_SECTION_BINARY, "--size", "800x600", "--seed", "9", "--grains", "200", "--mineral",
         "quartz", "--thickness", "30", "--camera", nikon, "--style", "raw", "--noise", "2", "--stage",
         "0,22.5,45,67.5", "--photo", folder + "/q.tif", "--open", folder + "/q-open.tif"});
    ASSERT_EQ(quartzite.status, 0) << quartzite.errors;
}

// The quartzite's photographs, which the README's thickness reads from out/.
const char* const kQuartzite[] = {"q-0.tif", "q-22.5.tif", "q-45.tif", "q-67.5.tif",
                                  "q-open.tif"};

TEST(Examples, EveryDocumentedExampleHasItsPromise) {
    std::set<std::string> promised;
    for (const Example& example : kExamples) {
        promised.insert(normalised(example.line));
    }
    std::set<std::string> shown;
    for (const auto& [document, examples] : documentedExamples()) {
        EXPECT_FALSE(examples.empty()) << document;
        for (const std::string& example : examples) {
            EXPECT_TRUE(promised.count(example))
                << document << " shows an example with no row here: " << example;
            shown.insert(example);
        }
    }
    for (const std::string& example : promised) {
        EXPECT_TRUE(shown.count(example)) << "no document shows it any more: " << example;
    }
}

TEST(Examples, EachGivesTheAnswerItsTextPromises) {
    TempDir photographs;
    writePhotographs(photographs.path());
    for (const Example& example : kExamples) {
        SCOPED_TRACE(example.line);
        TempDir folder;
        for (const auto& photo : fs::directory_iterator(photographs.path())) {
            fs::copy_file(photo.path(), folder.path() + "/" + photo.path().filename().string());
        }
        fs::create_directory_symlink(MAVO_SOURCE_DIR "/data", folder.path() + "/data");
        fs::create_directory(folder.path() + "/out");  // the README's "mkdir -p out"
        for (const char* name : kQuartzite) {
            fs::copy_file(photographs.path() + "/" + name, folder.path() + "/out/" + name);
        }
        // Run as the shell runs the line, the program's path in place of its name.
        const std::string line = example.line;
        const std::string command = "cd '" + folder.path() + "' && exec '" MAVO_CHART_BINARY "'" +
                                    line.substr(std::string("mavo-chart").size());
        const ProgramRun run = runProgram({"/bin/sh", "-c", command});
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, "") << "an example warns of nothing";
        for (const char* promise : example.promises) {
            EXPECT_NE(run.output.find(promise), std::string::npos) << promise << "\n" << run.output;
        }
        for (const char* file : example.files) {
            const std::string path = folder.path() + "/" + file;
            EXPECT_TRUE(fs::exists(path) && looksLikeItsFormat(path)) << file;
        }
    }
}

}  // namespace
}  // namespace mavo::testing
