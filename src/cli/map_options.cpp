// The map's field options: their values, their help, and the map's description.
#include "cli/map_options.h"

#include "cli/usage_error.h"
#include "text/message_text.h"

namespace mavo {

// Supplies what is particular to the map's own options: the reading of the --quantity value, the
// help entries of --quantity and --with-plate, the long description, and one check across options.
// The table built by mapFieldOptions calls quantityOf as it stores a value, so a bad word is
// refused there. refuseUnfitMapValues looks at two values at once, so it has to run after the
// whole command line is stored: --thickness may come after --quantity.
Quantity quantityOf(const std::string& text) {
    if (text == "retardation") {
        return Quantity::retardation;
    }
    if (text == "birefringence") {
        return Quantity::birefringence;
    }
    throw UsageError("unknown quantity " + quotedArgument(text) +
                     ": use retardation or birefringence");
}

// The nullptr is the alias, so there is no short form. With OptionKind::value, readCommandLine
// demands a value and refuses a second --with-plate.
OptionDescription withPlateDescription() {
    return {"--with-plate", nullptr, OptionKind::value, "IMAGE",
            "the same field photographed with the --plate in: each pixel is matched as a pair, "
            "as lookup --with-plate does, the plate's sense found per pixel (the CSV's plate "
            "column: add or sub)"};
}

OptionDescription quantityDescription() {
    // The default named in this text is the initialiser of MapFieldValues::quantity, and the need
    // for --thickness is enforced by refuseUnfitMapValues; a change to either has to be made here
    // too.
    return {"--quantity", nullptr, OptionKind::value, "Q",
            "retardation (nm, the default) or birefringence (needs --thickness) in the TIFF and "
            "the legend"};
}

// Each element is one paragraph. Neighbouring literals join with nothing between them, so every
// piece but a paragraph's last must end in a space or two words run together. The figures, such as
// dE*ab 10 and three stage angles, are plain text and do not follow any constant.
std::vector<std::string> mapDescription() {
    return {
        "Reads the retardation of every pixel of a photograph taken between crossed polarisers, "
        "by the comparison of lookup: the nearest place of the chart, each distinct colour "
        "searched once. IMAGE is an 8- or 16-bit PNG, JPEG, TIFF or WebP image (no other "
        "format is read), taken as sRGB; a grey image is a colourless one (R = G = B), an "
        "alpha band is dropped, EXIF orientation is not applied.",
        "Give --flat, a photograph of the open field: each pixel then becomes the share of "
        "the lamp's light the specimen passes, which is what the chart computes. Without it, "
        "--white gives the open field's levels, or they are estimated from the image and "
        "printed. A grain off the diagonal is dimmed: each row is compared as it is or dimmed, "
        "never brightened. --ppl, the photograph of the same field with the analyser out, "
        "is each pixel's own open field, a grain's absorption divided out too. --camera and "
        "--linear read a camera's own linear channels; --calibration reads a camera's JPEGs "
        "(its colour matrix and picture style) through the calibration mavo-chart calibrate "
        "fitted from its photograph of a wedge.",
        "Each pixel may be flagged: dark (too little light to carry a hue: no answer), "
        "clipped (a channel "
        "at full scale), ambiguous (a place of another order within --margin of the nearest), "
        "unlike (even the nearest is farther than dE*ab 10), lower-bound (a grey of the first "
        "order, which a grain off the diagonal shows dimmed: the least retardation that fits, "
        "the grain on the diagonal: turn the stage to its brightest, or take a stage series, "
        "for the exact value; pale in the PNG), brighter (a channel brighter than the open "
        "field, which no grain between crossed polars can be: the analyser out, or the open "
        "field wrong).",
        "A grain off the diagonal shows its colour dimmed. Photographs of one field at several "
        "stage angles (--stage, at least three distinct modulo 90) tell each pixel's colour on "
        "the diagonal and its extinction angle by a fit of S sin^2(2(angle - extinction)) per "
        "channel; the colour on the diagonal is answered as one photograph at 45 degrees "
        "would be."};
}

void refuseUnfitMapValues(const MapFieldValues& values) {
    // Birefringence is the retardation divided by 1000 times the thickness: 300 nm through 30 µm
    // is 0.01, and without a thickness there is nothing to divide by. Only the presence of a
    // thickness is tested; one given with the quantity left at retardation passes.
    if (values.quantity == Quantity::birefringence && !values.thicknessUm) {
        throw UsageError("--quantity birefringence needs --thickness UM");
    }
}

}  // namespace mavo
