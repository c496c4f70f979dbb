#!/usr/bin/env python3
"""The functions of the page's program that can be on the stack while it
waits: every function from which a call can reach one of the imports that
suspend (EM_ASYNC_JS, emscripten_sleep). Asyncify instruments only these
(-sASYNCIFY_ONLY), so the rest of the program stays as small and fast as
without it; the list is computed from the program itself at every build,
never kept by hand, so it cannot fall behind the code.

Reads a link of the program made without Asyncify but with function names
(--profiling-funcs): the same code that Asyncify would see; its JavaScript
says which (minified) imports are the suspending ones. A call made through
invoke_* (C++ exceptions: it calls back into the program) reaches the
function its first argument names, or, when that is not a constant, every
function of the callee's type that the table holds; a call through a
pointer (virtual functions, tables of calls) every function of its type
that a vtable holds (see kept_slots).

usage: asyncify_functions.py PROGRAM.js PROGRAM.wasm LIST_OUT
Writes one name a line, spelled as emcc reads a response file.
"""

import re
import sys
from collections import defaultdict

SUSPENDING = ("__asyncjs__", "_emscripten_sleep", "_emscripten_wget", "_emscripten_scan_registers",
              "_emscripten_lazy_load_code", "_emscripten_fiber_swap")


class Reader:
    def __init__(self, data, pos=0):
        self.data, self.pos = data, pos

    def byte(self):
        b = self.data[self.pos]
        self.pos += 1
        return b

    def u32(self):
        result = shift = 0
        while True:
            b = self.byte()
            result |= (b & 0x7F) << shift
            shift += 7
            if b < 0x80:
                return result

    def s(self):  # a signed LEB of any size: only skipped
        while self.byte() & 0x80:
            pass

    def name(self):
        n = self.u32()
        text = self.data[self.pos:self.pos + n].decode("utf-8", errors="replace")
        self.pos += n
        return text

    def skip(self, n):
        self.pos += n


def value_type(r):
    return r.byte()


def block_type(r):
    b = r.data[r.pos]
    if b == 0x40 or 0x6F <= b <= 0x7F:
        r.pos += 1
    else:
        r.s()


def memarg(r):
    r.u32()
    r.u32()


# Values an instruction takes from the stack and leaves on it, for the
# instructions between two control instructions (where the stack is
# followed); None for control instructions, where it is forgotten.
def stack_effect(op, sub=None):
    if op in (0x1A, 0x21, 0x24):
        return 1, 0
    if op in (0x1B, 0x1C):
        return 3, 1
    if op in (0x20, 0x23, 0x3F) or 0x41 <= op <= 0x44 or op in (0xD0, 0xD2):
        return 0, 1
    if op in (0x22, 0x25, 0x40, 0xD1) or 0x28 <= op <= 0x35:
        return 1, 1
    if op == 0x26 or 0x36 <= op <= 0x3E:
        return 2, 0
    if op in (0x45, 0x50) or 0x67 <= op <= 0x69 or 0x79 <= op <= 0x7B or 0x8B <= op <= 0x91 \
            or 0x99 <= op <= 0x9F or 0xA7 <= op <= 0xC4:
        return 1, 1
    if 0x46 <= op <= 0x4F or 0x51 <= op <= 0x66 or 0x6A <= op <= 0x78 or 0x7C <= op <= 0x8A \
            or 0x92 <= op <= 0x98 or 0xA0 <= op <= 0xA6:
        return 2, 1
    if op == 0x01:
        return 0, 0
    if op == 0xFC:
        return {8: (3, 0), 9: (0, 0), 10: (3, 0), 11: (3, 0), 12: (3, 0), 13: (0, 0), 14: (3, 0), 15: (2, 1),
                16: (0, 1), 17: (3, 0)}.get(sub, (1, 1))
    return None


def instructions(r, end, signature):
    """The calls of a body: ("call", callee, first argument when it is a
    constant pushed since the last control instruction, else None) and
    ("call_indirect", type). signature(callee) gives (params, results)."""
    stack = []  # what is known of each value pushed since the last control instruction

    def pop(n):
        taken = stack[-n:] if n else []
        del stack[len(stack) - n if n <= len(stack) else 0:]
        return [None] * (n - len(taken)) + taken

    while r.pos < end:
        op = r.byte()
        sub = None
        constant = None
        if op in (0x02, 0x03, 0x04, 0x06):
            block_type(r)
        elif op in (0x0C, 0x0D, 0x07, 0x08, 0x09, 0x18) or 0x20 <= op <= 0x24 or op in (0x25, 0x26, 0xD2):
            r.u32()
        elif op == 0x0E:
            for _ in range(r.u32() + 1):
                r.u32()
        elif op in (0x10, 0x12):
            callee = r.u32()
            params, results = signature(callee)
            first = pop(len(params))[0] if params else None
            yield "call", callee, first
            if op == 0x12:
                stack = []
            else:
                stack.extend([None] * len(results))
            continue
        elif op in (0x11, 0x13):
            t = r.u32()
            r.u32()
            yield "call_indirect", t, None
            stack = []  # its type's effect is not followed: forget what is known
            continue
        elif op == 0x1C:
            for _ in range(r.u32()):
                value_type(r)
        elif 0x28 <= op <= 0x3E:
            memarg(r)
        elif op in (0x3F, 0x40):
            r.byte()
        elif op == 0x41:
            start = r.pos
            r.s()
            constant = decode_sleb(r.data[start:r.pos])
            yield "const", constant, None
        elif op == 0x42:
            r.s()
        elif op == 0x43:
            r.skip(4)
        elif op == 0x44:
            r.skip(8)
        elif op == 0xD0:
            r.byte()
        elif op == 0xFC:
            sub = r.u32()
            if sub in (8,):
                r.u32()
                r.byte()
            elif sub in (9, 13, 15, 16, 17):
                r.u32()
            elif sub in (10, 12, 14):
                r.u32()
                r.u32()
            elif sub == 11:
                r.byte()
        elif op == 0xFD:
            raise SystemExit("asyncify_functions.py: SIMD instructions are not read; build without -msimd128")
        elif op == 0xFE:
            raise SystemExit("asyncify_functions.py: atomic instructions are not read; build without threads")
        effect = stack_effect(op, sub)
        if effect is None:
            stack = []
            continue
        pop(effect[0])
        stack.extend([constant] * effect[1])


def read_module(path):
    data = open(path, "rb").read()
    if data[:4] != b"\0asm":
        raise SystemExit(f"{path} is not a WebAssembly module")
    r = Reader(data, 8)
    types, imports, functions, table, bodies, names = [], [], [], {}, [], {}
    import_types = []
    data_words = []  # each data segment's aligned 32-bit values
    while r.pos < len(data):
        section = r.byte()
        size = r.u32()
        end = r.pos + size
        if section == 1:
            for _ in range(r.u32()):
                r.byte()  # 0x60
                params = [value_type(r) for _ in range(r.u32())]
                results = [value_type(r) for _ in range(r.u32())]
                types.append((tuple(params), tuple(results)))
        elif section == 2:
            for _ in range(r.u32()):
                r.name()
                field = r.name()
                kind = r.byte()
                if kind == 0:
                    imports.append((field, r.u32()))
                    import_types.append(imports[-1][1])
                elif kind == 1:
                    r.byte()
                    flags = r.u32()
                    r.u32()
                    if flags & 1:
                        r.u32()
                elif kind == 2:
                    flags = r.u32()
                    r.u32()
                    if flags & 1:
                        r.u32()
                elif kind == 3:
                    r.byte()
                    r.byte()
        elif section == 3:
            functions = [r.u32() for _ in range(r.u32())]
        elif section == 9:
            for _ in range(r.u32()):
                flags = r.u32()
                offset = 0
                if flags & 2 and not flags & 1:
                    r.u32()  # table index
                if not flags & 1:
                    op = r.byte()
                    if op == 0x41:
                        start = r.pos
                        r.s()
                        offset = decode_sleb(data[start:r.pos])
                    while r.byte() != 0x0B:
                        pass
                if flags & 3:
                    r.byte()  # element kind or reference type
                for i in range(r.u32()):
                    if flags & 4:
                        op = r.byte()
                        index = r.u32() if op == 0xD2 else None
                        while r.byte() != 0x0B:
                            pass
                    else:
                        index = r.u32()
                    if index is not None:
                        table[offset + i] = index
        elif section == 10:
            for _ in range(r.u32()):
                body_size = r.u32()
                body_end = r.pos + body_size
                for _ in range(r.u32()):
                    r.u32()
                    value_type(r)
                bodies.append(list(instructions(r, body_end, lambda f: types[(import_types + functions)[f]])))
                r.pos = body_end
        elif section == 11:
            for _ in range(r.u32()):
                flags = r.u32()
                address = 0
                if flags == 2:
                    r.u32()
                if flags != 1:
                    op = r.byte()
                    start = r.pos
                    if op == 0x41:
                        r.s()
                        address = decode_sleb(data[start:r.pos])
                    while r.byte() != 0x0B:
                        pass
                size = r.u32()
                segment = data[r.pos:r.pos + size]
                words = [int.from_bytes(segment[i:i + 4], "little") for i in range((-address) % 4, size - 3, 4)]
                data_words.append(words)
                r.pos += size
        elif section == 0:
            if r.name() == "name":
                while r.pos < end:
                    kind = r.byte()
                    sub_end = r.u32() + r.pos
                    if kind == 1:
                        for _ in range(r.u32()):
                            index = r.u32()
                            names[index] = r.name()
                    r.pos = sub_end
        r.pos = end
    return types, imports, functions, table, bodies, names, data_words


def kept_slots(segments, table):
    """The table slots that the vtables in the data hold (a C++ vtable: the
    offset to the top, 0 for a primary base, the type's address, then the
    virtual functions). A function pointer kept elsewhere in the data is not
    told from a number: a function that waits must not be called through
    one (the page's build calls none so: src/dos/host_storage.cpp)."""
    slots = set()
    for words in segments:
        i = 0
        while i + 2 < len(words):
            if words[i] == 0 and words[i + 1] >= 1024 and words[i + 2] in table:
                i += 2
                while i < len(words) and words[i] in table:
                    slots.add(words[i])
                    i += 1
            else:
                i += 1
    return slots


def decode_sleb(raw):
    result = shift = 0
    for b in raw:
        result |= (b & 0x7F) << shift
        shift += 7
    if raw and raw[-1] & 0x40:
        result -= 1 << shift
    return result


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    glue = open(sys.argv[1]).read()
    suspending = {field for field, function in re.findall(r'"?([A-Za-z0-9_$]+)"?\s*:\s*([A-Za-z0-9_$]+)', glue)
                  if function.startswith(SUSPENDING)}
    types, imports, functions, table, bodies, names, data_words = read_module(sys.argv[2])
    first = len(imports)
    # Import fields are minified when optimizing; the name section keeps their names.
    import_names = [names.get(i, field) for i, (field, _) in enumerate(imports)]
    type_of = [t for _, t in imports] + functions
    # A call through a pointer reaches the functions of the vtables.
    kept = kept_slots(data_words, table)
    by_type = defaultdict(set)
    for slot, index in table.items():
        if slot in kept and index >= first:
            by_type[types[type_of[index]]].add(index)

    callers = defaultdict(set)
    for i, body in enumerate(bodies):
        caller = first + i
        for kind, value, argument in body:
            if kind == "const":
                continue
            if kind == "call":
                targets = {value}
                if value < first and import_names[value].startswith("invoke_"):
                    # invoke_X(function, args...) calls back into the program:
                    # the function named by its first argument, when that is
                    # a constant, else any of the callee's type.
                    params, results = types[type_of[value]]
                    if argument is not None and argument in table:
                        targets.add(table[argument])
                    else:
                        targets |= by_type[(params[1:], results)]
            else:
                targets = by_type[types[value]]
            for t in targets:
                callers[t].add(caller)

    roots = {i for i, (field, _) in enumerate(imports) if field in suspending}
    if not roots:
        raise SystemExit("asyncify_functions.py: the program has no import that suspends")
    reached, todo = set(roots), list(roots)
    while todo:
        for c in callers[todo.pop()]:
            if c not in reached:
                reached.add(c)
                todo.append(c)
    listed = sorted(names.get(i, "") for i in reached if i >= first)
    if "" in listed:
        raise SystemExit("asyncify_functions.py: build with --profiling-funcs (names are missing)")
    with open(sys.argv[3], "w") as out:
        for name in listed:
            # emcc reads "." as a space, "#" as "&" and "?" as ","; a dot of
            # the name itself becomes binaryen's wildcard.
            out.write(name.replace(".", "*").replace(" ", ".").replace("&", "#").replace(",", "?") + "\n")
    print(f"asyncify: {len(listed)} of {len(bodies)} functions can be on the stack while the page waits")


if __name__ == "__main__":
    main()
