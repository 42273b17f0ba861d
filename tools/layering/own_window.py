"""Commands, tools and the presentation context act in the window that asked.

A command acts on the window it was made for: nothing under the engine's commands/ looks up the
window in front (but the acting-context module, whose fallback is the window in front for callers
that follow it by design). A tool belongs to one window's context and the context is that window:
nothing under the engine's tools/ or presentation/ asks which window is in front or acting (which
outside every scope is the front one), hands work to the application manager (which sends it to
the front window), or reaches a document's history but through the context's own calls
(sendDocCommand, sendStreamStep). The window's command table reaches the document and the
commands through its own scope, never the application manager."""
import re

from layering.source_tree import code_of

FRONT_WINDOW = re.compile(r'\b(currentPresentationContext|getCurrentPC)\s*\(')
COMMANDS_FOLDER = 'engine/source/core_engine/commands'
FRONT_WINDOW_FALLBACK = 'engine/source/core_engine/commands/q7_acting_context.cpp'
OWN_WINDOW_FOLDERS = ('engine/source/core_engine/tools', 'engine/source/core_engine/presentation')
OWN_WINDOW_LOOKUP = re.compile(r'\b(currentPresentationContext|getCurrentPC|actingPresentationContext)\s*\(')
MANAGER_SEND = re.compile(r'\b(sendPCDocCommand|addDocCommand|sendPresentationCommand|executePresentationCommand)\s*\(')
HISTORY_BYPASS = re.compile(r'(?:\b[dD]ocument\b|\bgetDocument\s*\(\s*\))\s*(?:->|\.)\s*'
                            r'(executeCommand|addCommand|executeStreamStep|undo|redo)\s*\(')
COMMAND_TABLE = 'ui/window/WindowCommandTable.cpp'
TABLE_BYPASS = re.compile(r'\b(applicationManager|managerImpl)\s*\(|\bgetCurrentPC\b|ApplicationManagerImpl\s*\*')
# What each folder's sources may not do, and what the line printed says.
OWN_WINDOW_RULES = (
    (OWN_WINDOW_LOOKUP, 'looks up the window in front; act in the own context'),
    (MANAGER_SEND, 'sends through the application manager, to the window in front; send through the own context'),
    (HISTORY_BYPASS, 'reaches the document\'s history around the own context'),
)


def lines_matching(source, pattern):
    for number, line in enumerate(source.lines, 1):
        if pattern.search(code_of(line)):
            yield number, line.strip()


def faults(tree):
    found = []
    for source in tree.under(COMMANDS_FOLDER):
        if source.shown == FRONT_WINDOW_FALLBACK:
            continue
        for number, line in lines_matching(source, FRONT_WINDOW):
            found.append(f'{source.shown}:{number}: a command looks up the window in front; use the context it was '
                         f'made for ({line})')
    for folder in OWN_WINDOW_FOLDERS:
        for source in tree.under(folder):
            for number, line in enumerate(source.lines, 1):
                code = code_of(line)
                for pattern, what in OWN_WINDOW_RULES:
                    if pattern.search(code):
                        found.append(f'{source.shown}:{number}: {what} ({line.strip()})')
    table = tree.source(COMMAND_TABLE)
    if table is not None:
        for number, line in lines_matching(table, TABLE_BYPASS):
            found.append(f'{COMMAND_TABLE}:{number}: the command table goes around its own scope ({line})')
    return found
