// The Debian package that `cpack -G DEB` builds, checked without installing it: its control data
// names the runtime packages of every library the program links and recommends the fonts the
// defaults name, Debian's checker lintian accepts it, it carries the program's files, and the
// program unpacked from it starts with the package's defaults file.
#include <gtest/gtest.h>

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/mavo_process.h"
#include "install/installation.h"
#include "support/windows.h"

namespace mavo::testing {
namespace {

namespace fs = std::filesystem;

// Control fields as "Name: value" lines of `dpkg-deb --info`.
std::map<std::string, std::string> controlFields(const std::string& info) {
    std::map<std::string, std::string> fields;
    for (const std::string& line : lines(info)) {
        const auto colon = line.find(": ");
        if (line.size() > 1 && line[0] == ' ' && line[1] != ' ' && colon != std::string::npos) {
            fields[line.substr(1, colon - 1)] = line.substr(colon + 2);
        }
    }
    return fields;
}

// "libc6 (>= 2.34), libx11-6" -> {libc6, libx11-6}
std::set<std::string> packageNames(const std::string& depends) {
    std::set<std::string> names;
    std::istringstream in(depends);
    for (std::string item; std::getline(in, item, ',');) {
        const auto start = item.find_first_not_of(' ');
        const auto end = item.find_first_of(" (|", start);
        names.insert(item.substr(start, end - start));
    }
    return names;
}

// The libraries that an ELF file asks for by name (its DT_NEEDED entries).
std::vector<std::string> neededLibraries(const std::string& elf) {
    const ToolRun run = runTool({MAVO_READELF, "--dynamic", elf});
    EXPECT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> needed;
    for (const std::string& line : lines(run.output)) {
        const auto open = line.find("(NEEDED)");
        const auto left = line.find('[');
        if (open != std::string::npos && left != std::string::npos) {
            needed.push_back(line.substr(left + 1, line.find(']') - left - 1));
        }
    }
    return needed;
}

// Where the dynamic loader finds each library that an ELF file needs, by `ldd`.
std::map<std::string, std::string> loadedPaths(const std::string& elf) {
    const ToolRun run = runTool({MAVO_LDD, elf});
    EXPECT_EQ(run.status, 0) << run.errors;
    std::map<std::string, std::string> paths;
    for (const std::string& line : lines(run.output)) {
        std::istringstream fields(line);
        std::string name, arrow, path;
        if (fields >> name >> arrow >> path && arrow == "=>") {
            paths[name] = path;
        }
    }
    return paths;
}

// The installed Debian package that owns a file, by `dpkg -S`; with merged /usr a library may be
// known to dpkg under /lib or /usr/lib, and as the link or as the file it points to.
std::string packageOwning(const std::string& path) {
    std::vector<std::string> candidates = {path, fs::canonical(path).string()};
    for (size_t i = 0, n = candidates.size(); i < n; ++i) {
        const std::string& candidate = candidates[i];
        candidates.push_back(candidate.rfind("/usr/", 0) == 0 ? candidate.substr(4) : "/usr" + candidate);
    }
    for (const std::string& candidate : candidates) {
        const ToolRun run = runTool({MAVO_DPKG_QUERY, "--search", candidate});
        if (run.status == 0 && !run.output.empty()) {
            return run.output.substr(0, run.output.find_first_of(":,"));
        }
    }
    return "";
}

class DebianPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        output_ = std::make_unique<TempDir>();
        const ToolRun cpack = runTool({MAVO_CPACK, "-G", "DEB", "--config",
                                       std::string(MAVO_BUILD_DIR) + "/CPackConfig.cmake", "-B",
                                       output_->path()});
        ASSERT_EQ(cpack.status, 0) << cpack.output << cpack.errors;
        for (const auto& entry : fs::directory_iterator(output_->path())) {
            if (entry.path().extension() == ".deb") {
                ASSERT_TRUE(package_.empty()) << "more than one package: " << entry.path();
                package_ = entry.path().string();
            }
        }
        ASSERT_FALSE(package_.empty()) << cpack.output;
        unpacked_ = output_->path() + "/unpacked";
        const ToolRun extract = runTool({MAVO_DPKG_DEB, "--extract", package_, unpacked_});
        ASSERT_EQ(extract.status, 0) << extract.errors;
    }
    static void TearDownTestSuite() { output_.reset(); }

    static std::unique_ptr<TempDir> output_;
    static std::string package_;
    static std::string unpacked_;
};
std::unique_ptr<TempDir> DebianPackage::output_;
std::string DebianPackage::package_;
std::string DebianPackage::unpacked_;

TEST_F(DebianPackage, InfoNamesThePackageAndTheRuntimePackagesOfEveryLinkedLibrary) {
    const ToolRun info = runTool({MAVO_DPKG_DEB, "--info", package_});
    ASSERT_EQ(info.status, 0) << info.errors;
    auto fields = controlFields(info.output);
    EXPECT_EQ(fields["Package"], "mavo");
    EXPECT_EQ(fields["Section"], "science");
    const ToolRun architecture = runTool({MAVO_DPKG, "--print-architecture"});
    EXPECT_EQ(fields["Architecture"] + "\n", architecture.output);

    const std::set<std::string> depends = packageNames(fields["Depends"]);
    for (const char* package : {"libxm4", "libxt6", "libx11-6"}) {
        EXPECT_EQ(depends.count(package), 1u) << package << " missing from " << fields["Depends"];
    }
    const std::string binary = unpacked_ + "/usr/bin/mavo";
    const std::vector<std::string> needed = neededLibraries(binary);
    ASSERT_FALSE(needed.empty());
    auto paths = loadedPaths(binary);
    for (const std::string& library : needed) {
        ASSERT_EQ(paths.count(library), 1u) << library << " not found by the loader";
        const std::string package = packageOwning(paths[library]);
        ASSERT_NE(package, "") << "no installed package owns " << paths[library];
        EXPECT_EQ(depends.count(package), 1u)
            << library << " comes with " << package << ", missing from " << fields["Depends"];
    }
}

TEST_F(DebianPackage, MaintainerIsANameWithAnAddress) {
    const ToolRun info = runTool({MAVO_DPKG_DEB, "--field", package_, "Maintainer"});
    ASSERT_EQ(info.status, 0) << info.errors;
    EXPECT_TRUE(std::regex_match(info.output, std::regex("[^<>@\n]*[^ <>@\n] <[^<>@ \n]+@[^<>@ \n]+\\.[a-z]+>\n")))
        << info.output;
}

// The font directories that an installed Debian package ships, with the XLFD names in each
// directory's index (fonts.dir, written when the package is installed).
std::vector<std::string> fontNamesOf(const std::string& package) {
    const ToolRun files = runTool({MAVO_DPKG_QUERY, "--listfiles", package});
    EXPECT_EQ(files.status, 0) << package << " is not installed here: " << files.errors;
    std::set<std::string> directories;
    for (const std::string& file : lines(files.output)) {
        if (file.size() > 7 && file.compare(file.size() - 7, 7, ".pcf.gz") == 0) {
            directories.insert(fs::path(file).parent_path().string());
        }
    }
    std::vector<std::string> names;
    for (const std::string& directory : directories) {
        for (const std::string& line : lines(readFile(directory + "/fonts.dir"))) {
            const auto space = line.find(' ');
            if (space != std::string::npos) {
                names.push_back(line.substr(space + 1));
            }
        }
    }
    return names;
}

// Either of the recommended X font packages alone holds every font the defaults name; the font of
// the Michel-Levy chart's text is recommended besides.
TEST_F(DebianPackage, RecommendsFontPackagesThatHoldEveryFontOfTheDefaults) {
    const ToolRun info = runTool({MAVO_DPKG_DEB, "--field", package_, "Recommends"});
    ASSERT_EQ(info.status, 0) << info.errors;
    EXPECT_EQ(info.output, "xfonts-75dpi | xfonts-100dpi, fonts-dejavu-core\n");
    const std::string xFonts = info.output.substr(0, info.output.find(','));
    std::set<std::string> patterns;
    for (const std::string& line : builtInResourceLines()) {
        const ResourceLine parsed = parseResourceLine(line);
        if (parsed.resource == "fontList" && parsed.value.find("lucida") != std::string::npos) {
            patterns.insert(parsed.value);
        }
    }
    ASSERT_FALSE(patterns.empty());
    for (const std::string& package : packageNames(xFonts)) {
        const std::vector<std::string> names = fontNamesOf(package);
        for (const std::string& pattern : patterns) {
            SCOPED_TRACE(package + ": " + pattern);
            EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const std::string& name) {
                return fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
            }));
        }
    }
}

// Debian's own checker: no error and no warning (informational tags are allowed).
TEST_F(DebianPackage, LintianFindsNoErrorOrWarning) {
    const ToolRun lintian = runTool({MAVO_LINTIAN, "--fail-on", "error,warning", "--tag-display-limit", "0", package_});
    std::vector<std::string> complaints;
    for (const std::string& line : lines(lintian.output)) {
        if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) {
            complaints.push_back(line);
        }
    }
    EXPECT_TRUE(complaints.empty()) << lintian.output;
    EXPECT_EQ(lintian.status, 0) << lintian.output << lintian.errors;
}

TEST_F(DebianPackage, ContentsListTheProgramsFilesWithTheirModes) {
    const ToolRun contents = runTool({MAVO_DPKG_DEB, "--contents", package_});
    ASSERT_EQ(contents.status, 0) << contents.errors;
    std::map<std::string, std::string> modes;  // "./usr/bin/mavo" -> "-rwxr-xr-x root/root"
    for (const std::string& line : lines(contents.output)) {
        std::istringstream fields(line);
        std::string mode, owner, size, date, time, path;
        fields >> mode >> owner >> size >> date >> time >> path;
        modes[path] = mode + " " + owner;
    }
    const std::pair<std::string, std::string> files[] = {
        {"./usr/bin/mavo", "-rwxr-xr-x root/root"},
        {"./usr/bin/mavo-chart", "-rwxr-xr-x root/root"},
        {"./usr/bin/mavo-view", "-rwxr-xr-x root/root"},
        {"./usr/share/man/man1/mavo-view.1.gz", "-rw-r--r-- root/root"},
        {"./usr/share/applications/mavo-view.desktop", "-rw-r--r-- root/root"},
        {"./etc/X11/app-defaults/MavoView", "-rw-r--r-- root/root"},
        {"./usr/share/bash-completion/completions/mavo-view", "-rw-r--r-- root/root"},
        {"./usr/share/man/man1/mavo.1.gz", "-rw-r--r-- root/root"},
        {"./usr/share/man/man1/mavo-chart.1.gz", "-rw-r--r-- root/root"},
        {"./usr/share/applications/mavo.desktop", "-rw-r--r-- root/root"},
        {"./usr/share/icons/hicolor/scalable/apps/mavo.svg", "-rw-r--r-- root/root"},
        {"./etc/X11/app-defaults/mavo", "-rw-r--r-- root/root"},
        {"./usr/share/bash-completion/completions/mavo-chart", "-rw-r--r-- root/root"},
        {"./usr/share/doc/mavo/copyright", "-rw-r--r-- root/root"},
        {"./usr/share/doc/mavo/changelog.gz", "-rw-r--r-- root/root"},
    };
    for (const auto& [path, mode] : files) {
        EXPECT_EQ(modes[path], mode) << path;
    }
    // The defaults file is the built-in list, and dpkg treats it as a configuration file.
    EXPECT_EQ(lines(readFile(unpacked_ + "/etc/X11/app-defaults/mavo")), builtInResourceLines());
    const ToolRun conffiles = runTool({MAVO_DPKG_DEB, "--info", package_, "conffiles"});
    EXPECT_EQ(conffiles.output, "/etc/X11/app-defaults/mavo\n/etc/X11/app-defaults/MavoView\n");
}

// The program as the package would put it on a system, started from the unpacked tree: the
// toolkit's search for the defaults file points at the package's /etc/X11/app-defaults.
TEST_F(DebianPackage, UnpackedProgramStartsWithThePackagesDefaultsFile) {
    XServer server;
    Launch launch;
    launch.binary = unpacked_ + "/usr/bin/mavo";
    launch.environment = {"XFILESEARCHPATH=" + unpacked_ + "/etc/X11/%T/%N%S"};
    MavoProcess mavo(server, launch);
    ASSERT_NE(mavo.setupShell(), 0u) << mavo.process().standardError();
    EXPECT_TRUE(mavo.process().running());
    // Every font the defaults name was found: the toolkit warns about each one it cannot load.
    EXPECT_EQ(mavo.process().standardError(), "");

    // The title line in its font, and the default illuminant's toggle in its select colour.
    std::map<std::string, std::string> values;  // "labelC1.labelString" -> "MAVO"
    for (const std::string& line : lines(readFile(unpacked_ + "/etc/X11/app-defaults/mavo"))) {
        const ResourceLine parsed = parseResourceLine(line);
        values[parsed.widget + "." + parsed.resource] = parsed.value;
    }
    ASSERT_EQ(values["labelC1.labelString"], "MAVO");
    Display* display = mavo.display();
    EXPECT_EQ(inkPattern(display, mavo.setupChild(kLabelC1), 0x000000, 0),
              textPattern(display, values["labelC1.labelString"], values["labelC1.fontList"]));
    XColor yellow{};
    ASSERT_TRUE(XParseColor(display, DefaultColormap(display, DefaultScreen(display)),
                            values["c.selectColor"].c_str(), &yellow));
    const uint32_t rgb = (yellow.red >> 8) << 16 | (yellow.green >> 8) << 8 | yellow.blue >> 8;
    EXPECT_TRUE(windowPixels(display, mavo.toggle("c")).contains(rgb));
}

}  // namespace
}  // namespace mavo::testing
