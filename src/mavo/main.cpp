// Process entry.
#include "mavo/application.h"

// The returned status becomes the exit status, for instance after --version.
int main(int argc, char** argv) {
    return mavo::runApplication(argc, argv);
}
