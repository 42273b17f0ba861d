#!/usr/bin/env python3
"""Checks that no function of the product (engine/source, ui, uikit, tools) is longer than a limit
(150 lines); the tests and the benchmarks are not the product and are not measured.

A function's length is counted from the line of its name (where its parameter list opens) to the
line of its closing brace, both included, blank and comment lines too: what a reader scrolls
through. Lambdas, local classes and blocks count with the function that holds them. A table given
to a variable outside every function is data, not a function; a lambda outside every function (given
to a variable, to a call or to a row of a table) is a function of its own, from its introducer to its
closing brace. A function defined in a class body counts as any other. The tables the Unicode
generator writes (tools/gen_unicode_tables.py: the files of its names that open with its header)
are not looked at; no other comment exempts a file.

Prints one line per function over the limit, longest first, and exits 1 if there is any; with
--list N, prints the N longest functions instead and exits 0.
"""
import argparse
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import gen_unicode_tables  # noqa: E402

LIMIT = 150
# The folders of the product, from the repository's top: the engine, the desktop, the shared view
# library, the driver and the build's own programs.
PRODUCT_FOLDERS = ('engine/source', 'ui', 'uikit', 'tools')
SOURCE_SUFFIXES = {'.h', '.hpp', '.cpp', '.cc', '.inl'}
# The generator's own header, its data file's name and version where it writes {source}: only a
# file it writes opens with exactly these lines.
_BEFORE, _, _AFTER = gen_unicode_tables.HEADER.partition('{source}')
GENERATED_HEADER = re.compile(re.escape(_BEFORE) + r'[^\n]+' + re.escape(_AFTER))
# What stands between the text before a brace and the brace when the brace opens a lambda's body:
# the captures (after anything but a name, a closing parenthesis or bracket, so that no array or
# operator[] is taken for one), template parameters, parameters, specifiers, a return type.
LAMBDA_HEAD = re.compile(r'(?:^|[^\w)\]\s])\s*\[(?:[^\[\]]|\[[^\[\]]*\])*\]\s*'
                         r'(?:<[^<>]*(?:<[^<>]*>[^<>]*)*>\s*)?'
                         r'(?:\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\)\s*)?'
                         r'(?:(?:mutable|constexpr|consteval|static|noexcept(?:\s*\([^()]*\))?)\s*)*'
                         r'(?:->[^{};]*)?$')
IDENTIFIER = re.compile(r'[A-Za-z_0-9]')
# The characters that may begin a comment, a literal or a directive, or end a line.
NOT_PLAIN = re.compile(r'[#\n/R"\']')
# Words that may stand between a parameter list and its body.
TRAILING = {'const', 'noexcept', 'override', 'final', 'mutable', 'try', 'volatile'}
# An operator's name, so that the '=' of operator= or the '(' of operator() is not read as an
# initializer or as the parameter list.
OPERATOR_NAME = re.compile(r'\boperator\s*(\(\s*\)|\[\s*\]|[^\sA-Za-z_(]+|\s+[A-Za-z_][\w:<>*& ]*?(?=\())')


def blank_out(text):
    """The text with comments, string and character literals and preprocessor lines replaced by
    spaces, newlines kept, so that every brace left is code and every offset keeps its line."""
    out = list(text)
    i = 0
    n = len(text)
    line_start = True

    def blank(start, end):
        for k in range(start, end):
            if out[k] != '\n':
                out[k] = ' '

    while i < n:
        c = text[i]
        if line_start and c == '#':
            # A directive runs to the end of its line, continued lines included.
            end = i
            while end < n and not (text[end] == '\n' and text[end - 1] != '\\'):
                end += 1
            blank(i, end)
            i = end
            continue
        if c == '\n':
            line_start = True
            i += 1
            continue
        if not c.isspace():
            line_start = False
        if text.startswith('//', i):
            end = text.find('\n', i)
            end = n if end < 0 else end
            blank(i, end)
            i = end
        elif text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            blank(i, end)
            i = end
        elif c == 'R' and text.startswith('"', i + 1) and (i == 0 or not IDENTIFIER.match(text[i - 1])):
            close = text.find('(', i + 2)
            delimiter = text[i + 2:close]
            end = text.find(')' + delimiter + '"', close)
            end = n if end < 0 else end + len(delimiter) + 2
            blank(i, end)
            i = end
        elif c in '"\'':
            # A digit separator (4'000) is no character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                i += 1
                continue
            end = i + 1
            while end < n and text[end] != c and text[end] != '\n':
                end += 2 if text[end] == '\\' else 1
            blank(i, min(end + 1, n))
            i = end + 1
        else:
            # Straight on to the next character that may begin something to blank.
            found = NOT_PLAIN.search(text, i + 1)
            end = found.start() if found else n
            if line_start and not text[i + 1:end].isspace() and end > i + 1:
                line_start = False
            i = end
    return ''.join(out)


def strip_template_heads(header):
    """The header without its leading template<...> clauses."""
    header = header.lstrip()
    while header.startswith('template'):
        rest = header[len('template'):].lstrip()
        if not rest.startswith('<'):
            break
        depth = 0
        for k, ch in enumerate(rest):
            depth += ch == '<'
            depth -= ch == '>'
            if depth == 0:
                header = rest[k + 1:].lstrip()
                break
        else:
            break
    return header


def depth_zero(header):
    """The header with everything inside parentheses removed (the parentheses kept)."""
    kept = []
    depth = 0
    for ch in header:
        if ch == '(':
            if depth == 0:
                kept.append(ch)
            depth += 1
        elif ch == ')':
            depth -= 1
            if depth == 0:
                kept.append(ch)
        elif depth == 0:
            kept.append(ch)
    return ''.join(kept)


def classify(header):
    """What a brace opened in a namespace or class scope opens, from the text before it:
    'namespace', 'class', 'function', 'data' or 'inner': braces that belong to the header of
    what follows (a member's value in a constructor's initializer list, a requires-expression)."""
    plain = strip_template_heads(header)
    if re.search(r'\brequires\s*$', header):
        return 'inner'
    if re.match(r'(inline\s+)?namespace\b', plain) or re.match(r'extern\s*$', plain):
        return 'namespace'
    if re.match(r'(typedef\s+)?enum\b', plain):
        return 'data'
    top = depth_zero(OPERATOR_NAME.sub(' operator_ ', plain))
    if re.match(r'(typedef\s+)?(class|struct|union)\b', plain) and '(' not in top:
        return 'class'
    if '=' in top.replace('==', '') or ')' not in top:
        return 'data'
    # A constructor's initializer list: a colon after the parameter list (not a '::').
    after = top[top.index(')'):]
    if re.search(r'(?<!:):(?!:)', after):
        before = header.rstrip()
        if before and (IDENTIFIER.match(before[-1]) or before[-1] == '>') and \
                before.split()[-1] not in TRAILING:
            return 'inner'
        # After a member's value, m_a(1) or m_b{2}, comes the body.
        return 'function'
    # A body follows the parameter list, a qualifier or a trailing return type; a member such as
    # std::array<int, kSize()> values{} is a value.
    ending = header.rstrip()
    words = ending.split()
    if ending.endswith((')', '&')) or (words and words[-1] in TRAILING) or '->' in after or 'requires' in after:
        return 'function'
    return 'data'


def function_name(header):
    plain = strip_template_heads(header)
    # The operator's own parentheses are held apart from the parameter list's while it is found.
    plain = OPERATOR_NAME.sub(lambda m: m.group(0).replace('(', '\x01').replace(')', '\x02') + ' ', plain)
    head = plain.split('(', 1)[0].split()
    return head[-1].replace('\x01', '(').replace('\x02', ')') if head else '?'


def lambda_name(header, before):
    """A lambda outside every function, named after what it is given to: the name just before it
    (a variable, a table's field), else the declaration it stands in."""
    given = re.findall(r'(\w+)\s*=(?!=)', before)
    if not given:
        declaration = header
        while re.search(r'<[^<>]*>', declaration):
            declaration = re.sub(r'<[^<>]*>', ' ', declaration)
        given = re.findall(r'(\w+)\s*(?:=(?!=)|[({])', declaration)[:1]
    return f'lambda in {given[-1]}' if given else 'lambda'


def class_name(header):
    """The name a class, struct or union header declares: the last word before its base list
    (an export macro and `final` passed over); None for an unnamed one."""
    plain = strip_template_heads(header)
    head = re.split(r'(?<!:):(?!:)', plain, maxsplit=1)[0]
    words = [w for w in re.findall(r'[A-Za-z_]\w*(?:::\w+)*', head) if w not in ('class', 'struct', 'union', 'typedef',
                                                                               'final')]
    return words[-1] if words and not words[-1].isupper() else None


def functions(text, code=None, qualified=False):
    """(name, first line, last line) of every function defined in the text (whose blank_out is
    `code`, when already made). With `qualified`, a function defined in a class body is named
    with its classes, as one defined outside it is (Box::size)."""
    code = blank_out(text) if code is None else code
    found = []
    # Each open brace: its kind, and for a function or a lambda its name and first line.
    stack = []
    header_start = 0
    # Just after the last brace or semicolon: where the text before a lambda's body begins.
    boundary = 0
    i = 0
    n = len(code)

    def line_of(offset):
        return code.count('\n', 0, offset) + 1

    def in_declarations():
        return all(kind in ('namespace', 'class') for kind, _ in stack)

    def in_function():
        return any(kind in ('function', 'lambda') for kind, _ in stack)

    while i < n:
        c = code[i]
        before_start = boundary
        if c in '{};':
            boundary = i + 1
        before = code[before_start:i] if c == '{' and not in_function() else ''
        head = LAMBDA_HEAD.search(before) if ']' in before else None
        if head:
            # A lambda outside every function: what it runs is code, however it is kept.
            introducer = before.index('[', head.start())
            stack.append(('lambda', (lambda_name(code[header_start:i], before[:introducer]),
                                     line_of(before_start + introducer))))
        elif c == '{':
            if in_declarations():
                header = code[header_start:i]
                # A braced value inside the parameters (a default argument) opens nothing.
                kind = 'inner' if header.count('(') > header.count(')') else classify(header)
                if kind == 'function':
                    plain = strip_template_heads(header)
                    offset = header_start + (len(header) - len(plain)) + \
                        OPERATOR_NAME.sub(lambda m: 'x' * len(m.group(0)), plain).find('(')
                    name = function_name(header)
                    classes = [info for k, info in stack if k == 'class' and info]
                    if qualified and classes:
                        name = '::'.join(classes + [name])
                    stack.append((kind, (name, line_of(offset))))
                elif kind == 'class':
                    stack.append((kind, class_name(header)))
                else:
                    stack.append((kind, None))
                if kind in ('namespace', 'class'):
                    header_start = i + 1
            else:
                stack.append(('block', None))
        elif c == '}':
            if stack:
                kind, info = stack.pop()
                if kind in ('function', 'lambda'):
                    found.append((info[0], info[1], line_of(i)))
                # The declaration a lambda stands in goes on after it.
                if kind not in ('inner', 'lambda') and in_declarations():
                    header_start = i + 1
        elif c == ';' and in_declarations():
            header_start = i + 1
        elif c == ':' and in_declarations() and stack and stack[-1][0] == 'class':
            # An access label ends nothing but must not start the next member's header.
            label = code[header_start:i].strip()
            if label in ('public', 'private', 'protected'):
                header_start = i + 1
        i += 1
    return found


def generated(path, text):
    """Whether the file is one the Unicode generator wrote: one of its names, opening with its
    header."""
    return path.name in gen_unicode_tables.OUTPUT_NAMES and GENERATED_HEADER.match(text) is not None


def product_sources(repo):
    """Every C++ source of the product's folders, in a stable order."""
    for folder in PRODUCT_FOLDERS:
        for path in sorted((repo / folder).rglob('*')):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                yield path


def measure(repo):
    """(length, path, line, name) of every function of the product's own sources."""
    measured = []
    for path in product_sources(repo):
        text = path.read_text(encoding='utf-8', errors='replace')
        if generated(path, text):
            continue
        for name, first, last in functions(text):
            measured.append((last - first + 1, path.relative_to(repo), first, name))
    return measured


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n', 1)[0])
    parser.add_argument('--repo', type=pathlib.Path, default=pathlib.Path(__file__).resolve().parents[1])
    parser.add_argument('--limit', type=int, default=LIMIT)
    parser.add_argument('--list', type=int, metavar='N', help='print the N longest functions and pass')
    args = parser.parse_args()
    measured = sorted(measure(args.repo), key=lambda m: (-m[0], str(m[1]), m[2]))
    if not measured:
        print(f'no function found under {", ".join(PRODUCT_FOLDERS)} of {args.repo}')
        return 1
    if args.list:
        for length, path, line, name in measured[:args.list]:
            print(f'{length:5d} {path}:{line}: {name}')
        return 0
    over = [m for m in measured if m[0] > args.limit]
    for length, path, line, name in over:
        print(f'{path}:{line}: {name} is {length} lines long, more than {args.limit}')
    return 1 if over else 0


if __name__ == '__main__':
    sys.exit(main())
