// The widget trees of the setup window and the chart dialog: names, classes, parents, the order
// of creation and the form attachments.
#include <gtest/gtest.h>

#include <Xm/DialogS.h>
#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>

#include <string>
#include <vector>

#include "mavo/chart_dialog.h"
#include "x11/app_fixture.h"

namespace mavo {
namespace {

using testing::ApplicationEnvironment;

// XtVaGetValues hands back the parent's own child array, not a copy, so it must not be freed, and
// it may go stale once children are added or destroyed. The names are therefore copied into
// strings before returning. Their order is that of the parent's child list, which the order tests
// below compare.
std::vector<std::string> childNames(Widget parent) {
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(parent, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    std::vector<std::string> names;
    for (Cardinal i = 0; i < count; ++i) {
        names.push_back(XtName(children[i]));
    }
    return names;
}

// The form is reached through one of its children because its own name holds a period, which Xt's
// widget paths read as a separator between names. Renaming labelC1 or moving it into another
// container breaks the tests that start here.
Widget setupForm() { return XtParent(ApplicationEnvironment::widget("*labelC1")); }

TEST(SetupWindow, FormIsTheManagedChildOfTheTopLevelShell) {
    Widget form = setupForm();
    EXPECT_STREQ(XtName(form), "MAVO Version 3.0");
    // Class pointers are compared for identity, so a subclass of the form would fail here too.
    EXPECT_EQ(XtClass(form), xmFormWidgetClass);
    EXPECT_EQ(XtParent(form), ApplicationEnvironment::topLevel());
    EXPECT_TRUE(XtIsManaged(form));
    EXPECT_TRUE(XtIsRealized(ApplicationEnvironment::topLevel()));
}

// Whole vectors are compared, so a missing, extra, renamed or reordered child fails. Adding a
// widget to the setup window means adding its name here at its place in the list.
TEST(SetupWindow, ChildrenInCreationOrder) {
    EXPECT_EQ(childNames(setupForm()),
              (std::vector<std::string>{"labelC1", "labelC2", "labelC3", "srcframe", "labelend",
                                        "setupsep", "setupok", "setupexit"}));
    EXPECT_EQ(childNames(ApplicationEnvironment::widget("*srcframe")),
              (std::vector<std::string>{"srctitle", "srcraw"}));
    EXPECT_EQ(childNames(ApplicationEnvironment::widget("*srcraw")),
              (std::vector<std::string>{"eew", "d32", "d33", "d40", "d50", "d55", "d65", "c",
                                        "d73", "d95", "a"}));
}

// One row of the layout table. widgetClass is the address of Motif's class variable, read through
// only when the test runs. A position counts only where the attachment on its side is
// XmATTACH_POSITION; the 0 in other rows is a filler that is not compared.
struct Attachments {
    const char* path;
    WidgetClass* widgetClass;
    const char* above;  // top widget, or nullptr when attached to the form's top
    unsigned char left, right;
    int leftPosition, rightPosition;
};

class SetupFormChild : public ::testing::TestWithParam<Attachments> {};

// Runs once for each row of the table below. The attachments are constraint resources: the form
// defines them, but they are set on and read from the child.
TEST_P(SetupFormChild, HasItsClassAndAttachments) {
    const Attachments& expected = GetParam();
    Widget w = ApplicationEnvironment::widget(expected.path);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(XtClass(w), *expected.widgetClass);
    EXPECT_TRUE(XtIsManaged(w));
    // XtVaGetValues writes through untyped pointers with the size of each resource, so these types
    // must match Motif's: unsigned char for attachments, int for positions and offsets. The
    // offsets start at -1 so that a value left unfilled cannot pass for the expected 0.
    unsigned char top = 0, bottom = 0, left = 0, right = 0;
    Widget topWidget = nullptr;
    int leftPosition = 0, rightPosition = 0, topOffset = -1, leftOffset = -1, rightOffset = -1;
    XtVaGetValues(w, XmNtopAttachment, &top, XmNbottomAttachment, &bottom, XmNleftAttachment,
                  &left, XmNrightAttachment, &right, XmNtopWidget, &topWidget,
                  XmNleftPosition, &leftPosition, XmNrightPosition, &rightPosition,
                  XmNtopOffset, &topOffset, XmNleftOffset, &leftOffset, XmNrightOffset,
                  &rightOffset, nullptr);
    if (expected.above == nullptr) {
        EXPECT_EQ(top, XmATTACH_FORM);
    } else {
        EXPECT_EQ(top, XmATTACH_WIDGET);
        // Stops the test here, since XtName on a null widget would crash the whole run.
        ASSERT_NE(topWidget, nullptr);
        EXPECT_STREQ(XtName(topWidget), expected.above);
    }
    EXPECT_EQ(bottom, XmATTACH_NONE);
    EXPECT_EQ(left, expected.left);
    EXPECT_EQ(right, expected.right);
    // The form uses a position only for a side attached by position, so it is left unchecked
    // otherwise. For setupexit the left side is checked against 55, while its right side, attached
    // to the form, skips the next check.
    if (left == XmATTACH_POSITION) {
        EXPECT_EQ(leftPosition, expected.leftPosition);
    }
    if (right == XmATTACH_POSITION) {
        EXPECT_EQ(rightPosition, expected.rightPosition);
    }
    EXPECT_EQ(topOffset, 0);
    EXPECT_EQ(leftOffset, 0);
    EXPECT_EQ(rightOffset, 0);
}

constexpr unsigned char kForm = XmATTACH_FORM;
constexpr unsigned char kPosition = XmATTACH_POSITION;

// The first six rows form a chain, each widget hanging below the one before it. Both buttons hang
// below setupsep and so share a line: setupok runs from the left edge to position 45 and setupexit
// from 55 to the right edge, leaving 45 to 55 free between them. A widget inserted into the chain
// changes the "above" name of its successor as well.
INSTANTIATE_TEST_SUITE_P(
    Layout, SetupFormChild,
    ::testing::Values(
        Attachments{"*labelC1", &xmLabelWidgetClass, nullptr, kForm, kForm, 0, 0},
        Attachments{"*labelC2", &xmLabelWidgetClass, "labelC1", kForm, kForm, 0, 0},
        Attachments{"*labelC3", &xmLabelWidgetClass, "labelC2", kForm, kForm, 0, 0},
        Attachments{"*srcframe", &xmFrameWidgetClass, "labelC3", kForm, kForm, 0, 0},
        Attachments{"*labelend", &xmLabelWidgetClass, "srcframe", kForm, kForm, 0, 0},
        Attachments{"*setupsep", &xmSeparatorWidgetClass, "labelend", kForm, kForm, 0, 0},
        Attachments{"*setupok", &xmPushButtonWidgetClass, "setupsep", kForm, kPosition, 0, 45},
        Attachments{"*setupexit", &xmPushButtonWidgetClass, "setupsep", kPosition, kForm, 55,
                    0}));

// The child type and alignments are constraint resources that the frame defines for its children,
// so they are read from the label rather than from srcframe.
TEST(SetupWindow, FrameTitleAndRadioBox) {
    Widget title = ApplicationEnvironment::widget("*srctitle");
    unsigned char childType = 0, horizontal = 0, vertical = 0;
    XtVaGetValues(title, XmNchildType, &childType, XmNchildHorizontalAlignment, &horizontal,
                  XmNchildVerticalAlignment, &vertical, nullptr);
    EXPECT_EQ(XtClass(title), xmLabelWidgetClass);
    EXPECT_EQ(childType, XmFRAME_TITLE_CHILD);
    EXPECT_EQ(horizontal, XmALIGNMENT_BEGINNING);
    EXPECT_EQ(vertical, XmALIGNMENT_BASELINE_BOTTOM);

    Widget radioBox = ApplicationEnvironment::widget("*srcraw");
    Boolean radioBehavior = False, alwaysOne = False;
    unsigned char orientation = 0;
    // Radio behaviour makes setting one toggle clear the others; radioAlwaysOne also keeps a click
    // on the set toggle from clearing it, so a choice cannot be clicked away.
    XtVaGetValues(radioBox, XmNradioBehavior, &radioBehavior, XmNradioAlwaysOne, &alwaysOne,
                  XmNorientation, &orientation, nullptr);
    EXPECT_EQ(XtClass(radioBox), xmRowColumnWidgetClass);
    EXPECT_TRUE(radioBehavior);
    EXPECT_TRUE(alwaysOne);
    EXPECT_EQ(orientation, XmVERTICAL);

    for (const std::string& name : childNames(radioBox)) {
        SCOPED_TRACE(name);
        // The period binds the name to a direct child of srcraw, as in "*srcraw.eew". With a loose
        // "*" short names such as "a" and "c" could match a widget deeper in the tree.
        Widget toggle = ApplicationEnvironment::widget("*srcraw." + name);
        unsigned char indicator = 0;
        XtVaGetValues(toggle, XmNindicatorType, &indicator, nullptr);
        EXPECT_EQ(XtClass(toggle), xmToggleButtonWidgetClass);
        EXPECT_EQ(indicator, XmONE_OF_MANY);
        EXPECT_TRUE(XtIsManaged(toggle));
    }
}

// Holds only as long as nothing in this process has shown the chart, so a test that shows it must
// not run before this one.
TEST(ChartDialog, IsBuiltButHidden) {
    ASSERT_NE(chartForm, nullptr);
    EXPECT_STREQ(XtName(chartForm), "mavo");
    EXPECT_EQ(XtClass(chartForm), xmFormWidgetClass);
    Widget shell = XtParent(chartForm);
    // Motif's dialog convenience functions create the shell themselves and name it after the child
    // with "_popup" added.
    EXPECT_STREQ(XtName(shell), "mavo_popup");
    EXPECT_EQ(XtClass(shell), xmDialogShellWidgetClass);
    EXPECT_EQ(XtParent(shell), ApplicationEnvironment::topLevel());
    // A Motif dialog shell pops up when its child is managed, so an unmanaged form means a hidden
    // dialog.
    EXPECT_FALSE(XtIsManaged(chartForm));
    EXPECT_EQ(XtWindow(canvas), 0u) << "the canvas has no window before the chart is shown";
    EXPECT_EQ(canvasDisplay, nullptr);
    EXPECT_EQ(canvasGC, nullptr);
}

TEST(ChartDialog, ChildrenAndCanvas) {
    EXPECT_EQ(childNames(chartForm),
              (std::vector<std::string>{"canvasdismis", "canvassep", "canvas"}));
    // XtNameToWidget returns null when nothing matches, hence the two assertions before the
    // widgets are used.
    Widget dismiss = XtNameToWidget(chartForm, "canvasdismis");
    Widget separator = XtNameToWidget(chartForm, "canvassep");
    ASSERT_NE(dismiss, nullptr);
    ASSERT_NE(separator, nullptr);
    EXPECT_EQ(XtClass(dismiss), xmPushButtonWidgetClass);
    EXPECT_EQ(XtClass(separator), xmSeparatorWidgetClass);
    EXPECT_EQ(XtClass(canvas), xmDrawingAreaWidgetClass);
    EXPECT_STREQ(XtName(canvas), "canvas");
    EXPECT_TRUE(XtIsManaged(canvas));

    // The expected top of one child; a null above means that it is attached to the form and its
    // top widget is not compared.
    struct Expected {
        Widget widget;
        unsigned char top;
        Widget above;
    };
    for (const Expected& e : {Expected{dismiss, XmATTACH_FORM, nullptr},
                              Expected{separator, XmATTACH_WIDGET, dismiss},
                              Expected{canvas, XmATTACH_WIDGET, separator}}) {
        SCOPED_TRACE(XtName(e.widget));
        unsigned char top = 0, left = 0, right = 0, bottom = 0;
        Widget topWidget = nullptr;
        XtVaGetValues(e.widget, XmNtopAttachment, &top, XmNtopWidget, &topWidget,
                      XmNleftAttachment, &left, XmNrightAttachment, &right, XmNbottomAttachment,
                      &bottom, nullptr);
        EXPECT_EQ(top, e.top);
        if (e.above != nullptr) {
            EXPECT_EQ(topWidget, e.above);
        }
        EXPECT_EQ(left, XmATTACH_FORM);
        EXPECT_EQ(right, XmATTACH_FORM);
        EXPECT_EQ(bottom, XmATTACH_NONE);
    }
    // Dimension is the 16-bit type of these resources; a wider variable would be only partly
    // written. The size is kept in the widget itself, so it can be read although the canvas has no
    // window yet.
    Dimension width = 0, height = 0;
    XtVaGetValues(canvas, XmNwidth, &width, XmNheight, &height, nullptr);
    EXPECT_EQ(width, 570);
    EXPECT_EQ(height, 1100);
}

}  // namespace
}  // namespace mavo
