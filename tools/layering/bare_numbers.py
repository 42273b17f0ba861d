"""Where a named list holds a kind of value (command tags, tools, tool events, edit modes, image
qualities, alignment and order modes, PDF forms), no source compares a value of that kind with a
bare number of the list, nor hands one to a call that takes that kind: the name says which
command, tool or mode is meant, and a renumbered list cannot leave it behind."""
import re

from layering.source_tree import code_of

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


DIGIT = re.compile(r'\d')


def faults(tree):
    """Every comparison of a list's holder with a bare number of that list, and every bare number
    of a list handed to a call that takes one."""
    lists, found = named_lists(tree.repo)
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
    # A line that names no holder and no taker of any list is passed over at once.
    sieve = re.compile('|'.join(f'(?:{words})' for words, _ in HOLDERS + TAKERS))
    for source in tree.sources:
        for number, line in enumerate(source.lines, 1):
            if not DIGIT.search(line) or not sieve.search(line):
                continue
            code = code_of(line)
            for pattern, values, what, verb in rules:
                if any(int(match.group(1), 0) in values for match in pattern.finditer(code)):
                    found.append(f'{source.shown}:{number}: {verb} a bare number of the {what}; name it ({line.strip()})')
    return found
