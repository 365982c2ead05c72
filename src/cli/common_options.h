// The options that several commands share, declared once: the light (--illuminant or --lamp,
// --observer, --colours), the optics of the microscope (--polars, --azimuth, --plate, --dispersion) and the
// limits of an answer (--orders, --range), with the readers of their values. A command's values
// hold a `light` member (an `optics` member for the optics, a `limits` member for the limits) and
// add these options to its table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/clashing_files.h"
#include "cli/option_table.h"
#include "colorimetry/illuminant_choices.h"
#include "retardation/chart_rows.h"
#include "retardation/optics.h"
#include "retardation/retardation_lookup.h"

namespace mavo {

// Which light, seen by which observer, in which colours.
struct Light {
    int illuminantCode = defaultIlluminant().code;  // as mavo starts
    bool illuminantNamed = false;                   // --illuminant given
    std::optional<std::string> lamp;                // --lamp: the lamp's file, instead
    int observerCode = 1;                           // CIE 1931 2°
    std::optional<ColourMode> colours;              // the command's default when not given

    ColourMode coloursOr(ColourMode fallback) const { return colours.value_or(fallback); }
};

// The microscope as the command line sets it, and the name of the dispersion for a reader.
struct OpticsChoice {
    Optics optics;
    // "quartz dispersion", "birefringence from a table at 3 wavelengths"; "" for none
    std::string dispersionName;
};

// The largest accessory plate taken, in nm either way: beyond a few orders a plate is no longer
// an accessory of the microscope.
constexpr double kLargestPlateNm = 10000.0;

// Values of the shared options. Throw UsageError naming what is wrong.
double analyserOf(const std::string& text);
// The microscope with --polars `text` (crossed, parallel, circular or an angle), or with --plate
// `text`: circular polars take no plate between them. Throw UsageError.
Microscope withPolars(Microscope microscope, const std::string& text);
Microscope withPlate(Microscope microscope, const std::string& text);
double azimuthOf(const std::string& text);
double plateOf(const std::string& text);
// quartz, calcite, or LAMBDA:DN,LAMBDA:DN,... (nm, birefringence).
OpticsChoice withDispersion(OpticsChoice choice, const std::string& text);

// A pair seen without and with the plate needs a plate, and a grain out of extinction, where the
// plate can tell its sense. `seen` names the second sighting ("colour", "image"). Throws
// UsageError.
void requirePlatePair(const OpticsChoice& choice, const std::string& seen);

// A chart's rows take their nominal retardation at 589.3 nm: refuses a dispersion with almost no
// birefringence there. Throws UsageError.
void requireChartDispersion(const OpticsChoice& choice);
int illuminantCodeOf(const std::string& name);
// The light with --illuminant `name`, or with --lamp `path`: the two are refused together.
// Throw UsageError.
Light withIlluminant(Light light, const std::string& name);
Light withLamp(Light light, const std::string& path);
// The illuminant the light's charts are computed under: the named one, or the lamp read from its
// file (std::runtime_error with one line for a file that is no lamp).
Illuminant illuminantOf(const Light& light);
// The light's name for a reader: "d68", "led-b1", or "lamp halogen.csv" by the lamp's file.
std::string illuminantNameOf(const Light& light);
// The files the light is read from, for refuseClashingFiles: the --lamp file, or none.
std::vector<NamedFile> lightFiles(const Light& light);
// Refuses an --output (not "-") that would replace a file the light is read from. Throws
// UsageError.
void refuseOutputOverLight(const std::string& output, const Light& light);
int observerCodeOf(const std::string& degrees);
ColourMode colourModeOf(const std::string& name);
LookupLimits withOrders(LookupLimits limits, const std::string& text);
LookupLimits withRange(LookupLimits limits, const std::string& text);

// The largest birefringence any option takes: no mineral comes near it (rutile is below 0.3).
constexpr double kLargestBirefringence = 1.0;

// A thickness in micrometres, above 0 and at most a centimetre (far beyond any section, yet every
// length on a chart stays a plain number). Throws UsageError that names `option`.
constexpr double kLargestThicknessUm = 10000.0;
double thicknessOf(const std::string& option, const std::string& text);
// --max-birefringence: above 0, at most kLargestBirefringence. Throws UsageError.
double maxBirefringenceOf(const std::string& text);
// --minerals NAME,NAME,...: the largest birefringence among the named minerals of the table.
// Throws UsageError for a name not in it, naming those that are.
double mineralsBirefringenceOf(const std::string& text);
// A section's thickness when --minerals is given without --thickness: the standard thin section.
constexpr double kStandardThicknessUm = 30.0;

// The descriptions, for the tables below and for the help of each command.
OptionDescription illuminantDescription();
OptionDescription lampDescription();
OptionDescription observerDescription();
OptionDescription coloursDescription(ColourMode defaultMode);
OptionDescription ordersDescription();
OptionDescription rangeDescription();
OptionDescription polarsDescription();
OptionDescription azimuthDescription();
OptionDescription plateDescription();
OptionDescription dispersionDescription();
OptionDescription thicknessDescription();
OptionDescription maxBirefringenceDescription();
OptionDescription mineralsDescription();
OptionDescription anyBrightnessDescription();

template <class Values>
std::vector<Option<Values>> lightOptions(ColourMode defaultColours) {
    return {
        {illuminantDescription(),
         [](Values& v, const std::string& s) { v.light = withIlluminant(v.light, s); }},
        {lampDescription(), [](Values& v, const std::string& s) { v.light = withLamp(v.light, s); }},
        {observerDescription(),
         [](Values& v, const std::string& s) { v.light.observerCode = observerCodeOf(s); }},
        {coloursDescription(defaultColours),
         [](Values& v, const std::string& s) { v.light.colours = colourModeOf(s); }},
    };
}

template <class Values>
std::vector<Option<Values>> opticsOptions() {
    return {
        {polarsDescription(),
         [](Values& v, const std::string& s) { v.optics.optics.microscope = withPolars(v.optics.optics.microscope, s); }},
        {azimuthDescription(),
         [](Values& v, const std::string& s) { v.optics.optics.microscope.azimuthDeg = azimuthOf(s); }},
        {plateDescription(),
         [](Values& v, const std::string& s) { v.optics.optics.microscope = withPlate(v.optics.optics.microscope, s); }},
        {dispersionDescription(),
         [](Values& v, const std::string& s) { v.optics = withDispersion(v.optics, s); }},
    };
}

template <class Values>
std::vector<Option<Values>> limitOptions() {
    return {
        {ordersDescription(), [](Values& v, const std::string& s) { v.limits = withOrders(v.limits, s); }},
        {rangeDescription(), [](Values& v, const std::string& s) { v.limits = withRange(v.limits, s); }},
    };
}

// How a colour is compared with the rows: --thickness (a `thicknessUm` member) and
// --any-brightness (a `comparison` member), for every command that looks colours up.
template <class Values>
std::vector<Option<Values>> comparisonOptions() {
    return {
        {thicknessDescription(),
         [](Values& v, const std::string& s) { v.thicknessUm = thicknessOf("--thickness", s); }},
        {maxBirefringenceDescription(),
         [](Values& v, const std::string& s) { v.maxBirefringence = maxBirefringenceOf(s); }},
        {mineralsDescription(),
         [](Values& v, const std::string& s) {
             v.mineralsBirefringence = mineralsBirefringenceOf(s);
         }},
        {anyBrightnessDescription(),
         [](Values& v, const std::string&) { v.comparison = Comparison::anyBrightness; }},
    };
}

// The values of every command that compares colours with the chart (lookup, map, profile): its
// own values derive from these, and its table starts with comparedColourOptions<Values>().
struct ColourComparisonValues {
    Light light;
    OpticsChoice optics;
    LookupLimits limits;
    Comparison comparison = Comparison::dimmed;
    std::optional<double> thicknessUm;
    std::optional<double> maxBirefringence;
    std::optional<double> mineralsBirefringence;  // --minerals: the largest of theirs
};

// The limits with --max-birefringence applied: no retardation above 1000 · thickness · DN; and
// with --minerals, no retardation above what the most birefringent of them shows at the
// thickness (30 µm without --thickness). Throws UsageError for --max-birefringence without
// --thickness, and for --minerals with --max-birefringence.
LookupLimits comparedLimits(const ColourComparisonValues& values);

// `first` followed by `then`: tables are put together from the shared parts and a command's own.
template <class Values>
std::vector<Option<Values>> joined(std::vector<Option<Values>> first,
                                   const std::vector<Option<Values>>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// The light (srgb colours by default), the optics, the limits and the comparison.
template <class Values>
std::vector<Option<Values>> comparedColourOptions() {
    return joined(joined(joined(lightOptions<Values>(ColourMode::srgb), opticsOptions<Values>()),
                         limitOptions<Values>()),
                  comparisonOptions<Values>());
}

}  // namespace mavo
