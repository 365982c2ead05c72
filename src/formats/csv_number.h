// Numbers in the project's CSV files, all in one form: the shortest text that reads back as the
// same number, as std::to_chars gives it ("347.5", "0.4243448250998967", "2.7e-08"). A reader gets
// every bit the program holds and no digit more.
#pragma once

#include <string>

namespace mavo {

// Appends `value` and a comma to `line`.
void appendCsvNumber(std::string& line, double value);

// Appends `value`, a number the program holds as a float (the map's fields), and a comma: the
// shortest text that reads back as that float, not the float's digits widened to a double's.
void appendCsvNumber(std::string& line, float value);

}  // namespace mavo
