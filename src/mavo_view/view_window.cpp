// The window's widgets: sizes and attachments here, every text, font and colour from resources.
#include "mavo_view/view_window.h"

#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/Label.h>
#include <Xm/Protocols.h>
#include <Xm/RowColumn.h>

#include <string>

#include "mavo_view/line_profile.h"
#include "mavo_view/map_overlay.h"
#include "mavo_view/michel_levy_strip.h"
#include "mavo_view/photo_area.h"
#include "mavo_view/view_input.h"
#include "mavo_view/view_state.h"

namespace mavo {
namespace {

// Builds the window's widget tree and connects its events to the painting and input functions. A
// form can attach a widget only to a sibling that already exists, so the order is fixed: the
// status line, the panel above it at the right, the legend, and last the photograph that fills
// what is left. Widgets needed after building are kept in viewWidgets, which buildPanel() also
// reads while the window is being built. The callbacks carry no client data and work on the
// process-wide state.
constexpr Dimension kPhotoWidth = 800;
constexpr Dimension kPhotoHeight = 600;
constexpr Dimension kLegendHeightPixels = 96;
constexpr Dimension kPanelWidth = 380;
constexpr Dimension kStripHeight = 268;
constexpr Dimension kPlotHeight = 200;
constexpr Dimension kSwatchHeight = 24;
constexpr Dimension kNameWidth = 120;

// The rows' label names: NAMEName and NAMEValue.
const char* const kRowNames[kPanelRows] = {"pixel", "colour", "retardation", "order",
                                           "other", "flags", "birefringence"};

void photoExposeCallback(Widget, XtPointer, XtPointer) { paintPhoto(); }

void photoResizeCallback(Widget, XtPointer, XtPointer) {
    // Cleared before painting, because paintPhoto() runs at once and would otherwise find the view
    // still marked as placed for the old size.
    viewPlace.fitted = false;  // fitted again to the new size
    paintPhoto();
}

void legendExposeCallback(Widget, XtPointer, XtPointer) { paintLegend(); }
void stripExposeCallback(Widget, XtPointer, XtPointer) { paintStrip(); }
void plotExposeCallback(Widget, XtPointer, XtPointer) { paintPlot(); }

// quitViewer() does not return, so no widget is destroyed here and control never goes back to the
// toolkit.
void closedCallback(Widget, XtPointer, XtPointer) { quitViewer(); }

// Makes the strip and the plot. Zero margins leave the whole area to the drawing, and with
// traversal off the area does not take the keyboard focus from the photograph, whose handler reads
// the keys. The caller still has to attach the area with stack().
Widget drawingArea(const char* name, Widget parent, Dimension width, Dimension height,
                   XtCallbackProc expose) {
    Widget area = XtVaCreateManagedWidget(name, xmDrawingAreaWidgetClass, parent, XmNwidth, width,
                                          XmNheight, height, XmNmarginWidth, 0, XmNmarginHeight,
                                          0, XmNtraversalOn, False, nullptr);
    XtAddCallback(area, XmNexposeCallback, expose, nullptr);
    return area;
}

// `child` of the panel's form under `above` (the form's top for none), across the form.
void stack(Widget child, Widget above) {
    // Attached at both sides, the child follows the panel's width. XmNtopWidget may be null for
    // the first child, since the form ignores it when the top is attached to the form itself.
    XtVaSetValues(child, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
                  XmNtopAttachment, above == nullptr ? XmATTACH_FORM : XmATTACH_WIDGET,
                  XmNtopWidget, above, nullptr);
}

// The rows of the answer: names in a column at the left, values beside them. A value keeps its
// label's size, so that a longer answer never asks the window to be laid out anew.
Widget buildAnswers(Widget panel) {
    Widget answers = XtVaCreateManagedWidget("answers", xmFormWidgetClass, panel, nullptr);
    Widget above = nullptr;
    // The index serves both kRowNames and viewWidgets.values, so the names must stay in the order
    // of PanelRow: kFlagsRow is 5, and kRowNames[5] is "flags". A row added to one must be added
    // to the other at the same place.
    for (int i = 0; i < kPanelRows; ++i) {
        // The temporary string lives until the call returns, which is long enough because Xt keeps
        // a widget's name in its own form. The resulting names, such as "pixelName", are what
        // resource files use to set the label's text.
        Widget name = XtVaCreateManagedWidget(
            (std::string(kRowNames[i]) + "Name").c_str(), xmLabelWidgetClass, answers,
            XmNalignment, XmALIGNMENT_BEGINNING, XmNrecomputeSize, False, XmNwidth, kNameWidth,
            XmNleftAttachment, XmATTACH_FORM, XmNtopAttachment,
            above == nullptr ? XmATTACH_FORM : XmATTACH_WIDGET, XmNtopWidget, above, nullptr);
        // The value gets the width the name leaves, 380 - 120 = 260 pixels.
        // XmATTACH_OPPOSITE_WIDGET lines its top up with the top of the name beside it, where
        // XmATTACH_WIDGET would put it underneath.
        viewWidgets.values[i] = XtVaCreateManagedWidget(
            (std::string(kRowNames[i]) + "Value").c_str(), xmLabelWidgetClass, answers,
            XmNalignment, XmALIGNMENT_BEGINNING, XmNrecomputeSize, False, XmNwidth,
            kPanelWidth - kNameWidth, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, name,
            XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment, XmATTACH_OPPOSITE_WIDGET,
            XmNtopWidget, name, nullptr);
        // Only the names are chained from row to row, so their heights alone set the spacing of
        // the rows.
        above = name;
    }
    return answers;
}

Widget buildPanel(Widget form) {
    // XmRESIZE_NONE keeps the panel from changing its size when a child asks for another one. The
    // bottom attachment reads viewWidgets.status, so the status line must have been created first.
    Widget panel = XtVaCreateManagedWidget(
        "panel", xmFormWidgetClass, form, XmNwidth, kPanelWidth, XmNresizePolicy, XmRESIZE_NONE,
        XmNtopAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment,
        XmATTACH_WIDGET, XmNbottomWidget, viewWidgets.status, nullptr);
    Widget title = XtVaCreateManagedWidget("panelTitle", xmLabelWidgetClass, panel, XmNalignment,
                                           XmALIGNMENT_BEGINNING, nullptr);
    stack(title, nullptr);
    Widget answers = buildAnswers(panel);
    stack(answers, title);
    // The swatch has no expose callback, unlike the strip and the plot: its colour can only be the
    // window's background, which the X server repaints by itself.
    viewWidgets.swatch = XtVaCreateManagedWidget("swatch", xmDrawingAreaWidgetClass, panel,
                                                 XmNheight, kSwatchHeight, XmNtraversalOn, False,
                                                 nullptr);
    stack(viewWidgets.swatch, answers);
    Widget stripTitle = XtVaCreateManagedWidget("stripTitle", xmLabelWidgetClass, panel,
                                                XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
    stack(stripTitle, viewWidgets.swatch);
    viewWidgets.strip = drawingArea("strip", panel, kPanelWidth, kStripHeight, stripExposeCallback);
    stack(viewWidgets.strip, stripTitle);
    Widget plotTitle = XtVaCreateManagedWidget("plotTitle", xmLabelWidgetClass, panel,
                                               XmNalignment, XmALIGNMENT_BEGINNING, nullptr);
    stack(plotTitle, viewWidgets.strip);
    viewWidgets.plot = drawingArea("plot", panel, kPanelWidth, kPlotHeight, plotExposeCallback);
    stack(viewWidgets.plot, plotTitle);
    // The plot is the only child of the panel attached at the bottom as well as the top, so it
    // takes up the height left over when the window is resized; the widgets above it keep theirs.
    XtVaSetValues(viewWidgets.plot, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    return panel;
}

}  // namespace

void buildViewWindow(Widget shell, XtAppContext appContext) {
    viewWidgets.shell = shell;
    Widget form = XtVaCreateManagedWidget("view", xmFormWidgetClass, shell, nullptr);
    // Created before its siblings because the panel and the legend both rest on it. It has no top
    // attachment, so its height comes from the label itself.
    viewWidgets.status = XtVaCreateManagedWidget(
        "status", xmLabelWidgetClass, form, XmNalignment, XmALIGNMENT_BEGINNING,
        XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment,
        XmATTACH_FORM, nullptr);
    Widget panel = buildPanel(form);
    // Without a top attachment the legend keeps its 96 pixels, and a taller window gives the extra
    // height to the photograph above.
    viewWidgets.legend = XtVaCreateManagedWidget(
        "legend", xmDrawingAreaWidgetClass, form, XmNheight, kLegendHeightPixels, XmNmarginWidth,
        0, XmNmarginHeight, 0, XmNtraversalOn, False, XmNleftAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_WIDGET, XmNrightWidget, panel, XmNbottomAttachment,
        XmATTACH_WIDGET, XmNbottomWidget, viewWidgets.status, nullptr);
    XtAddCallback(viewWidgets.legend, XmNexposeCallback, legendExposeCallback, nullptr);
    // Attached on all four sides, the photograph takes up every change in the window's size; 800
    // by 600 is only its starting size. Traversal is on so that it can hold the keyboard focus and
    // receive key presses.
    viewWidgets.photo = XtVaCreateManagedWidget(
        "photo", xmDrawingAreaWidgetClass, form, XmNwidth, kPhotoWidth, XmNheight, kPhotoHeight,
        XmNmarginWidth, 0, XmNmarginHeight, 0, XmNtraversalOn, True, XmNtopAttachment,
        XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_WIDGET,
        XmNrightWidget, panel, XmNbottomAttachment, XmATTACH_WIDGET, XmNbottomWidget,
        viewWidgets.legend, nullptr);
    XtAddCallback(viewWidgets.photo, XmNexposeCallback, photoExposeCallback, nullptr);
    XtAddCallback(viewWidgets.photo, XmNresizeCallback, photoResizeCallback, nullptr);
    // ButtonMotionMask reports movement only while a button is held, which is what a drag needs.
    // The wheel needs no mask of its own, as X delivers its steps as button presses. The
    // application context travels to photoInput() as client data.
    XtAddEventHandler(viewWidgets.photo,
                      ButtonPressMask | ButtonReleaseMask | ButtonMotionMask | KeyPressMask, False,
                      photoInput, appContext);
    // Closing the window through the window manager ends mavo-view, status 0.
    XtVaSetValues(shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
    // With XmDO_NOTHING, Motif leaves the shell alone and the callback below is what acts on the
    // request. Under the default response the shell would be destroyed while the event loop went
    // on running.
    Atom deleteWindow = XmInternAtom(XtDisplay(shell), const_cast<char*>("WM_DELETE_WINDOW"), False);
    XmAddWMProtocolCallback(shell, deleteWindow, closedCallback, nullptr);
}

}  // namespace mavo
