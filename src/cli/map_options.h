// The options that say what a map of a photograph reads and answers, beside the photographs'
// own: the field with the plate in and the quantity shown. mavo-chart map writes the map with
// them, mavo-view shows it with the same ones, from this one table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/photo_options.h"

namespace mavo {

enum class Quantity { retardation, birefringence };

struct MapFieldValues : PhotoValues {
    std::optional<std::string> withPlate;
    Quantity quantity = Quantity::retardation;
};

Quantity quantityOf(const std::string& text);
OptionDescription withPlateDescription();
OptionDescription quantityDescription();

// The photographs' options and those of the map's field, in the order the help lists them.
template <class Values>
std::vector<Option<Values>> mapFieldOptions() {
    return joined(photoOptions<Values>(),
                  {{withPlateDescription(), [](Values& v, const std::string& s) { v.withPlate = s; }},
                   {quantityDescription(),
                    [](Values& v, const std::string& s) { v.quantity = quantityOf(s); }}});
}

// The paragraphs of help that tell how a map reads a photograph and what its flags mean.
std::vector<std::string> mapDescription();

// Refuses values that do not go together (throws UsageError): birefringence without a thickness.
void refuseUnfitMapValues(const MapFieldValues& values);

}  // namespace mavo
