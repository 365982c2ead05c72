#!/usr/bin/env python3
"""Process-wide state lives in the desktop programs' folders only, src/mavo and src/mavo_view, where
each keeps its tables and handles (mavo/chart_state.h, mavo_view/view_state.h). Every other folder of src/ holds values: a variable at namespace scope there is
const or constexpr, and so is a function's own static (which every thread that calls the function
shares). Reads every .h and .cpp of src/ outside those folders and fails, naming the file and line, on a
namespace-scope variable (or extern declaration) or a function's static that can be written. A
thread's own (thread_local) variable inside a function is no shared state.

The exceptions are named below, each with its reason: a callback of C's, a signal handler's among
them, reaches only what has static storage.

Usage: namespace_state_check.py SRC_DIR
"""
import pathlib
import re
import sys

# The folders that hold the desktop programs' shared state.
STATE_FOLDERS = ("mavo", "mavo_view")

# (file below src, variable): state that cannot be anything but process-wide, with the reason.
ALLOWED = {
    # The handler that removes the half-written files on SIGXFSZ, and the one thread that takes
    # SIGINT, SIGTERM and SIGHUP for the whole process, reach the files' names only through static
    # storage.
    ("output/temporary_file.cpp", "slots"),
    ("output/temporary_file.cpp", "outputPlaced"),
    ("output/temporary_file.cpp", "slotsLock"),
    ("output/temporary_file.cpp", "signalsTaken"),
    # GLib's log handler, called on whichever thread of libvips' warned, keeps the warning for the
    # thread that reports the failure: under its lock.
    ("imaging/vips_library.cpp", "lastWarning"),
    # The lanes of a count are handed out to threads in turn, by one atomic counter.
    ("retardation/thread_counts.h", "nextCountLane"),
    ("retardation/thread_counts.cpp", "nextCountLane"),
}

NOT_VARIABLES = re.compile(
    r"^(using|typedef|template|namespace|static_assert|friend|struct|class|enum|union|"
    r"extern\s+\"C\"\s*$)\b")
WORD = re.compile(r"[A-Za-z_]\w*")
# A function's parameter list and the qualifiers after it (a const member function's body follows
# "const", which would otherwise read as the name before a braced initialiser).
FUNCTION_QUALIFIED = re.compile(r"\)\s*((const|volatile|noexcept|override|final|&|&&)\s*)+$")


def strip(text):
    """The source with comments, string and character literals and preprocessor lines blanked,
    line breaks kept so that offsets still give line numbers."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (j - i - 1) + c)
            i = j + 1
        elif c == "#" and (i == 0 or text[i - 1] == "\n" or text[:i].rsplit("\n", 1)[-1].strip() == ""):
            j = i
            while True:
                k = text.find("\n", j)
                if k < 0:
                    k = n
                    break
                if text[k - 1] != "\\":
                    break
                j = k + 1
            out.append(re.sub(r"[^\n]", " ", text[i:k]))
            i = k
        else:
            out.append(c)
            i += 1
    return "".join(out)


def skip_braces(text, i):
    """Index just after the brace that closes the one at text[i]."""
    depth = 0
    while i < len(text):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def outside_angles(text):
    """The text with template arguments left out: std::array<const T*, 3> x is std::array x."""
    out, depth = [], 0
    for c in text:
        if c == "<":
            depth += 1
        elif c == ">" and depth > 0:
            depth -= 1
        elif depth == 0:
            out.append(c)
    return "".join(out)


def is_mutable(statement):
    """True for a variable declaration that can be written; False for anything else."""
    s = " ".join(statement.split())
    if not s or NOT_VARIABLES.match(s) or s.startswith("extern \"C\""):
        return False
    # An operator's definition (operator= among them, whose "=" is no initialiser).
    if re.search(r"\boperator\b", s):
        return False
    head = outside_angles(s.split("=", 1)[0])
    # A function declaration: a parameter list right after the name (a pointer to a function
    # has "(*" there instead).
    if re.search(r"\w\s*\((?!\s*\*)", head):
        return False
    words = WORD.findall(head)
    if "constexpr" in words:
        return False
    if "const" not in words:
        return True
    # const before a pointer's star makes what it points to const, not the pointer.
    if "*" in head:
        return not re.search(r"\*\s*const\b", head)
    return False


def declared_name(statement):
    head = " ".join(statement.split()).split("=", 1)[0]
    pointer = re.search(r"\(\s*\*\s*(\w+)", head)
    if pointer:
        return pointer.group(1)
    head = re.sub(r"[\[{(].*$", "", head)
    names = WORD.findall(head)
    return names[-1] if names else "?"


def scan(text, begin, end):
    """(statements, bodies) of the scope text[begin:end]: (offset, statement) for each statement
    at that scope, and (kind, start, end) for each function or class body directly in it."""
    statements, bodies = [], []
    start = begin
    i = begin
    while i < end:
        c = text[i]
        if c == ";":
            statements.append((start, text[start:i]))
            start = i + 1
        elif c == "{":
            before = " ".join(text[start:i].split())
            if before.count("(") > before.count(")"):
                i = skip_braces(text, i)  # a braced argument of an initialiser
                continue
            if re.match(r"^(inline\s+)?namespace\b", before) or re.match(r'^extern\s+"C"$', before):
                start = i + 1  # a namespace: its statements are at namespace scope too
            elif re.search(r"(=|\w|\]|>)$", before) and not re.match(
                    r"^(template\b.*)?(struct|class|enum|union)\b", before) and not re.search(
                    FUNCTION_QUALIFIED, before):
                i = skip_braces(text, i)  # an initialiser; the statement goes on to its ';'
                continue
            else:
                close = skip_braces(text, i)
                kind = "class" if re.match(r"^(template\b.*)?(struct|class|union)\b", before) else (
                    "enum" if re.match(r"^enum\b", before) else "function")
                bodies.append((kind, i + 1, close - 1))
                i = close
                while i < len(text) and text[i] in " \t\n":
                    i += 1
                if i < len(text) and text[i] == ";":
                    i += 1
                start = i
                continue
        elif c == "}":
            start = i + 1  # the end of a namespace
        i += 1
    return statements, bodies


def namespace_statements(text):
    """(offset, statement) for each statement at namespace scope: outside functions and classes."""
    return scan(text, 0, len(text))[0]


def function_bodies(text):
    """(start, end) of every function body, members' bodies inside classes among them."""
    found = []
    pending = [body for body in scan(text, 0, len(text))[1]]
    while pending:
        kind, start, end = pending.pop()
        if kind == "function":
            found.append((start, end))
        elif kind == "class":
            pending.extend(scan(text, start, end)[1])
    return sorted(found)


def statement_end(text, i, end):
    """Index of the ';' that ends the statement starting at text[i], outside brackets."""
    depth = 0
    while i < end:
        if text[i] in "({[":
            depth += 1
        elif text[i] in ")}]":
            depth -= 1
        elif text[i] == ";" and depth == 0:
            return i
        i += 1
    return end


def local_statics(text):
    """(offset, statement) for each static variable declared inside a function body (a lambda's
    among them). Each thread's own (thread_local) is no shared state and is left out."""
    found = []
    for start, end in function_bodies(text):
        for match in re.finditer(r"\bstatic\b", text[start:end]):
            at = start + match.start()
            before = text[start:at].rstrip()
            if before and before[-1] not in ";{}:)":
                continue  # not the first word of a statement
            statement = text[at:statement_end(text, at, end)]
            if "thread_local" in WORD.findall(statement.split("=", 1)[0]):
                continue
            found.append((at, statement))
    return found


def is_mutable_local(statement):
    """is_mutable for a block-scope static: there a static cannot declare a function, so a
    parenthesised list after the name is its initialiser."""
    s = " ".join(statement.split())
    cut = len(s)
    depth = 0
    for k, c in enumerate(s):
        if c == "<":
            depth += 1
        elif c == ">" and depth > 0:
            depth -= 1
        elif depth == 0 and (c in "={" or (c == "(" and not re.match(r"\(\s*\*", s[k:]))):
            cut = k
            break
    return is_mutable(s[:cut])


def main():
    src = pathlib.Path(sys.argv[1])
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        relative = path.relative_to(src).as_posix()
        if relative.split("/", 1)[0] in STATE_FOLDERS:
            continue
        text = strip(path.read_text(encoding="utf-8"))
        writable = [(offset, statement) for offset, statement in namespace_statements(text)
                    if is_mutable(statement)]
        writable += [(offset, statement) for offset, statement in local_statics(text)
                     if is_mutable_local(statement)]
        for offset, statement in sorted(writable):
            name = declared_name(statement)
            if (relative, name) in ALLOWED:
                continue
            line = text.count("\n", 0, offset + len(statement) - len(statement.lstrip())) + 1
            faults.append(f"src/{relative}:{line}: {name} can be written; process-wide state "
                          "belongs in a desktop program's folder")
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("no writable variable at namespace scope or static in a function outside "
          + " and ".join(f"src/{folder}" for folder in STATE_FOLDERS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
