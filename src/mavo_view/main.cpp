// Process entry.
#include "mavo_view/view_start.h"

// Hands the arguments to runViewer, whose result becomes the exit status.
int main(int argc, char** argv) {
    return mavo::runViewer(argc, argv);
}
