#!/usr/bin/env python3
"""Checks every #include under engine/source, ui and uikit against the folder arrows of engine/source/layers.txt.

A quoted include names a path from engine/source ("core_engine/geometry/q7_path.h"), a file of
the including folder ("q7_curve_p.h") or, rarely, a path relative to the includer ("../x.h"),
which is checked where it leads. The engine (core_engine) and application/ never include a
platform library's header, and a folder's private header (*_p.h) is included only from its
own folder. The table itself has no loop, so it is a stack of layers; the files of the desktop's
folders (but the widget kit's) include each other without a loop; and the window's command
dispatch and menu building select by named tags, never by a `case` on a bare number. The
engine's identifier lists (*.def) write every row in the engine's one macro form, Q7_NAME(Name,
value). Where a named list holds a kind of value (command tags, tools, tool events, edit modes,
image qualities, arrangement modes), no source compares a value of that kind with a bare number
of the list, nor hands one to a call that takes that kind. A command acts on the window that
asked for it: nothing under the engine's commands/ looks up the window in front, and the
window's command table uses its own scope rather than the application manager. A tool, and the
context it belongs to, act in their own window: nothing under the engine's tools/ or
presentation/ looks up the window in front or the acting one, sends through the application
manager, or reaches a document's history but through its context. Nothing in the desktop (every
folder under ui/) acts on a window that did not ask: it sends nothing through the application
manager (which sends to the window in front), in a call or by a pointer to the call; it keeps or
acts on no look-up of the window in front (getCurrentPC, currentPresentationContext, a palette's
currentDocument), though it may test one or compare it with its own window; and it asks for the
acting window (actingPresentationContext) only inside an acting scope it opened, since outside
every scope the window in front acts. The few deliberate uses of the window in front are named,
each with its reason, in FRONT_WINDOW_USES, and known faults waiting for their mend in AWAITING_MEND
(named on every run); an entry that names no such use any more is a fault too. Prints one line per include, case, row, number or look-up that breaks a rule and exits 1 if
any does.
"""
import argparse
import os
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_function_length  # noqa: E402  (its reading of C++: comments and strings blanked, functions found)

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Headers of the platform libraries, which only integration/, ui/ and uikit/ may include.
PLATFORM = re.compile(r'^(Q[A-Z][A-Za-z]*|Qt[A-Za-z]*/|cairo|ft2build\.h|freetype|fontconfig/|'
                      r'lcms2|poppler|glib|gtk|hunspell|cups/)')
SOURCE_SUFFIXES = {'.h', '.hpp', '.cpp', '.cc', '.inl'}
# The files that dispatch the window's commands and build its menus and bars: their tags go by
# name, so that a reader sees which command a branch is for.
DISPATCH_FILES = ('ui/window/WindowCommandTable.cpp', 'ui/window/WindowCommands.cpp',
                  'ui/window/WindowMenus.cpp', 'ui/window/WindowBars.cpp')
# Desktop folders whose files include each other without a loop (a file and its header count as
# one): what a window's parts need of the window they learn through an interface.
LOOP_FREE_FOLDERS = ('uikit', 'ui/services', 'ui/documents', 'ui/palettes', 'ui/window', 'ui/shell')
BARE_CASE = re.compile(r'\bcase\s+[-+]?\s*(0[xX][0-9a-fA-F]+|\d+)[uUlL]*\s*:')
# A row of an engine identifier list: the list's macro, then its arguments.
DEF_ROW = re.compile(r'^\s*([A-Za-z_][A-Za-z0-9_]*)\s*\(')
# The look-ups of "the window in front". Commands are handed the context they act for (the one
# they were made for, the acting one); only the acting-context module itself falls back to the
# front window, for callers that follow it by design and name no window.
FRONT_WINDOW = re.compile(r'\b(currentPresentationContext|getCurrentPC)\s*\(')
COMMANDS_FOLDER = 'engine/source/core_engine/commands'
FRONT_WINDOW_FALLBACK = 'engine/source/core_engine/commands/q7_acting_context.cpp'
# A tool belongs to one window's context and the context is that window: both act in it, so
# neither asks which window is in front (or acting, which outside every scope is the front one),
# nor hands work to the application manager, which sends it to the front window, nor reaches
# a document's history but through the context's own calls (sendDocCommand, sendStreamStep).
OWN_WINDOW_FOLDERS = ('engine/source/core_engine/tools', 'engine/source/core_engine/presentation')
OWN_WINDOW_LOOKUP = re.compile(r'\b(currentPresentationContext|getCurrentPC|actingPresentationContext)\s*\(')
MANAGER_SEND = re.compile(r'\b(sendPCDocCommand|addDocCommand|sendPresentationCommand|executePresentationCommand)\s*\(')
# The desktop: its windows, panels, palettes, services and widgets act on the window that asked,
# which need not be the one in front. They hand their work to that window's own context or command
# table, never to the application manager, and keep no look-up of the window in front.
DESKTOP_FOLDERS = ('ui',)
DESKTOP_SEND = re.compile(r'\b(sendPCDocCommand|addDocCommand|sendPresentationCommand|executePresentationCommand)\b')
FRONT_LOOKUP = re.compile(r'\b(getCurrentPC|currentPresentationContext|currentDocument)\b')
ACTING_LOOKUP = re.compile(r'\bactingPresentationContext\b')
ACTING_SCOPE = re.compile(r'\bActingContext\b')
# Words after which a name with a parameter list is called, not declared.
NOT_A_TYPE = {'return', 'co_return', 'co_await', 'throw', 'else', 'case', 'new', 'delete', 'and', 'or', 'not'}
# The desktop's deliberate uses of the window in front, by file and function, and why each is
# right. One set of shared panels serves whichever window is being worked in: that window is the
# one in front, and what the panel shows and changes is that window's.
SHARED_PALETTE = ('a shared inspector palette shows the selection of the window being worked in, the one '
                  'in front, and its changes are made to what it shows')
SPREAD_GALLERY = ('the spread gallery is one panel for the whole program: it shows the spreads of the window '
                  'being worked in, the one in front, and a click on a spread shows that spread there')
FRONT_WINDOW_USES = {
    ('ui/window/SpellingPanel.cpp', 'DesktopSpelling::currentContext'):
        'the Spelling panel is one for the whole program: it checks, changes and learns the words of the '
        'window being worked in, the one in front',
    ('ui/window/WindowCommandTable.cpp', 'send'):
        'only the rows of the table call it, and WindowCommands::perform runs every row inside an acting '
        'scope for the table\'s own window, so the acting window is the one that asked',
    ('ui/palettes/AppManPaletteController.cpp', 'AppManPaletteController::receivePCChanged'):
        'the palettes\' base follows the window in front as it changes; ' + SHARED_PALETTE,
    ('ui/palettes/PaletteControls.cpp', 'sendToCurrentDocument'): SHARED_PALETTE,
    ('ui/palettes/PaletteControls.h', 'sendGraphicCommand'): SHARED_PALETTE,
    **{('ui/palettes/DocumentPaletteController.cpp', 'DocumentPaletteController::' + name): SHARED_PALETTE
       for name in ('processPCChange', 'loadControlValues', 'enableControls', 'enableBleedControls',
                    'sendIfChanged')},
    **{('ui/palettes/PagePaletteController.cpp', 'PagePaletteController::' + name): SHARED_PALETTE
       for name in ('loadControlValues', 'clickMoveUpButton', 'clickMoveDownButton', 'clickDuplicateButton',
                    'clickAddButton', 'clickRemoveButton', 'changeStartAtPageText', 'changeStartPageNumText',
                    'stepNumberingField')},
    ('ui/palettes/QCHUDSpreadGallery.cpp', 'QCHUDSpreadGalleryController::currentPC'): SPREAD_GALLERY,
    ('ui/palettes/QCHUDSpreadGallery.cpp', 'QCHUDSpreadGalleryController::imageBrowserSelectionDidChange'):
        SPREAD_GALLERY,
}
# Uses of the window in front that are faults, kept apart from the deliberate ones until the file
# they are in is mended (it is being changed elsewhere meanwhile): each says what is wrong and the
# mend. Every run names them; an entry whose fault is gone must go too.
AWAITING_MEND = {
}
HISTORY_BYPASS = re.compile(r'(?:\b[dD]ocument\b|\bgetDocument\s*\(\s*\))\s*(?:->|\.)\s*'
                            r'(executeCommand|addCommand|executeStreamStep|undo|redo)\s*\(')
# The window's command table reaches the document and the commands through its scope.
COMMAND_TABLE = 'ui/window/WindowCommandTable.cpp'
TABLE_BYPASS = re.compile(r'\b(applicationManager|managerImpl)\s*\(|\bgetCurrentPC\b|ApplicationManagerImpl\s*\*')
# The folders that stay free of platform libraries (besides their own table rows).
PLATFORM_FREE = ('core_engine', 'application')


def read_table(path):
    table = {}
    for number, raw in enumerate(path.read_text(encoding='utf-8').splitlines(), 1):
        line = raw.split('#', 1)[0].strip()
        if not line:
            continue
        folder, sep, rest = line.partition(':')
        if not sep:
            sys.exit(f'{path}:{number}: a row is "folder: allowed folders..."')
        table[folder.strip()] = set(rest.split())
    return table


def owner(table, relative):
    """The longest table folder that holds the path, or the path's own folder when none does."""
    parts = relative.parts[:-1]
    for end in range(len(parts), 0, -1):
        candidate = '/'.join(parts[:end])
        if candidate in table:
            return candidate
    return '/'.join(parts)


def sources(repo):
    """Every source file with its path as the includes name it: the engine's from engine/source,
    the desktop layers' (ui/, uikit/) from the repository's top."""
    for base, top in ((repo / 'engine' / 'source', repo / 'engine' / 'source'),
                      (repo / 'ui', repo), (repo / 'uikit', repo)):
        if not base.is_dir():
            continue
        for path in sorted(base.rglob('*')):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                yield path, path.relative_to(top), path.relative_to(repo)


def resolved(relative, name):
    """The included path as seen from the include root: relative paths are followed from the
    includer's folder."""
    target = pathlib.PurePosixPath(name)
    if target.parts[0] in ('.', '..'):
        return pathlib.PurePosixPath(os.path.normpath(relative.parent / target))
    return target


def check(repo, table):
    faults = []
    for path, relative, shown in sources(repo):
        source = owner(table, relative)
        allowed = table.get(source, set())
        platform_free = any(source == f or source.startswith(f + '/') for f in PLATFORM_FREE)
        for number, line in enumerate(path.read_text(encoding='utf-8', errors='replace').splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, name = match.groups()
            where = f'{shown}:{number}'
            if kind == '<':
                if platform_free and PLATFORM.match(name):
                    faults.append(f'{where}: {source} -> <{name}>: {source} includes no platform library')
                continue
            target_path = resolved(relative, name)
            if len(target_path.parts) == 1:
                continue  # a file beside the includer
            target = owner(table, target_path)
            if target_path.stem.endswith('_p') and target_path.parent != relative.parent:
                faults.append(f'{where}: {source} -> "{name}": a private header is used only in its own folder')
                continue
            if target == source or any(target == a or target.startswith(a + '/') for a in allowed):
                continue
            faults.append(f'{where}: {source} -> {target} ("{name}") is not an allowed arrow')
    return faults


def cycles(table):
    """The loops of the table itself: a folder that may include, through other folders, itself.
    A table without loops is a stack of layers, so no arrow can point up."""
    def below(folder):
        return {t for a in table[folder] for t in table if t == a or t.startswith(a + '/')} - {folder}
    faults, state = [], {}

    def visit(folder, path):
        state[folder] = 'open'
        for lower in sorted(below(folder)):
            if state.get(lower) == 'open':
                faults.append('the table loops: ' + ' -> '.join(path[path.index(lower):] + [lower]))
            elif lower not in state:
                visit(lower, path + [lower])
        state[folder] = 'done'

    for folder in sorted(table):
        if folder not in state:
            visit(folder, [folder])
    return faults


def file_loops(repo):
    """Loops among the files of each loop-free folder, by the quoted includes of its own files."""
    faults = []
    for folder in LOOP_FREE_FOLDERS:
        uses = {}
        for path in sorted((repo / folder).glob('*')):
            if path.suffix not in SOURCE_SUFFIXES:
                continue
            for line in path.read_text(encoding='utf-8', errors='replace').splitlines():
                match = INCLUDE.match(line)
                if not match or match.group(1) != '"':
                    continue
                target = pathlib.PurePosixPath(match.group(2))
                if str(target.parent) in (folder, '.') and target.stem != path.stem:
                    uses.setdefault(path.stem, set()).add(target.stem)
        state = {}

        def visit(unit, path):
            state[unit] = 'open'
            for used in sorted(uses.get(unit, ())):
                if state.get(used) == 'open':
                    faults.append(f'{folder}: its files include each other in a loop: '
                                  + ' -> '.join(path[path.index(used):] + [used]))
                elif used not in state:
                    visit(used, path + [used])
            state[unit] = 'done'

        for unit in sorted(uses):
            if unit not in state:
                visit(unit, [unit])
    return faults


def bare_cases(repo):
    """Every `case` on an integer literal in the files that dispatch window commands."""
    faults = []
    for name in DISPATCH_FILES:
        path = repo / name
        if not path.is_file():
            faults.append(f'{name}: missing; the list of dispatching files is out of date')
            continue
        for number, line in enumerate(path.read_text(encoding='utf-8', errors='replace').splitlines(), 1):
            if BARE_CASE.search(line.split('//', 1)[0]):
                faults.append(f'{name}:{number}: a case on a bare number; name the tag ({line.strip()})')
    return faults


def identifier_lists(repo):
    """Every row of an engine identifier list that is not in the Q7_ macro form."""
    faults = []
    for path in sorted((repo / 'engine' / 'source').rglob('*.def')):
        for number, line in enumerate(path.read_text(encoding='utf-8', errors='replace').splitlines(), 1):
            row = DEF_ROW.match(line.split('//', 1)[0])
            if row and not row.group(1).startswith('Q7_'):
                faults.append(f'{path.relative_to(repo)}:{number}: the row is not in the Q7_ macro form ({line.strip()})')
    return faults


# The named lists: each from the rows of its .def files (the value is the row's argument at
# `position`), or from the enumerators of one enum of a header.
DEF_LISTS = {
    'window tags': [('ui/window/WindowCommandTags.def', 'PW_WINDOW_TAG', 1)],
    'presentation commands': [('engine/source/core_engine/commands/q7_presentation_command_ids.def',
                               'Q7_PRESENTATION_COMMAND', 1),
                              ('engine/source/core_engine/commands/q7_tools.def', 'Q7_TOOL', 5)],
    'document commands': [('engine/source/core_engine/commands/q7_document_command_ids.def', 'Q7_DOCUMENT_COMMAND', 1)],
    'tools': [('engine/source/core_engine/commands/q7_tools.def', 'Q7_TOOL', 1),
              ('engine/source/core_engine/commands/q7_tool_ids.def', 'Q7_TOOL_ID', 1)],
    'tool events': [('engine/source/core_engine/presentation/q7_tool_events.def', 'Q7_TOOL_EVENT', 1)],
}
ENUM_LISTS = {
    'edit modes': ('engine/source/core_engine/presentation/q7_doc_presentation_context.h', 'ViewMode'),
    'image qualities': ('engine/source/core_engine/render/q7_image_display_quality.h', 'ImageDisplayQuality'),
    'align modes': ('engine/source/core_engine/commands/q7_alignment_commands.h', 'AlignmentMode'),
    'order modes': ('engine/source/core_engine/commands/q7_group_order_commands.h', 'Mode'),
    'PDF forms': ('ui/window/DocumentFileCommands_IF.h', 'PDFForm'),
}
COMMANDS = ('window tags', 'presentation commands', 'document commands')
# What holds a value of a list, as one side of a comparison.
HOLDERS = [
    (r'\b(?:tag|command|commandId)\b', COMMANDS),
    (r'\b(?:toolId|m_toolId|m_ToolId|m_ToolID)\b|\bgetToolId\(\)', ('tools',)),
    (r'\bevent\b', ('tool events',)),
    (r'\b(?:getEditMode\(\)|m_viewMode|viewEditMode\(\)|m_viewEditMode)', ('edit modes',)),
    (r'\b(?:imageDisplayQuality|quality)\b', ('image qualities',)),
]
# The calls whose first argument is a value of a list.
TAKERS = [
    (r'(?:sendPresentationCommand|perform|validate|changeEditMode|changeImageDisplay|changePortrayContextTag|'
     r'windowArrangement)', COMMANDS),
    (r'(?:setTool|getTool|handOver)', ('tools',)),
    (r'updateState', ('tool events',)),
    (r'(?:setEditMode|setViewEditMode)', ('edit modes',)),
    (r'setImageDisplayQuality', ('image qualities',)),
    (r'(?:distribute|createAlignSelectedGraphicsCMD|createDistributeSelectedGraphicsCMD)', ('align modes',)),
    (r'(?:order|createOrderGraphicsDocCMD)', ('order modes',)),
    (r'exportPDF', ('PDF forms',)),
]
NUMBER = r'(-?(?:0[xX][0-9a-fA-F]+|\d+))[uUlL]*(?![\w.])'
COMPARE = r'(?:==|!=|<=|>=|<|>)'
STRING = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'')


def def_values(repo, name, macro, position):
    values = set()
    path = repo / name
    row = re.compile(r'^\s*' + re.escape(macro) + r'\s*\((.*)\)\s*$')
    for line in path.read_text(encoding='utf-8').splitlines():
        match = row.match(line.split('//', 1)[0])
        if match:
            arguments = [a.strip() for a in match.group(1).split(',')]
            if len(arguments) > position and re.fullmatch(r'-?\d+', arguments[position]):
                values.add(int(arguments[position]))
    return values


def enum_values(repo, name, enum):
    text = (repo / name).read_text(encoding='utf-8')
    match = re.search(r'\benum\s+(?:class\s+)?' + re.escape(enum) + r'\b[^{;]*\{([^}]*)\}', text)
    if not match:
        return None
    body = re.sub(r'//[^\n]*', '', match.group(1))
    return {int(v, 0) for v in re.findall(r'=\s*(-?(?:0[xX][0-9a-fA-F]+|\d+))', body)}


def named_lists(repo):
    """The values of each named list, and the faults of a list that cannot be read."""
    lists, faults = {}, []
    for kind, sources_ in DEF_LISTS.items():
        lists[kind] = set()
        for name, macro, position in sources_:
            if not (repo / name).is_file():
                faults.append(f'{name}: missing; the named lists are out of date')
                continue
            lists[kind] |= def_values(repo, name, macro, position)
    for kind, (name, enum) in ENUM_LISTS.items():
        values = enum_values(repo, name, enum) if (repo / name).is_file() else None
        if not values:
            faults.append(f'{name}: no enum {enum}; the named lists are out of date')
            continue
        lists[kind] = values
    return lists, faults


def code_of(line):
    """The line without its comment and its string and character literals."""
    return STRING.sub('""', line).split('//', 1)[0]


def bare_numbers(repo):
    """Every comparison of a list's holder with a bare number of that list, and every bare number
    of a list handed to a call that takes one."""
    lists, faults = named_lists(repo)
    rules = []
    for holder, kinds in HOLDERS:
        values = set().union(*(lists.get(k, set()) for k in kinds))
        what = ' or '.join(kinds)
        rules.append((re.compile(r'(?:' + holder + r')\s*' + COMPARE + r'\s*' + NUMBER), values, what, 'compares'))
        rules.append((re.compile(r'(?<![\w.])' + NUMBER + r'\s*' + COMPARE + r'\s*(?:\w+(?:\.|->))*(?:' + holder + r')'),
                      values, what, 'compares'))
    for taker, kinds in TAKERS:
        values = set().union(*(lists.get(k, set()) for k in kinds))
        what = ' or '.join(kinds)
        rules.append((re.compile(r'(?<!\w)' + taker + r'\s*\(\s*' + NUMBER + r'\s*[,)]'), values, what, 'hands'))
    for path, _, shown in sources(repo):
        for number, line in enumerate(path.read_text(encoding='utf-8', errors='replace').splitlines(), 1):
            code = code_of(line)
            for pattern, values, what, verb in rules:
                if any(int(match.group(1), 0) in values for match in pattern.finditer(code)):
                    faults.append(f'{shown}:{number}: {verb} a bare number of the {what}; name it ({line.strip()})')
    return faults


def declared(code, start, end):
    """Whether the name at code[start:end] is declared or defined there (a type before it, its
    parameter list after it) rather than used."""
    if not code[end:].lstrip().startswith('('):
        return False
    before = re.sub(r'(?:\w+\s*::\s*)+$', '', code[max(0, start - 400):start]).rstrip()
    if before.endswith(('->', '.')) or not before:
        return False
    if before[-1] in '*&':
        # A pointer or reference returned (Document* x()), not an address taken (= &x) or a deref.
        before = before.rstrip('*& \t\n')
        if not before:
            return False
    if before[-1] == '>':
        return True
    word = re.search(r'(\w+)$', before)
    return word is not None and word.group(1) not in NOT_A_TYPE


def only_tested(code, start, end):
    """Whether the look-up called at code[start:end] is only tested or compared: `if (x())`,
    `!x()`, `a && x()`, `x() == &own`, `own != m->x()`, never acted on, kept or handed on."""
    call = re.match(r'\s*\(\s*\)', code[end:])
    if not call:
        return False  # a pointer to the look-up, or a look-up with arguments
    after = code[end + call.end():].lstrip()
    if after.startswith(('->', '.')) and not after.startswith('...'):
        return False
    if after.startswith(('==', '!=')):
        return True
    # The object the look-up is asked of (manager->, applicationManager()->) belongs to it.
    before = re.sub(r'(?:\w+\s*(?:\(\s*\))?\s*(?:->|\.|::)\s*)+$', '', code[max(0, start - 400):start]).rstrip()
    if before.endswith(('==', '!=')) or (before.endswith('!') and not after.startswith(('->', '.'))):
        return True
    tested = before.endswith(('&&', '||')) or re.search(r'\b(?:if|while)\s*\($', before) is not None
    return tested and after.startswith((')', '&&', '||', '?'))


def in_acting_scope(code, function_start, at):
    """Whether an ActingContext opened in the function before `at` is still open there, and `at`
    is not in a lambda made meanwhile (which may run after the scope has closed)."""
    for scope in ACTING_SCOPE.finditer(code, function_start, at):
        # For each brace opened since the scope: whether it opens a lambda's body.
        opened, boundary, closed = [], scope.end(), False
        for k in range(scope.end(), at):
            ch = code[k]
            if ch == '{':
                before = code[boundary:k]
                opened.append(']' in before and check_function_length.LAMBDA_HEAD.search(before) is not None)
            elif ch == '}':
                if not opened:
                    closed = True
                    break
                opened.pop()
            if ch in '{};':
                boundary = k + 1
        if not closed and not any(opened):
            return True
    return False


def desktop_front_window(repo):
    """Every use in the desktop of the window in front that is not named in FRONT_WINDOW_USES: a
    send through the application manager, a look-up of the window in front kept or acted on, and
    the acting window asked for outside an acting scope; and every entry of FRONT_WINDOW_USES
    whose file names no such use in that function any more."""
    faults, used = [], set()
    for folder in DESKTOP_FOLDERS:
        for path in sorted((repo / folder).rglob('*')):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            relative = path.relative_to(repo).as_posix()
            text = path.read_text(encoding='utf-8', errors='replace')
            if not (DESKTOP_SEND.search(text) or FRONT_LOOKUP.search(text) or ACTING_LOOKUP.search(text)):
                continue
            code = check_function_length.blank_out(text)
            lines = text.splitlines()
            line_starts = [0]
            for line in lines:
                line_starts.append(line_starts[-1] + len(line) + 1)
            functions = check_function_length.functions(text, code)

            def function_at(number):
                return next(((name, first) for name, first, last in functions if first <= number <= last),
                            (None, None))

            found = []
            for match in DESKTOP_SEND.finditer(code):
                if not declared(code, match.start(), match.end()):
                    found.append((match.start(), 'sends through the application manager, which acts on the window '
                                                 'in front, not on the one that asked; send through the own context'))
            for match in FRONT_LOOKUP.finditer(code):
                if not declared(code, match.start(), match.end()) and not only_tested(code, match.start(), match.end()):
                    found.append((match.start(), 'keeps or acts on a look-up of the window in front, which need not '
                                                 'be the one that asked; act on the own window'))
            for match in ACTING_LOOKUP.finditer(code):
                if declared(code, match.start(), match.end()) or only_tested(code, match.start(), match.end()):
                    continue
                number = code.count('\n', 0, match.start()) + 1
                name, first = function_at(number)
                if first is not None and in_acting_scope(code, line_starts[first - 1], match.start()):
                    continue
                found.append((match.start(), 'asks for the acting window outside an acting scope, where the window '
                                             'in front acts; open an ActingContext for the own window'))
            for offset, what in sorted(found):
                number = code.count('\n', 0, offset) + 1
                name, _ = function_at(number)
                if (relative, name) in FRONT_WINDOW_USES or (relative, name) in AWAITING_MEND:
                    used.add((relative, name))
                    continue
                where = f'in {name}' if name else 'outside every function'
                faults.append(f'{relative}:{number}: {where}: {what} ({lines[number - 1].strip()})')
    for listed, table in (('FRONT_WINDOW_USES', FRONT_WINDOW_USES), ('AWAITING_MEND', AWAITING_MEND)):
        for (relative, name), reason in table.items():
            if (repo / relative).is_file() and (relative, name) not in used:
                faults.append(f'{relative}: {name} is named in {listed} ({reason}) but uses the window in front '
                              f'no more; take it out of {listed}')
    return faults


def awaiting_mend(repo):
    """The faults of AWAITING_MEND still in the tree, as notes: they fail no run."""
    return [f'{relative}: {name}: waits for a mend: {reason}'
            for (relative, name), reason in AWAITING_MEND.items() if (repo / relative).is_file()]


def front_window_lookups(repo):
    """Every look-up of the window in front under commands/; under tools/ and presentation/ every
    look-up of the window in front or acting, send through the application manager and call into a
    document's history around the context; in the desktop every use of the window in front but the
    named ones; and every way around the command table's own scope in the table."""
    faults = []
    for path in sorted((repo / COMMANDS_FOLDER).rglob('*')):
        relative = path.relative_to(repo).as_posix()
        if path.suffix not in SOURCE_SUFFIXES or relative == FRONT_WINDOW_FALLBACK:
            continue
        for number, line in enumerate(path.read_text(encoding='utf-8', errors='replace').splitlines(), 1):
            if FRONT_WINDOW.search(code_of(line)):
                faults.append(f'{relative}:{number}: a command looks up the window in front; use the context '
                              f'it was made for ({line.strip()})')
    for folder in OWN_WINDOW_FOLDERS:
        for path in sorted((repo / folder).rglob('*')):
            if path.suffix not in SOURCE_SUFFIXES:
                continue
            relative = path.relative_to(repo).as_posix()
            for number, line in enumerate(path.read_text(encoding='utf-8', errors='replace').splitlines(), 1):
                code = code_of(line)
                if OWN_WINDOW_LOOKUP.search(code):
                    faults.append(f'{relative}:{number}: looks up the window in front; act in the own context '
                                  f'({line.strip()})')
                if MANAGER_SEND.search(code):
                    faults.append(f'{relative}:{number}: sends through the application manager, to the window in '
                                  f'front; send through the own context ({line.strip()})')
                if HISTORY_BYPASS.search(code):
                    faults.append(f'{relative}:{number}: reaches the document\'s history around the own context '
                                  f'({line.strip()})')
    faults += desktop_front_window(repo)
    table = repo / COMMAND_TABLE
    if table.is_file():
        for number, line in enumerate(table.read_text(encoding='utf-8', errors='replace').splitlines(), 1):
            if TABLE_BYPASS.search(code_of(line)):
                faults.append(f'{COMMAND_TABLE}:{number}: the command table goes around its own scope '
                              f'({line.strip()})')
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--repo', type=pathlib.Path, required=True, help="the repository's top folder")
    parser.add_argument('--table', type=pathlib.Path, help='the arrow table (default: engine/source/layers.txt)')
    args = parser.parse_args()
    args.table = args.table or args.repo / 'engine' / 'source' / 'layers.txt'
    table = read_table(args.table)
    faults = cycles(table) + check(args.repo, table) + file_loops(args.repo) + bare_cases(args.repo) + \
        identifier_lists(args.repo) + bare_numbers(args.repo) + front_window_lookups(args.repo)
    for fault in faults:
        print(fault)
    for note in awaiting_mend(args.repo):
        print(note)
    if faults:
        print(f'{len(faults)} include(s), case(s), row(s) or number(s) break the rules of {args.table} and of the window commands')
        return 1
    print('every include follows the arrows')
    return 0


if __name__ == '__main__':
    sys.exit(main())
