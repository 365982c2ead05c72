// A small Motif program with one fault of its own, named on its command line, for checking that
// the sanitizer set-up of the tests catches such a fault in a child process and names where it
// comes from. The leaks are made inside a callback that the toolkit calls, so their stacks pass
// through the toolkit as the program's own leaks would.
#include <X11/Intrinsic.h>
#include <Xm/PushB.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace mavo::testing {
namespace {

std::string fault;

// Out of line, so that the compiler cannot see the size of the buffer: only ASan can.
__attribute__((noinline)) void fill(char* buffer, int size) {
    for (int i = 0; i < size; ++i) {
        buffer[i] = static_cast<char>(i);
    }
}

void probeActivateCallback(Widget, XtPointer, XtPointer) {
    if (fault == "leak") {
        char* volatile lost = new char[1234];
        lost[0] = 1;
    } else if (fault == "toolkit-allocated-leak") {
        char* volatile lost = XtMalloc(2345);
        lost[0] = 1;
    }
}

}  // namespace
}  // namespace mavo::testing

int main(int argc, char** argv) {
    using namespace mavo::testing;
    XtAppContext appContext = nullptr;
    Widget topLevel = XtAppInitialize(&appContext, "probe", nullptr, 0, &argc, argv, nullptr,
                                      nullptr, 0);
    fault = argc > 1 ? argv[1] : "";
    Widget button = XmCreatePushButton(topLevel, const_cast<char*>("button"), nullptr, 0);
    XtAddCallback(button, XmNactivateCallback, probeActivateCallback, nullptr);
    XtCallCallbacks(button, XmNactivateCallback, nullptr);

    volatile int index = 8;
    if (fault == "heap-overflow") {
        char* buffer = new char[8];
        fill(buffer, index + 1);
        delete[] buffer;
    }
    volatile int largest = INT_MAX;
    if (fault == "undefined") {
        return largest + index > 0 ? 0 : 1;
    }
    std::exit(0);
}
