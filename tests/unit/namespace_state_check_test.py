#!/usr/bin/env python3
"""The state check itself, on small source trees made in a temporary directory: it must find a
writable variable wherever it stands, after a const member function's body as before one, and a
function's own writable static, and pass what is no state (constants, a function's constant
tables, a thread's room reached through a function).

Usage: namespace_state_check_test.py CHECK_SCRIPT
"""
import pathlib
import subprocess
import sys
import tempfile

CASES = [
    # (what the source shows, its text, the variable the check must name or None)
    ("a variable after a const member function",
     "int Grid::size() const {\n    return 4;\n}\n\nint counter = 0;\n", "counter"),
    ("a variable after a noexcept function",
     "void Grid::clear() noexcept {\n}\n\nstatic double last;\n", "last"),
    ("a thread's room at namespace scope",
     "namespace {\nstruct Room {\n    int rows;\n};\nthread_local Room room;\n}  // namespace\n",
     "room"),
    ("a braced initialiser of a constant",
     "constexpr int kSizes[] = {1, 2};\nconst Table kTable{3};\n", None),
    ("a thread's room reached through a function",
     "Room& room() {\n    thread_local Room kept;\n    return kept;\n}\n", None),
    ("a function's own static, shared by every thread that calls it",
     "std::string& lastWarning() {\n    static std::string kept;\n    return kept;\n}\n", "kept"),
    ("a static in a member function defined in its class",
     "struct Lanes {\n    static int next() {\n        static std::atomic<int> count{0};\n"
     "        return count++;\n    }\n};\n", "count"),
    ("a static made by a constructor call, in a lambda",
     "void draw() {\n    auto once = [] {\n        static Table table(3);\n    };\n    once();\n}\n",
     "table"),
    ("a function's constant tables",
     "double level(int i) {\n    static const double kTable[] = {1, 2};\n"
     "    static constexpr int kSize = 2;\n    static const std::array<double, 2> linear = [] {\n"
     "        return std::array<double, 2>{};\n    }();\n    return kTable[i % kSize] + linear[0];\n}\n",
     None),
]


def main():
    check = sys.argv[1]
    failures = []
    for label, text, name in CASES:
        with tempfile.TemporaryDirectory() as src:
            path = pathlib.Path(src) / "engine" / "grid.cpp"
            path.parent.mkdir()
            path.write_text("namespace mavo {\n" + text + "}  // namespace mavo\n")
            run = subprocess.run([sys.executable, check, src], capture_output=True, text=True)
            found = run.returncode != 0 and name is not None and f": {name} can be written" in run.stdout
            passed = run.returncode == 0 and name is None
            if not (found or passed):
                failures.append(f"{label}: status {run.returncode}, output {run.stdout.strip()!r}")
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print(f"{len(CASES)} sources checked as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
