// mavo-view's built-in resource lines. An application defaults file for the class "MavoView"
// replaces all of them at once, so the installed defaults file must carry every one of these lines.
// The texts the program fills in (the map's progress, the answer's words) are application
// resources of the class, read in view_texts.cpp.
#include "mavo_view/fallback_resources.h"

namespace mavo {
namespace {

// The toolkit takes String (char*) but never writes through it.
constexpr String line(const char* text) { return const_cast<String>(text); }

}  // namespace

String viewFallbackResources[kViewFallbackResourceCount + 1] = {
    line("*fontList:\t-*-lucida-medium-r-*-*-12-*-*-*-*-*-iso8859-1"),
    line("*panelTitle*fontList:\t-*-lucida-bold-r-*-*-14-*-*-*-*-*-iso8859-1"),
    line("*panelTitle.labelString:\tClick a grain"),
    line("*pixelName.labelString:\tPixel"),
    line("*colourName.labelString:\tColour"),
    line("*retardationName.labelString:\tRetardation"),
    line("*orderName.labelString:\tOrder"),
    line("*otherName.labelString:\tOther order"),
    line("*flagsName.labelString:\tFlags"),
    line("*birefringenceName.labelString:\tBirefringence"),
    line("*pixelValue.labelString:\t-"),
    line("*colourValue.labelString:\t-"),
    line("*retardationValue.labelString:\t-"),
    line("*orderValue.labelString:\t-"),
    line("*otherValue.labelString:\t-"),
    line("*flagsValue.labelString:\t-"),
    line("*birefringenceValue.labelString:\t-"),
    line("*stripTitle.labelString:\tMichel-Levy chart"),
    line("*plotTitle.labelString:\tProfile: seen, fitted, nm along the line"),
    line("*status.labelString:\tClick: a pixel's answer.  Drag: a profile.  m: the map.  "
         "+ - 0: zoom.  q: quit"),
    line("*photo.background:\tgrey25"),
    line("*photo.foreground:\tyellow"),
    line("*swatch.background:\tgrey25"),
    line("*strip.background:\twhite"),
    line("*plot.background:\twhite"),
    line("*legend.background:\tgrey85"),
    line("*panel.background:\tgrey85"),
    line("*background:\tgrey85"),
    line("*foreground:\tblack"),
    line("*mapProgress:\tcomputing the map: %d %%"),
    line("*mapReady:\tthe map is shown (m hides it)"),
    line("*mapHidden:\tthe map is hidden (m shows it)"),
    line("*mapFailed:\tthe map failed: %s"),
    line("*noAnswer:\tno answer"),
    line("*noFlags:\tnone"),
    line("*noThickness:\tgive --thickness"),
    line("*answerFailed:\tcannot read the pixel: %s"),
    line("*profileShown:\tprofile: end %s nm, %s order, mean dE*ab %s"),
    line("*profileFailed:\tno profile: %s"),
    line("*mapOpacity:\t80"),
    line("*title:\tmavo-view"),
    nullptr,
};

}  // namespace mavo
