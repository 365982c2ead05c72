// The shared options' values and help.
#include "cli/common_options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "cli/usage_error.h"
#include "colorimetry/observer_choices.h"
#include "formats/lamp_file.h"
#include "retardation/minerals.h"
#include "text/file_name.h"
#include "text/message_text.h"
#include "text/number_text.h"

namespace mavo {
namespace {

// "LO-HI": the two ends, split at the hyphen after the first character; false without one.
bool splitSpan(const std::string& text, std::string& low, std::string& high) {
    // The search skips the first character so that a leading minus stays with the low end: "-5-10"
    // gives "-5" and "10", which the caller can then refuse for its sign, and "-5" alone is no
    // span.
    const auto hyphen = text.find('-', 1);
    if (hyphen == std::string::npos) {
        return false;
    }
    low = text.substr(0, hyphen);
    high = text.substr(hyphen + 1);
    return true;
}

}  // namespace

namespace {

std::string lowerCase(std::string text) {
    for (char& c : text) {
        // tolower is defined only for EOF and values an unsigned char can hold; a plain char may
        // be negative for bytes outside ASCII, hence the cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// What to say to a lamp named by its kind rather than by an illuminant; "" for another word.
// A tungsten-halogen lamp is a glowing filament, the light CIE A defines. A white LED is one of
// the CIE's typical LEDs, or the lamp's own table when its maker gives one.
std::string lampAdvice(const std::string& name) {
    // The kind is compared in lower case, so "Halogen" gets the advice too. Each advice starts
    // with a colon because the caller appends it directly after the quoted name.
    const std::string kind = lowerCase(name);
    if (kind == "halogen" || kind == "tungsten" || kind == "tungsten-halogen" ||
        kind == "incandescent" || kind == "filament") {
        return ": a tungsten-halogen lamp is CIE A, so use --illuminant a";
    }
    if (kind == "led" || kind == "white-led") {
        return ": did you mean one of the CIE's typical LEDs, " + ledShortNameList() +
               " (led-b1 a warm white of about 2700 K to led-b5 a cool white of about 6600 K)? "
               "Or give the lamp's own spectrum with --lamp FILE.csv";
    }
    // The empty string tells illuminantCodeOf to list the known names instead.
    return "";
}

}  // namespace

// The table is asked first and advice is sought only when it has no such name, so a lamp word
// can't hide an illuminant that exists.
int illuminantCodeOf(const std::string& name) {
    const IlluminantChoice* choice = illuminantByShortName(name);
    if (choice == nullptr) {
        const std::string advice = lampAdvice(name);
        // The LEDs are told as a range from first to last entry, which needs ledIlluminantChoices
        // to hold at least one.
        throw UsageError("unknown illuminant " + quotedArgument(name) +
                         (advice.empty() ? ": use " + illuminantShortNameList() + ", or an LED, " +
                                               ledIlluminantChoices.front().shortName + " ... " +
                                               ledIlluminantChoices.back().shortName
                                         : advice));
    }
    return choice->code;
}

namespace {

[[noreturn]] void refuseBothLights() {
    throw UsageError("--illuminant and --lamp both give the light: give one");
}

}  // namespace

// Works on a copy, so a refusal leaves the caller's Light as it was. withIlluminant and withLamp
// each look for the mark the other leaves, which refuses the pair in whichever order the options
// come.
Light withIlluminant(Light light, const std::string& name) {
    if (light.lamp) {
        refuseBothLights();
    }
    light.illuminantCode = illuminantCodeOf(name);
    // The code alone can't show that an illuminant was asked for, since naming the default gives
    // the same code as naming none; withLamp relies on this flag.
    light.illuminantNamed = true;
    return light;
}

Light withLamp(Light light, const std::string& path) {
    if (light.illuminantNamed) {
        refuseBothLights();
    }
    // An empty path would still count as a lamp being set, and illuminantOf would then try to read
    // it.
    if (path.empty()) {
        throw UsageError("--lamp needs the lamp's file, FILE.csv");
    }
    light.lamp = path;
    return light;
}

// A lamp goes before the illuminant code, which stays at whatever it was when --lamp is given.
// Nothing is kept here: each call hands the path to readLampFile again.
Illuminant illuminantOf(const Light& light) {
    return light.lamp ? readLampFile(*light.lamp) : illuminantOfCode(light.illuminantCode);
}

// An illuminant chosen by code involves no file of the user's, so the list is empty and a clash
// check against it passes.
std::vector<NamedFile> lightFiles(const Light& light) {
    if (light.lamp) {
        return {{"the --lamp file", *light.lamp}};
    }
    return {};
}

void refuseOutputOverLight(const std::string& output, const Light& light) {
    // Neither an empty name nor "-" stands for a named file that could replace the lamp's, so
    // there is nothing to compare.
    if (!output.empty() && output != "-") {
        refuseClashingFiles({{"--output", output}}, lightFiles(light));
    }
}

std::string illuminantNameOf(const Light& light) {
    return light.lamp ? "lamp " + fileNameOf(*light.lamp) : illuminantShortName(light.illuminantCode);
}

int observerCodeOf(const std::string& degrees) {
    const ObserverChoice* choice = observerByDegrees(degrees);
    if (choice == nullptr) {
        throw UsageError("unknown observer " + quotedArgument(degrees) + ": use 2 or 10 (degrees)");
    }
    return choice->code;
}

// The match is exact, so "Chart" or "sRGB" is refused rather than quietly taken as one of the
// modes.
ColourMode colourModeOf(const std::string& name) {
    if (name == "chart") {
        return ColourMode::chart;
    }
    if (name == "srgb") {
        return ColourMode::srgb;
    }
    throw UsageError("unknown colours " + quotedArgument(name) + ": use chart or srgb");
}

LookupLimits withOrders(LookupLimits limits, const std::string& text) {
    // Both ends start as the whole text because splitSpan leaves them alone when it finds no
    // hyphen: "2" becomes orders 2 to 2, while "1-2" becomes 1 and 2.
    std::string low = text;
    std::string high = text;
    const bool span = splitSpan(text, low, high);
    int lowest = 0;
    int highest = 0;
    if (!readWholeNumber(low, lowest) || !readWholeNumber(high, highest) || lowest < 1 ||
        highest < 1) {
        throw UsageError("--orders needs an order from 1, or two as in 1-2, not " +
                         quotedArgument(text));
    }
    if (span && highest < lowest) {
        throw UsageError("--orders " + quotedArgument(text) +
                         " is reversed: give the lower order first");
    }
    // Only the order bounds are replaced; the bounds in nm that withRange sets are kept, so both
    // options can apply to one lookup.
    limits.lowestOrder = lowest;
    limits.highestOrder = highest;
    return limits;
}

LookupLimits withRange(LookupLimits limits, const std::string& text) {
    std::string low;
    std::string high;
    double lowest = 0.0;
    double highest = 0.0;
    // Unlike --orders, a single number is refused here, since splitSpan must find two ends. The
    // ends are read only after the split succeeds, as they are empty before it.
    if (!splitSpan(text, low, high) || !readNumber(low, lowest) || !readNumber(high, highest) ||
        lowest < 0.0 || highest < 0.0) {
        throw UsageError("--range needs two retardations in nm, LO-HI as in 300-900, not " +
                         quotedArgument(text));
    }
    // Equal ends pass, so "500-500" is a range of one retardation.
    if (highest < lowest) {
        throw UsageError("--range " + quotedArgument(text) +
                         " is reversed: give the lower end first");
    }
    limits.lowestNm = lowest;
    limits.highestNm = highest;
    return limits;
}

namespace {

// An angle in degrees; a turn either way is the most that means anything.
double angleOf(const std::string& option, const std::string& text, const std::string& words) {
    double degrees = 0.0;
    // The limits themselves are allowed, and the angle is returned as given rather than folded
    // into one turn: 225 stays 225.
    if (!readNumber(text, degrees) || std::abs(degrees) > 360.0) {
        throw UsageError(option + " needs " + words + ", from -360 to 360, not " +
                         quotedArgument(text));
    }
    return degrees + 0.0;  // -0 is 0, and is told as 0
}

}  // namespace

// Turns the two named positions into angles, 90 and 0, and leaves the rest to angleOf. The word
// circular is no angle, so withPolars picks it out before calling here.
double analyserOf(const std::string& text) {
    if (text == "crossed") {
        return 90.0;
    }
    if (text == "parallel") {
        return 0.0;
    }
    return angleOf("--polars", text,
                   "crossed, parallel, circular or the analyser's angle to the polariser in "
                   "degrees");
}

namespace {

// Returns the error for the caller to throw, so withPolars and withPlate refuse the pair in the
// same words whichever option is read second.
UsageError circularWithPlate() {
    return UsageError("--polars circular takes no --plate: a plate between circular polars is "
                      "not modelled");
}

}  // namespace

Microscope withPolars(Microscope microscope, const std::string& text) {
    // Set afresh on each call, so a later --polars crossed also undoes an earlier circular.
    microscope.circular = text == "circular";
    if (microscope.circular && microscope.plateNm != 0.0) {
        throw circularWithPlate();
    }
    // Circular polars have no analyser angle to read; 90 is stored so that an angle from an
    // earlier --polars doesn't linger.
    microscope.analyserDeg = microscope.circular ? 90.0 : analyserOf(text);
    return microscope;
}

Microscope withPlate(Microscope microscope, const std::string& text) {
    microscope.plateNm = plateOf(text);
    // A plate of 0 nm counts as no plate, so it is accepted with circular polars, just as
    // withPolars accepts circular after it.
    if (microscope.circular && microscope.plateNm != 0.0) {
        throw circularWithPlate();
    }
    return microscope;
}

double azimuthOf(const std::string& text) {
    return angleOf("--azimuth", text,
                   "the angle of the grain's slow direction to the polariser in degrees");
}

double plateOf(const std::string& text) {
    double nm = 0.0;
    // The limit applies to the size and the sign is kept, since it tells whether the plate adds to
    // or subtracts from a grain at 45 degrees.
    if (!readNumber(text, nm) || std::abs(nm) > kLargestPlateNm) {
        throw UsageError("--plate needs the plate's retardation in nm, from -" +
                         numberText(kLargestPlateNm) + " to " + numberText(kLargestPlateNm) +
                         ", not " + quotedArgument(text));
    }
    return nm;
}

// Takes either a named model or a table of points, and sets the dispersion together with the name
// by which later messages tell it. The choice is a copy, so a table refused halfway changes
// nothing for the caller.
OpticsChoice withDispersion(OpticsChoice choice, const std::string& text) {
    if (text == "quartz" || text == "calcite") {
        choice.optics.dispersion = text == "quartz" ? quartzDispersion() : calciteDispersion();
        choice.dispersionName = text + " dispersion";
        return choice;
    }
    std::vector<DispersionPoint> points;
    // Each field is split at its first colon: "486:0.0095,656:0.009" gives the points (486,
    // 0.0095) and (656, 0.009), kept in the order typed.
    for (const std::string& point : commaFields(text)) {
        const std::size_t colon = point.find(':');
        DispersionPoint read{0.0, 0.0};
        if (colon == std::string::npos || !readNumber(point.substr(0, colon), read.wavelengthNm) ||
            !readNumber(point.substr(colon + 1), read.birefringence)) {
            throw UsageError("--dispersion needs quartz, calcite or a table LAMBDA:DN,LAMBDA:DN,... "
                             "(nm and birefringence), not " + quotedArgument(text));
        }
        // The size is what is limited, so a negative birefringence passes as long as it isn't too
        // large.
        if (std::abs(read.birefringence) > kLargestBirefringence) {
            throw UsageError("--dispersion " + quotedArgument(text) + ": a birefringence of " +
                             numberText(read.birefringence) + " at " +
                             numberText(read.wavelengthNm) + " nm is beyond " +
                             numberText(kLargestBirefringence) + ", which no mineral reaches");
        }
        points.push_back(read);
    }
    // Rules about the table as a whole are left to tableDispersion; its refusal is turned into a
    // UsageError that keeps the reason and adds the option and the text typed.
    try {
        choice.optics.dispersion = tableDispersion(points);
    } catch (const std::invalid_argument& refused) {
        throw UsageError("--dispersion " + quotedArgument(text) + ": " + refused.what());
    }
    choice.dispersionName =
        "birefringence from a table at " + std::to_string(points.size()) + " wavelengths";
    return choice;
}

// Depends on the plate and the azimuth together, so it belongs after all the options have been
// read; an earlier call could refuse a plate still to come.
void requirePlatePair(const OpticsChoice& choice, const std::string& seen) {
    const Microscope& microscope = choice.optics.microscope;
    // Zero stands for no plate, so "--plate 0" is refused here just like a missing option.
    if (microscope.plateNm == 0.0) {
        throw UsageError("--with-plate needs --plate NM, the plate the second " + seen +
                         " was taken with");
    }
    if (inExtinction(microscope.azimuthDeg)) {
        throw UsageError("--with-plate: at --azimuth " + numberText(microscope.azimuthDeg) +
                         " the grain lies in extinction, where the plate cannot tell its sense");
    }
}

void requireChartDispersion(const OpticsChoice& choice) {
    // Without a dispersion there is nothing to check, and the first condition also guards the
    // dereference. The size is tested, so a curve passing through zero near the reference
    // wavelength is caught from both sides: -0.000005 is refused, -0.001 passes.
    if (choice.optics.dispersion &&
        std::abs(choice.optics.dispersion->birefringenceAt(kReferenceWavelengthNm)) < 1e-5) {
        throw UsageError("--dispersion " + choice.dispersionName +
                         " has almost no birefringence at 589.3 nm (below 1e-5), where a chart "
                         "takes its retardations: give the colour command a --thickness instead");
    }
}

double maxBirefringenceOf(const std::string& text) {
    double value = 0.0;
    // Zero is refused because comparedLimits multiplies by this value: it would pull the highest
    // retardation down to 0 nm. The upper limit itself is allowed.
    if (!readNumber(text, value) || value <= 0.0 || value > kLargestBirefringence) {
        throw UsageError("--max-birefringence needs a birefringence above 0 and at most " +
                         numberText(kLargestBirefringence) + ", not " + quotedArgument(text));
    }
    return value;
}

OptionDescription maxBirefringenceDescription() {
    return {"--max-birefringence", nullptr, OptionKind::value, "DN",
            "with --thickness: the largest birefringence of the minerals in the section; "
            "retardations above 1000 x thickness x DN are not considered"};
}

// Gives the largest birefringence among the minerals named, since one bound must leave room for
// the most birefringent of them. One unknown name refuses the whole list, because leaving it out
// could set the bound too low.
double mineralsBirefringenceOf(const std::string& text) {
    double largest = 0.0;
    for (const std::string& name : commaFields(text)) {
        const std::optional<MineralBirefringence> mineral = mineralNamed(name);
        if (!mineral) {
            std::string names;
            for (const std::string& known : mineralNames()) {
                names += (names.empty() ? "" : ", ") + known;
            }
            throw UsageError("--minerals: unknown mineral " + quotedArgument(name) +
                             "; the minerals known are " + names);
        }
        largest = std::max(largest, mineral->largestBirefringence);
    }
    // A mineral with 0 is accepted beside others: values of 0 and 0.009 give 0.009. Only a list in
    // which none rises above 0 is refused, as it would bound the retardations at 0 nm.
    if (!(largest > 0.0)) {
        throw UsageError("--minerals " + quotedArgument(text) +
                         " names no birefringent mineral: such a grain stays dark between "
                         "crossed polars");
    }
    return largest;
}

OptionDescription mineralsDescription() {
    // Built from the same mineralNames as the refusal of an unknown name, so help and message list
    // the same minerals.
    std::string names;
    for (const std::string& known : mineralNames()) {
        names += (names.empty() ? "" : ", ") + known;
    }
    return {"--minerals", nullptr, OptionKind::value, "NAME,...",
            "the minerals of the section, of " + names +
                ": retardations above what the most birefringent of them shows at --thickness "
                "(30 um without it) are not considered, from a table of their largest "
                "birefringence (Nesse; Deer, Howie and Zussman)"};
}

// Narrows the lookup by what the section can show. It works on values already collected, so the
// order of the options doesn't matter, and it can only lower the upper end, never raise it.
LookupLimits comparedLimits(const ColourComparisonValues& values) {
    LookupLimits limits = values.limits;
    if (values.mineralsBirefringence) {
        if (values.maxBirefringence) {
            throw UsageError("--minerals and --max-birefringence both bound the birefringence: "
                             "give one");
        }
        // The factor 1000 turns micrometres into nm: 0.009 at 30 um gives 1000 * 30 * 0.009 = 270
        // nm, so an upper end of 900 drops to 270 while one of 200 stays.
        limits.highestNm = std::min(limits.highestNm,
                                    1000.0 * values.thicknessUm.value_or(kStandardThicknessUm) *
                                        *values.mineralsBirefringence);
    }
    if (values.maxBirefringence) {
        // No standard thickness is assumed here, unlike for the minerals above; the check also
        // makes the dereference of thicknessUm below valid.
        if (!values.thicknessUm) {
            throw UsageError("--max-birefringence needs --thickness UM: the largest retardation "
                             "is 1000 x thickness x birefringence");
        }
        limits.highestNm =
            std::min(limits.highestNm, 1000.0 * *values.thicknessUm * *values.maxBirefringence);
    }
    return limits;
}

// The option's name is passed in so that each option taking a thickness can share these limits and
// still be named in its own refusal.
double thicknessOf(const std::string& option, const std::string& text) {
    double number = 0.0;
    // Zero can't be allowed, since a birefringence is found by dividing a retardation by the
    // thickness.
    if (!readNumber(text, number) || number <= 0.0 || number > kLargestThicknessUm) {
        throw UsageError(option + " needs a positive number of micrometres, at most " +
                         numberText(kLargestThicknessUm) + ", not " + quotedArgument(text));
    }
    return number;
}

OptionDescription illuminantDescription() {
    // The default's name is taken from defaultIlluminant, so the help follows a change of default.
    return {"--illuminant", nullptr, OptionKind::value, "NAME",
            illuminantShortNameList() + " (CIE A); default " + defaultIlluminant().shortName +
                ", as in mavo. Or one of the CIE's typical LED lamps: " + ledShortNameList() +
                " (phosphor-converted blue from about 2700 K to 6600 K, a hybrid with a red LED, "
                "red-green-blue, phosphor-converted violet)"};
}

OptionDescription lampDescription() {
    return {"--lamp", nullptr, OptionKind::value, "FILE",
            "the lamp's own spectrum instead of --illuminant: a CSV file with the header "
            "wavelength_nm,power (rising wavelengths, relative power of at least 0 in any unit, "
            "straight lines between the rows, none outside them), scaled to the luminance of "
            "D65"};
}

OptionDescription observerDescription() {
    return {"--observer", nullptr, OptionKind::value, "2|10",
            "CIE 1931 2-degree (default) or CIE 1964 10-degree observer"};
}

// The caller says which mode is its default; this only moves the words "(the default)" in the help
// and sets no mode.
OptionDescription coloursDescription(ColourMode defaultMode) {
    const bool chartDefault = defaultMode == ColourMode::chart;
    // The explicit std::string makes the additions that follow string concatenation; two plain
    // literals can't be added.
    return {"--colours", nullptr, OptionKind::value, "MODE",
            std::string("chart: the colours mavo draws, the CIE 1931 RGB of the sums, scaled so "
                        "that the brightest component of the chart is 1") +
                (chartDefault ? " (the default)" : "") +
                "; srgb: the colours as an eye adapted to the illuminant sees them, for an sRGB "
                "screen or print" +
                (chartDefault ? "" : " (the default)")};
}

OptionDescription ordersDescription() {
    // Order N runs from (N - 1) * 551 to N * 551 nm, so the 3rd is 1102 to 1653 nm.
    return {"--orders", nullptr, OptionKind::value, "N|N-M",
            "only retardations of order N, or of orders N to M (the 1st is 0 to 551 nm, the 2nd "
            "551 to 1102 nm, ...)"};
}

OptionDescription rangeDescription() {
    return {"--range", nullptr, OptionKind::value, "LO-HI", "only retardations from LO to HI nm"};
}

OptionDescription thicknessDescription() {
    // For example, 270 nm in a section of 30 um gives 270 / (1000 * 30) = 0.009.
    return {"--thickness", nullptr, OptionKind::value, "UM",
            "the section's thickness in micrometres: each retardation also gets its "
            "birefringence, retardation / (1000 x UM), to 3 significant digits"};
}

OptionDescription anyBrightnessDescription() {
    // A flag takes no value, so the placeholder that value options show in the help is null.
    return {"--any-brightness", nullptr, OptionKind::flag, nullptr,
            "for a photograph, whose exposure varies: compare with each row's colour brought to "
            "the luminance of the colour looked up (its light scaled, each channel clipped at "
            "full, as a camera does), so that hue and saturation decide; rows darker than 1% of "
            "full light are left out"};
}

OptionDescription polarsDescription() {
    return {"--polars", nullptr, OptionKind::value, "P",
            "crossed (the default), parallel, circular (crossed circular polarisers: every grain at "
            "its brightest, whatever its azimuth; no --plate), or the analyser's angle to the "
            "polariser in degrees"};
}

OptionDescription azimuthDescription() {
    return {"--azimuth", nullptr, OptionKind::value, "DEG",
            "the angle of the grain's slow direction to the polariser (default 45, the diagonal "
            "position of brightest colours)"};
}

OptionDescription plateDescription() {
    // With a grain of 200 nm at 45 degrees, a plate of 550 gives 750 nm in all, and one of -550
    // gives -350, a path difference of 350 nm the other way.
    return {"--plate", nullptr, OptionKind::value, "NM",
            "an accessory plate in the slot, its slow direction at +45 degrees: its retardation in "
            "nm, signed (first-order red plate 530 to 560, quarter-wave plate 137 to 147); "
            "positive adds to a grain at 45 degrees; non-dispersive"};
}

OptionDescription dispersionDescription() {
    // The names and the table form must match what withDispersion accepts, as this text is
    // separate from its parsing.
    return {"--dispersion", nullptr, OptionKind::value, "MODEL",
            "the grain's birefringence changes with wavelength: quartz or calcite (Ghosh 1999), or a "
            "table LAMBDA:DN,LAMBDA:DN,... in nm, straight lines between the points and constant "
            "beyond them; a chart's retardations are those at 589.3 nm"};
}

}  // namespace mavo
