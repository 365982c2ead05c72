// What `cmake --install` puts on a system: each file where that system looks for it, the
// application defaults file equal to the built-in list, a manual page that renders cleanly and
// tells what the program does, a valid desktop entry and an icon that renders, and the licence
// and changelog that go with the program.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "install/installation.h"

namespace mavo::testing {
namespace {

namespace fs = std::filesystem;

// Every regular file below `root`, as paths relative to it.
std::set<std::string> filesBelow(const std::string& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            // Only regular files are collected, so a stray empty directory does not show up in a
            // comparison with this set.
            files.insert(fs::relative(entry.path(), root).string());
        }
    }
    return files;
}

// ---- Where the files go, for the prefixes that systems use.

struct Layout {
    const char* prefix;
    // From here on each path is relative to the staging directory and has no leading slash, unlike
    // the prefix, which is handed to cmake as an absolute path.
    const char* binary;
    const char* chartBinary;
    const char* appDefaults;
    const char* manualPage;
    const char* chartManualPage;
    const char* desktopEntry;
    const char* icon;
    const char* completion;
    const char* copyright;
    const char* changelog;
};

// The three prefixes differ in where the defaults file goes: /usr puts it in /etc, outside the
// prefix, /usr/local keeps it in its own etc, and /opt/mavo puts it under /etc/opt/mavo. The
// expected paths are therefore spelled out in full instead of being built from the prefix.
const Layout kLayouts[] = {
    // A distribution's prefix: the defaults file in /etc/X11/app-defaults, where Xt reads it.
    {"/usr", "usr/bin/mavo", "usr/bin/mavo-chart", "etc/X11/app-defaults/mavo",
     "usr/share/man/man1/mavo.1.gz", "usr/share/man/man1/mavo-chart.1.gz",
     "usr/share/applications/mavo.desktop", "usr/share/icons/hicolor/scalable/apps/mavo.svg",
     "usr/share/bash-completion/completions/mavo-chart", "usr/share/doc/mavo/copyright",
     "usr/share/doc/mavo/changelog.gz"},
    {"/usr/local", "usr/local/bin/mavo", "usr/local/bin/mavo-chart",
     "usr/local/etc/X11/app-defaults/mavo", "usr/local/share/man/man1/mavo.1.gz",
     "usr/local/share/man/man1/mavo-chart.1.gz", "usr/local/share/applications/mavo.desktop",
     "usr/local/share/icons/hicolor/scalable/apps/mavo.svg",
     "usr/local/share/bash-completion/completions/mavo-chart", "usr/local/share/doc/mavo/copyright",
     "usr/local/share/doc/mavo/changelog.gz"},
    {"/opt/mavo", "opt/mavo/bin/mavo", "opt/mavo/bin/mavo-chart",
     "etc/opt/mavo/X11/app-defaults/mavo", "opt/mavo/share/man/man1/mavo.1.gz",
     "opt/mavo/share/man/man1/mavo-chart.1.gz", "opt/mavo/share/applications/mavo.desktop",
     "opt/mavo/share/icons/hicolor/scalable/apps/mavo.svg",
     "opt/mavo/share/bash-completion/completions/mavo-chart", "opt/mavo/share/doc/mavo/copyright",
     "opt/mavo/share/doc/mavo/changelog.gz"},
};

// The file `name` in the folder of `path`.
std::string besideIt(const std::string& path, const std::string& name) {
    // The slash is kept with the folder, so "usr/bin/mavo" and "mavo-view" give
    // "usr/bin/mavo-view". A path without a slash gives just the name, because npos + 1 wraps to
    // 0.
    return path.substr(0, path.rfind('/') + 1) + name;
}

class InstallPrefix : public ::testing::TestWithParam<Layout> {};

// Installs into a fresh staging directory for each layout, then compares the complete set of files
// found with the expected one. A newly installed file has to be added to the expectation here, or
// this test fails for all three prefixes.
TEST_P(InstallPrefix, PutsEachFileWhereTheSystemLooksAndNothingElse) {
    const Layout& layout = GetParam();
    TempDir destdir;
    const ToolRun install = installBuildTree(destdir.path(), layout.prefix);
    ASSERT_EQ(install.status, 0) << install.output << install.errors;

    std::set<std::string> expected = {layout.binary,       layout.chartBinary,
                                      layout.appDefaults,  layout.manualPage,
                                      layout.chartManualPage, layout.desktopEntry,
                                      layout.icon,         layout.completion,
                                      layout.copyright,    layout.changelog};
    // mavo-view's files, each beside mavo's or mavo-chart's of its kind.
    const std::string viewer = besideIt(layout.binary, "mavo-view");
    expected.insert({viewer, besideIt(layout.appDefaults, "MavoView"),
                     besideIt(layout.manualPage, "mavo-view.1.gz"),
                     besideIt(layout.desktopEntry, "mavo-view.desktop"),
                     besideIt(layout.completion, "mavo-view")});
    // Equality of the sets catches both directions: a file that is missing and a file that nobody
    // expected.
    EXPECT_EQ(filesBelow(destdir.path()), expected);
    for (const std::string& program : {std::string(layout.binary), std::string(layout.chartBinary), viewer}) {
        struct stat binary {};
        ASSERT_EQ(stat((destdir.path() + "/" + program).c_str(), &binary), 0);
        // st_mode also holds the file type, so the mask leaves just the permission bits for the
        // comparison with 0755.
        EXPECT_EQ(binary.st_mode & 0777, 0755u) << program;
    }
    EXPECT_NE(readFile(destdir.path() + "/" + layout.appDefaults), "");
}

INSTANTIATE_TEST_SUITE_P(Prefixes, InstallPrefix, ::testing::ValuesIn(kLayouts));

// ---- The files of one installation under /usr.

class InstalledFiles : public ::testing::Test {
protected:
    // One installation serves the whole suite, because installing for each test would repeat the
    // same work. The tests share this tree, so they must only read it; those that produce files
    // write them into a TempDir of their own.
    static void SetUpTestSuite() {
        destdir_ = std::make_unique<TempDir>();
        const ToolRun install = installBuildTree(destdir_->path(), "/usr");
        ASSERT_EQ(install.status, 0) << install.output << install.errors;
    }
    // The directory is held by a static pointer, so it is released here at the end of the suite
    // instead of at program exit.
    static void TearDownTestSuite() { destdir_.reset(); }
    static std::string path(const std::string& relative) { return destdir_->path() + "/" + relative; }

private:
    static std::unique_ptr<TempDir> destdir_;
};
std::unique_ptr<TempDir> InstalledFiles::destdir_;

// These paths are relative to the staging directory and go through path() before use. They repeat
// the /usr row of kLayouts, so a change of location has to be made in both places.
const std::string kBinary = "usr/bin/mavo";
const std::string kChartBinary = "usr/bin/mavo-chart";
const std::string kChartManualPage = "usr/share/man/man1/mavo-chart.1.gz";
const std::string kAppDefaults = "etc/X11/app-defaults/mavo";
const std::string kManualPage = "usr/share/man/man1/mavo.1.gz";
const std::string kDesktopEntry = "usr/share/applications/mavo.desktop";
const std::string kIcon = "usr/share/icons/hicolor/scalable/apps/mavo.svg";
const std::string kCopyright = "usr/share/doc/mavo/copyright";
const std::string kChangelog = "usr/share/doc/mavo/changelog.gz";

TEST_F(InstalledFiles, AppDefaultsFileIsTheBuiltInListLineForLine) {
    const std::string text = readFile(path(kAppDefaults));
    ASSERT_FALSE(text.empty());
    // back() needs a non-empty string, which the assertion before it ensures.
    EXPECT_EQ(text.back(), '\n') << "the last line is unterminated";
    const std::vector<std::string> installed = lines(text);
    const std::vector<std::string> builtIn = builtInResourceLines();
    // The sizes must agree before the loop indexes both lists with the same i, hence an assertion
    // that stops the test and not an expectation.
    ASSERT_EQ(installed.size(), builtIn.size());
    for (size_t i = 0; i < builtIn.size(); ++i) {
        EXPECT_EQ(installed[i], builtIn[i]) << "line " << i + 1;
    }
}

TEST_F(InstalledFiles, HaveTheKindsOfContentTheirNamesPromise) {
    // Each text is the beginning of what the file tool prints, so details after it, such as sizes,
    // may vary. "max compression" holds for files written with gzip's highest level, so packing a
    // page at the default level fails here.
    const std::pair<std::string, std::string> kinds[] = {
        {kBinary, "ELF "},
        {kChartBinary, "ELF "},
        {kManualPage, "gzip compressed data, max compression"},
        {kChartManualPage, "gzip compressed data, max compression"},
        {kIcon, "SVG Scalable Vector Graphics image"},
        {kAppDefaults, "ASCII text"},
        {kChangelog, "gzip compressed data, max compression"},
    };
    for (const auto& [file, kind] : kinds) {
        SCOPED_TRACE(file);
        const ToolRun run = runTool({MAVO_FILE, "--brief", path(file)});
        ASSERT_EQ(run.status, 0) << run.errors;
        // rfind with position 0 can match at the start only, which makes it a prefix test; the
        // same idiom is used throughout these tests.
        EXPECT_EQ(run.output.rfind(kind, 0), 0u) << run.output;
    }
}

// ---- The manual page.

TEST_F(InstalledFiles, ManualPagesRenderWithoutWarnings) {
    for (const std::string& page : {kManualPage, kChartManualPage}) {
        TempDir scratch;
        const std::string source = scratch.write("page.1", gunzip(path(page)));
        // Two renderers look at each page: groff reads the unpacked source with all warnings on
        // and -z to drop the formatted text, while man reads the installed .gz itself, as a user's
        // man command would.
        const std::vector<std::vector<std::string>> renderers = {
            {MAVO_GROFF, "-ww", "-man", "-Tutf8", "-z", source},
            {MAVO_MAN, "--warnings", "-l", path(page)},
        };
        for (const auto& renderer : renderers) {
            SCOPED_TRACE(page + " " + renderer[0]);
            // With cat as the pager, man cannot stop and wait for a key; the fixed width keeps
            // line breaking, and with it any warning about lines, independent of the terminal.
            const ToolRun run = runTool(renderer, {"MANWIDTH=80", "MANPAGER=cat", "PAGER=cat"});
            EXPECT_EQ(run.status, 0);
            // A warning need not change the exit status, so the error stream has to be empty as
            // well.
            EXPECT_EQ(run.errors, "");
        }
    }
}

// The page as a reader sees it, without hyphenation or emphasis, cut into its sections.
std::map<std::string, std::vector<std::string>> renderedSections(const std::string& page) {
    TempDir scratch;
    const std::string source = scratch.write("mavo.1", gunzip(page));
    // The -P options go to the terminal driver and turn off escape sequences, overstriking and
    // underlining, and HY=0 turns off hyphenation. Without them, a word could be split or
    // interleaved with control characters, and the plain text searches in the tests would miss it.
    const ToolRun run = runTool({MAVO_GROFF, "-man", "-Tutf8", "-P-cbou", "-rHY=0", source});
    EXPECT_EQ(run.status, 0) << run.errors;
    std::map<std::string, std::vector<std::string>> sections;
    std::string section;
    for (const std::string& line : lines(run.output)) {
        // A heading starts in the first column and has nothing but capitals and spaces, such as
        // "EXIT STATUS". The page's header line, with its "(1)", does not qualify and is filed
        // under the empty section name; a footer line ends up in the last section.
        if (!line.empty() && line[0] != ' ' && line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ ") == std::string::npos) {
            section = line;
            continue;
        }
        const auto start = line.find_first_not_of(' ');
        if (start != std::string::npos) {
            // Indentation is removed and blank lines are dropped, but wrapped lines stay separate
            // entries. A phrase that may run across a line break has to be searched in the joined
            // lines.
            sections[section].push_back(line.substr(start));
        }
    }
    return sections;
}

bool hasLineStartingWith(const std::vector<std::string>& section, const std::string& start) {
    for (const std::string& line : section) {
        // The text must be followed by the end of the line, a space or a comma. "--output" thus
        // matches "--output FILE" but not "--output-dir", so a longer option cannot stand in for a
        // missing shorter one.
        if (line.rfind(start, 0) == 0 && (line.size() == start.size() || line[start.size()] == ' ' ||
                                          line[start.size()] == ',')) {
            return true;
        }
    }
    return false;
}

TEST_F(InstalledFiles, ManualPageTellsOptionsFilesExitStatusAndMessages) {
    const auto sections = renderedSections(path(kManualPage));
    // Each entry as a line of its section begins.
    const std::pair<std::string, std::string> entries[] = {
        {"SYNOPSIS", "mavo"},
        {"OPTIONS", "--help"},
        {"OPTIONS", "--version"},
        {"OPTIONS", "-display"},
        {"OPTIONS", "-geometry"},
        {"OPTIONS", "-name"},
        {"OPTIONS", "-title"},
        {"OPTIONS", "-xrm"},
        {"OPTIONS", "-iconic"},
        {"FILES", "/etc/X11/app-defaults/mavo"},
        {"ENVIRONMENT", "XFILESEARCHPATH"},
        {"EXIT STATUS", "0"},
        {"EXIT STATUS", "1"},
        {"DIAGNOSTICS", "ZIRT!!!"},
        {"DIAGNOSTICS", "Can't allocate color map."},
    };
    for (const auto& [section, start] : entries) {
        SCOPED_TRACE(section + ": " + start);
        // The map is const and at() throws for an absent key, so a missing section is reported
        // here first, with the section and entry from the trace.
        ASSERT_EQ(sections.count(section), 1u);
        EXPECT_TRUE(hasLineStartingWith(sections.at(section), start));
    }
}

TEST_F(InstalledFiles, ChartManualPageTellsCommandsOptionsAndExitStatus) {
    const auto sections = renderedSections(path(kChartManualPage));
    const std::pair<std::string, std::string> entries[] = {
        {"SYNOPSIS", "mavo-chart"},      {"DESCRIPTION", "mavo-chart"},
        {"EXIT STATUS", "0"}, {"EXIT STATUS", "2"}, {"SEE ALSO", "mavo(1)"},
    };
    for (const auto& [section, start] : entries) {
        SCOPED_TRACE(section + ": " + start);
        ASSERT_EQ(sections.count(section), 1u);
        EXPECT_TRUE(hasLineStartingWith(sections.at(section), start));
    }
    // The NAME line, which apropos and whatis show, tells what each command gives.
    ASSERT_EQ(sections.count("NAME"), 1u);
    // The NAME text may wrap anywhere, so its lines are joined by spaces and runs of spaces
    // reduced to one. A phrase like "the colour of a grain" is then found even when it was broken
    // or stretched.
    std::string name;
    for (const std::string& line : sections.at("NAME")) {
        name += " " + line;
    }
    name = std::regex_replace(name, std::regex(" +"), " ");  // the renderer justifies
    // The first of each pair merely labels a failure; the second is the wording looked for in the
    // NAME text.
    const std::pair<const char*, const char*> commands[] = {
        {"the chart", "interference colour chart as PNG or CSV"},
        {"michel-levy", "the Michel-Lévy chart"},
        {"colour", "the colour of a grain"},
        {"lookup", "the retardations of a colour"},
        {"map", "retardation maps"},
        {"profile", "profiles of photomicrographs"},
        {"grains", "tables of grains"},
        {"thickness", "a section's thickness"},
    };
    for (const auto& [command, words] : commands) {
        EXPECT_NE(name.find(words), std::string::npos) << command << ":" << name;
    }
}

// Every option of every command, as its --help lists it from the command's table, has its entry
// in OPTIONS and its place in the SYNOPSIS; and every command of the list has its synopsis line.
TEST_F(InstalledFiles, ChartManualPageTellsEveryOptionOfEveryCommand) {
    const auto sections = renderedSections(path(kChartManualPage));
    ASSERT_EQ(sections.count("OPTIONS"), 1u);
    ASSERT_EQ(sections.count("SYNOPSIS"), 1u);
    std::string synopsis;
    for (const std::string& line : sections.at("SYNOPSIS")) {
        synopsis += line + "\n";
    }
    synopsis = std::regex_replace(synopsis, std::regex(" +"), " ");  // the renderer justifies
    // Exactly two spaces must precede the option, so continuation lines with deeper indentation
    // and options mentioned within a description are not counted.
    const std::regex optionLine("^  (--[a-z][a-z-]*)");
    // A command is a lower-case word after two spaces and followed by at least two more, which
    // separates the name column from its description.
    const std::regex commandLine("^  ([a-z][a-z-]*)  ");
    // The empty name stands for mavo-chart run without a command, whose own --help is checked in
    // the same loop.
    std::vector<std::string> commands = {""};
    const std::string program = path("usr/bin/mavo-chart");
    const ToolRun chartHelp = runTool({program, "--help"});
    bool inCommands = false;
    for (const std::string& line : lines(chartHelp.output)) {
        std::smatch match;
        // The flag turns on at the "Commands:" line and stays on while the lines look like
        // commands. The first other line, for instance a blank one, turns it off, and since the
        // regex is then no longer tried, later lines of similar shape are not taken for commands.
        // The heading itself is skipped below because match is still empty for it.
        inCommands = line == "Commands:" || (inCommands && std::regex_search(line, match, commandLine));
        if (inCommands && line != "Commands:") {
            commands.push_back(match[1]);
        }
    }
    // The empty name is always there, so three means that at least two commands were parsed;
    // otherwise a changed help layout would leave the loop below with almost nothing to check.
    ASSERT_GE(commands.size(), 3u) << chartHelp.output;
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        EXPECT_NE(synopsis.find("mavo-chart " + command), std::string::npos) << synopsis;
        std::vector<std::string> argv = {program};
        if (!command.empty()) {
            argv.push_back(command);
        }
        argv.push_back("--help");
        const ToolRun help = runTool(argv);
        ASSERT_EQ(help.status, 0) << help.errors;
        int options = 0;
        for (const std::string& line : lines(help.output)) {
            std::smatch match;
            if (std::regex_search(line, match, optionLine)) {
                ++options;
                const std::string option = match[1];
                SCOPED_TRACE(option);
                EXPECT_TRUE(hasLineStartingWith(sections.at("OPTIONS"), option));
                // --help and --version need an entry in OPTIONS but may be left out of the
                // SYNOPSIS.
                EXPECT_TRUE(option == "--help" || option == "--version" ||
                            synopsis.find(option) != std::string::npos);
            }
        }
        // Guards against an empty pass: if the help format changed and no option line matched, the
        // checks inside the loop would not run at all.
        EXPECT_GE(options, 5);
    }
}

// The export tool runs where there is no display and no toolkit: with DISPLAY unset it still draws,
// and it links neither Xt nor Motif. (libX11 may come along with cairo's shared library, which
// carries cairo's X backends; mavo-chart never opens a display.)
TEST_F(InstalledFiles, ChartToolRunsWithoutADisplayOrToolkit) {
    const ToolRun help = runTool({path(kChartBinary), "--help"});
    EXPECT_EQ(help.status, 0) << help.errors;
    EXPECT_EQ(help.output.rfind("Usage: mavo-chart", 0), 0u) << help.output;
    // runTool can add entries to the environment but not remove them, so env -u takes DISPLAY
    // away. With "-" as output the chart comes on standard output, where the CSV header can be
    // checked.
    const ToolRun chart = runTool({"/usr/bin/env", "-u", "DISPLAY", path(kChartBinary), "--output", "-"});
    EXPECT_EQ(chart.status, 0) << chart.errors;
    EXPECT_EQ(chart.output.rfind("retardation_nm,", 0), 0u) << chart.output.substr(0, 80);
    const ToolRun libraries = runTool({MAVO_LDD, path(kChartBinary)});
    ASSERT_EQ(libraries.status, 0) << libraries.errors;
    // A library that has to be there shows that ldd really listed the dependencies; without this,
    // the absence of libXt and libXm below would prove little.
    EXPECT_NE(libraries.output.find("libpng16"), std::string::npos) << libraries.output;
    for (const char* toolkit : {"libXt", "libXm"}) {
        EXPECT_EQ(libraries.output.find(toolkit), std::string::npos)
            << toolkit << " in " << libraries.output;
    }
}

// The alphanumeric words of `lines`.
std::set<std::string> wordsOf(const std::vector<std::string>& lines) {
    std::set<std::string> words;
    for (const std::string& line : lines) {
        std::string word;
        // The added space ends the last word, which would otherwise be lost when a line finishes
        // with a letter or digit.
        for (char c : line + " ") {
            // The cast is needed because isalnum is undefined for negative values, which the bytes
            // of UTF-8 text can have where char is signed.
            if (std::isalnum(static_cast<unsigned char>(c))) {
                word += c;
            } else if (!word.empty()) {
                words.insert(word);
                word.clear();
            }
        }
    }
    return words;
}

TEST_F(InstalledFiles, ManualPageNamesEveryWidgetAndResourceOfTheDefaults) {
    const auto sections = renderedSections(path(kManualPage));
    ASSERT_EQ(sections.count("RESOURCES"), 1u);
    const std::set<std::string> words = wordsOf(sections.at("RESOURCES"));
    for (const std::string& line : builtInResourceLines()) {
        const ResourceLine parsed = parseResourceLine(line);
        // The words hold letters and digits only, so this works for widgets with a plain name. A
        // path of several widgets, which parseResourceLine returns with its bindings inside, would
        // never be found; the viewer's test splits the names for that reason.
        EXPECT_EQ(words.count(parsed.widget), 1u) << "widget " << parsed.widget << " undocumented";
        EXPECT_EQ(words.count(parsed.resource), 1u) << "resource " << parsed.resource << " undocumented";
    }
}

// ---- Licence and changelog.

// The CIE datasets that the program's sources cite, by DOI.
std::set<std::string> citedDatasets() {
    std::set<std::string> dois;
    // The last part takes lower-case letters and digits only, so a full stop or bracket after a
    // citation is not taken into the identifier.
    const std::regex doi("10\\.25039/CIE\\.DS\\.[a-z0-9]+");
    for (const auto& entry : fs::recursive_directory_iterator(std::string(MAVO_SOURCE_DIR) + "/src")) {
        if (!entry.is_regular_file()) {
            continue;
        }
        // The text needs a name of its own: the regex iterators refer to it while they run, so it
        // must outlive the loop.
        const std::string text = readFile(entry.path().string());
        for (std::sregex_iterator it(text.begin(), text.end(), doi), end; it != end; ++it) {
            dois.insert(it->str());
        }
    }
    return dois;
}

TEST_F(InstalledFiles, CopyrightFileIsMachineReadableAndNamesEveryCieDataset) {
    const std::string copyright = readFile(path(kCopyright));
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    // Both licences in full, as stand-alone paragraphs: the project's and the CIE data's.
    EXPECT_NE(copyright.find("\nLicense: Expat\n Permission is hereby granted"), std::string::npos);
    EXPECT_NE(copyright.find("\nLicense: CC-BY-SA-4.0\n"), std::string::npos);
    const std::string license = readFile(std::string(MAVO_SOURCE_DIR) + "/LICENSE");
    EXPECT_EQ(license.rfind("MIT License\n", 0), 0u);
    const std::set<std::string> dois = citedDatasets();
    // The floor of four keeps the loop from passing on an empty set, for instance if the sources
    // moved or wrote their citations differently.
    ASSERT_GE(dois.size(), 4u) << "the observers, D65 and the daylight components";
    for (const std::string& doi : dois) {
        EXPECT_NE(copyright.find(doi), std::string::npos) << doi << " not in the copyright file";
        EXPECT_NE(license.find(doi), std::string::npos) << doi << " not in LICENSE";
    }
}

TEST_F(InstalledFiles, ChangelogOpensWithThisVersion) {
    const std::vector<std::string> changelog = lines(gunzip(path(kChangelog)));
    ASSERT_FALSE(changelog.empty());
    // MAVO_VERSION is joined to its neighbours as a string literal. The closing bracket is part of
    // the comparison, so a changelog for 1.20 does not pass for version 1.2.
    EXPECT_EQ(changelog[0].rfind("mavo (" MAVO_VERSION ") ", 0), 0u) << changelog[0];
}

// ---- Desktop entry and icon.

std::map<std::string, std::string> desktopKeys(const std::string& text) {
    std::map<std::string, std::string> keys;
    for (const std::string& line : lines(text)) {
        const auto equals = line.find('=');
        // An empty line has no equals sign, so line[0] is read only when there is a character. The
        // split is at the first equals sign, and group headers are not tracked: a key repeated in
        // a later group replaces the earlier value.
        if (equals != std::string::npos && line[0] != '#') {
            keys[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return keys;
}

TEST_F(InstalledFiles, DesktopEntryIsValidAndStartsTheInstalledProgram) {
    // Silent: no error, no warning, and no hint either (such as two main categories, which
    // puts the entry into two menus).
    const ToolRun run = runTool({MAVO_DESKTOP_FILE_VALIDATE, path(kDesktopEntry)});
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "");

    // The map is not const because operator[] is used: a missing key yields an empty string, and
    // the comparison fails with a readable message instead of an exception.
    auto keys = desktopKeys(readFile(path(kDesktopEntry)));
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Categories"], "Science;Physics;");
    // Exec names the installed binary by its name on PATH; Icon names the installed icon.
    EXPECT_EQ(keys["Exec"], fs::path(kBinary).filename().string());
    // The icon is given without folder or extension, "mavo" for mavo.svg, as icon themes look it
    // up by name.
    EXPECT_EQ(keys["Icon"], fs::path(kIcon).stem().string());
    EXPECT_EQ(keys["Terminal"], "false");
}

// ---- mavo-view's files.

const std::string kViewerBinary = "usr/bin/mavo-view";
const std::string kViewerManualPage = "usr/share/man/man1/mavo-view.1.gz";
const std::string kViewerAppDefaults = "etc/X11/app-defaults/MavoView";
const std::string kViewerDesktopEntry = "usr/share/applications/mavo-view.desktop";

TEST_F(InstalledFiles, ViewerDefaultsAreItsBuiltInListAndItsPageNamesEachResource) {
    const std::vector<std::string> builtIn = builtInViewerResourceLines();
    // Comparing the whole vectors checks number, order and text of the lines in one step.
    EXPECT_EQ(lines(readFile(path(kViewerAppDefaults))), builtIn);
    const auto sections = renderedSections(path(kViewerManualPage));
    ASSERT_EQ(sections.count("RESOURCES"), 1u);
    const std::set<std::string> documented = wordsOf(sections.at("RESOURCES"));
    for (const std::string& line : builtIn) {
        // Every name between the bindings: the widgets and the resource.
        for (const std::string& name : wordsOf({line.substr(0, line.find(':'))})) {
            EXPECT_EQ(documented.count(name), 1u) << name << " of " << line << " undocumented";
        }
    }
}

TEST_F(InstalledFiles, ViewerPageRendersAndTellsEveryOptionOfItsHelp) {
    TempDir scratch;
    const std::string source = scratch.write("page.1", gunzip(path(kViewerManualPage)));
    const ToolRun render = runTool({MAVO_GROFF, "-ww", "-man", "-Tutf8", "-z", source});
    EXPECT_EQ(render.status, 0);
    EXPECT_EQ(render.errors, "");
    const auto sections = renderedSections(path(kViewerManualPage));
    ASSERT_EQ(sections.count("OPTIONS"), 1u);
    std::string options;
    for (const std::string& line : sections.at("OPTIONS")) {
        // The section is joined into one string and searched anywhere, which is looser than the
        // line-start check for mavo-chart: an option that is merely mentioned in another's
        // description also counts.
        options += line + " ";
    }
    // DISPLAY is removed to show that the help text can be had without an X server.
    const ToolRun help = runTool({"/usr/bin/env", "-u", "DISPLAY", path(kViewerBinary), "--help"});
    ASSERT_EQ(help.status, 0) << help.errors;
    EXPECT_EQ(help.output.rfind("Usage: mavo-view", 0), 0u) << help.output;
    const std::regex optionLine("^  (--[a-z][a-z-]*)");
    int listed = 0;
    for (const std::string& line : lines(help.output)) {
        std::smatch match;
        if (std::regex_search(line, match, optionLine)) {
            ++listed;
            EXPECT_NE(options.find(match[1].str()), std::string::npos) << match[1];
        }
    }
    // A lower bound, so that a changed help layout which matches no option line fails instead of
    // passing unchecked.
    EXPECT_GE(listed, 20);
    const ToolRun validate = runTool({MAVO_DESKTOP_FILE_VALIDATE, path(kViewerDesktopEntry)});
    EXPECT_EQ(validate.status, 0) << validate.output << validate.errors;
    EXPECT_EQ(validate.output + validate.errors, "");
    auto keys = desktopKeys(readFile(path(kViewerDesktopEntry)));
    // %f is the desktop entry placeholder for a single file, so opening a file from a file manager
    // hands its path to the viewer.
    EXPECT_EQ(keys["Exec"], "mavo-view %f");
    // Desktops match this key with a window's WM_CLASS to attach the window to its launcher. The
    // same class name is the file name of the viewer's application defaults.
    EXPECT_EQ(keys["StartupWMClass"], "MavoView");
}

TEST_F(InstalledFiles, IconRendersAtMenuSize) {
    TempDir scratch;
    const std::string png = scratch.path() + "/mavo.png";
    const ToolRun render = runTool({MAVO_RSVG_CONVERT, "--width=48", "--height=48", "--output=" + png, path(kIcon)});
    ASSERT_EQ(render.status, 0) << render.errors;
    const ToolRun kind = runTool({MAVO_FILE, "--brief", png});
    // The converter's exit status does not tell what it wrote, so the file tool confirms that the
    // result is a PNG of the requested size.
    EXPECT_EQ(kind.output.rfind("PNG image data, 48 x 48", 0), 0u) << kind.output;
}

}  // namespace
}  // namespace mavo::testing
