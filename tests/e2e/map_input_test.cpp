// What mavo-chart map and profile refuse, and how: one line on standard error, status 2, nothing
// on standard output and no file written. And an alpha band, which is dropped with a note.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "e2e/map_run.h"
#include "support/text_files.h"

namespace mavo::testing {
namespace {

// Runs mavo-chart on damaged images and on options that cannot be used, checks the reason it
// gives, then checks that an alpha band leaves the map unchanged. The helpers put small synthetic
// images and spoiled bytes into a temporary folder, a table pairs arguments with the text expected
// in the refusal, and one loop runs the rows. All rows check the same output paths, so a file left
// by one run also fails the rows after it.
bool exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// The temporary stream closes at the end of the statement, so the bytes are written out before a
// later run reads them.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The cast wraps modulo 256: in a 40 x 30 image, pixel (39, 29) of band 2 comes to 40 + 117 + 145
// + 60 = 362 and is stored as 106.
unsigned char level(int x, int y, int band) {
    return static_cast<unsigned char>(40 + 3 * x + 5 * y + 30 * band);
}

TEST(MapInput, RefusedWithOneLineAndNothingWritten) {
    TempDir dir;
    const std::string good = dir.path() + "/good.png";
    writeImage(good, 40, 30, 3, level);
    const std::string whole = readFile(good);
    writeBytes(dir.path() + "/empty.png", "");
    writeBytes(dir.path() + "/truncated.png", whole.substr(0, whole.size() / 2));
    std::string corrupt = whole;
    // Starting at byte 60 spares the PNG signature and header, so the file still passes for a PNG
    // and fails only in its later content. XOR with a nonzero value changes every byte it touches.
    for (std::size_t i = 60; i < corrupt.size() - 20; i += 7) {
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5a);
    }
    writeBytes(dir.path() + "/corrupt.png", corrupt);
    writeBytes(dir.path() + "/text.png", "not an image at all\n");
    writeBytes(dir.path() + "/huge.png", pngDeclaring(999999, 20000));
    writeImage(dir.path() + "/cmyk.tif", 40, 30, 4, level, true);
    // One column narrower than good.png: readable in itself, and wrong only as a companion to it.
    writeImage(dir.path() + "/small.png", 39, 30, 3, level);
    const std::string out = dir.path() + "/map.tif";
    // In the profile that leaves the image, x = 40 is just one past the last column, 39, while y =
    // 10 is well inside.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* reason;
    } cases[] = {
        {"missing", {"map", dir.path() + "/none.png"}, "No such file"},
        {"empty", {"map", dir.path() + "/empty.png"}, "is empty"},
        {"truncated", {"map", dir.path() + "/truncated.png"}, "png"},
        {"corrupt", {"map", dir.path() + "/corrupt.png"}, "png"},
        {"not an image", {"map", dir.path() + "/text.png"}, "is not a PNG, JPEG, TIFF or WebP image"},
        {"declared too large", {"map", dir.path() + "/huge.png"}, "999999 x 20000"},
        {"cmyk", {"map", dir.path() + "/cmyk.tif"}, "CMYK"},
        {"flat of another size", {"map", good, "--flat", dir.path() + "/small.png"},
         "--flat image is 39 x 30"},
        {"plate of another size",
         {"map", good, "--plate", "530", "--with-plate", dir.path() + "/small.png"},
         "--with-plate image is 39 x 30"},
        {"with-plate without plate", {"map", good, "--with-plate", good}, "needs --plate"},
        {"with-plate in extinction",
         {"map", good, "--plate", "530", "--with-plate", good, "--azimuth", "90"},
         "lies in extinction"},
        {"birefringence without thickness", {"map", good, "--quantity", "birefringence"},
         "needs --thickness"},
        {"crop beyond the image", {"map", good, "--crop", "30,20,20,20", "--output",
                                   dir.path() + "/map.csv"}, "beyond the image"},
        {"profile leaving the image", {"profile", good, "--from", "0,0", "--to", "40,10"},
         "leaves the image"},
        {"profile of one pixel", {"profile", good, "--from", "5,5", "--to", "5,5"},
         "--from and --to are the same pixel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.arguments;
        // Profile rows, and the crop row with its own map.csv, keep their arguments as written;
        // the other map rows get the shared output path.
        if (arguments.front() == "map" &&
            std::find(arguments.begin(), arguments.end(), "--output") == arguments.end()) {
            arguments.insert(arguments.end(), {"--output", out});
        }
        expectRefusal(runChart(arguments), c.reason);
        EXPECT_FALSE(exists(out));
        EXPECT_FALSE(exists(dir.path() + "/map.csv"));
    }
}

// An alpha band is dropped: the map is the one of the colours alone, and a note says so.
TEST(MapInput, AlphaIsDroppedWithANote) {
    TempDir dir;
    writeImage(dir.path() + "/rgb.png", 20, 10, 3, level);
    // An alpha of 100 is neither clear nor opaque, so blending or premultiplying by it would
    // change the colours and show up in the comparison.
    writeImage(dir.path() + "/rgba.png", 20, 10, 4,
               [](int x, int y, int band) { return band == 3 ? 100 : level(x, y, band); });
    const ChartRun plain = runChart({"map", dir.path() + "/rgb.png", "--output", "-"});
    const ChartRun alpha = runChart({"map", dir.path() + "/rgba.png", "--output", "-"});
    ASSERT_EQ(plain.status, 0) << plain.errors;
    ASSERT_EQ(alpha.status, 0) << alpha.errors;
    EXPECT_EQ(alpha.output, plain.output);
    EXPECT_EQ(plain.errors, "");
    EXPECT_NE(alpha.errors.find("alpha band is dropped"), std::string::npos) << alpha.errors;
}

}  // namespace
}  // namespace mavo::testing
