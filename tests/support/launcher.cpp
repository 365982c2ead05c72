// Launcher for the processes a test starts: launcher PARENT_PID SIGNAL PROGRAM [ARGUMENT...]
// Asks the kernel to send SIGNAL when the test program (PARENT_PID) ends, then executes PROGRAM
// (looked up in PATH). A test program that dies without its destructors (an X error, a failed
// assertion in a library) thus leaves no server or client behind for CTest to wait on. The signal
// stays set across the exec; it is tied to the thread that started us, the test's main thread.
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4) {
        return 127;
    }
    const pid_t parent = static_cast<pid_t>(std::atol(argv[1]));
    prctl(PR_SET_PDEATHSIG, std::atoi(argv[2]));
    if (getppid() != parent) {
        return 127;  // the test ended before the signal was asked for
    }
    execvp(argv[3], argv + 3);
    return 127;
}
