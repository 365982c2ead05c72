// The setup window's OK action: computes the chart for the selected illuminant and has it shown.
#pragma once

#include <X11/Intrinsic.h>

namespace mavo {

// activateCallback of the OK button: runs the whole computation for the selected illuminant,
// then shows the chart dialog and paints the chart.
void okActivateCallback(Widget widget, XtPointer clientData, XtPointer callData);

}  // namespace mavo
