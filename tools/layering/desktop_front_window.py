"""Nothing in the desktop acts on a window that did not ask.

A window, panel or palette of the desktop (every folder under ui/) acts on the window that asked
for the work, which need not be the one in front: it hands its work to that window's context or
command table, never to the application manager, which sends it to the window in front. A use of
the window in front is one of three kinds:
  looks up  the window in front (or its document) is returned, or kept in a member;
  acts      work is sent to it, or what it holds is changed or read;
  acting    the acting window is asked for outside an acting scope, where the window in front
            acts (a scope is an ActingContext variable, or an optional one emplaced, still open).
A look-up that is only tested, or compared with the own window, is no use.

Uses are found by what code does, not by the names it has. The seeds are the engine's look-ups
of the window in front (getCurrentPC, and the manager's member it returns) and the acting window.
A function of the engine or the desktop that uses the window in front becomes a use itself, of the
kind it makes, wherever it is seen (an engine function declared in its header everywhere, a
desktop one where its header is included or its class or namespace is spelled), and a member that
keeps a look-up becomes a look-up, until nothing new is found. So a wrapper, in the application
layer or in the desktop, is a use as its body is, and so is every call of it.

The deliberate uses are allowed in desktop_front_window_uses.py, each for what it does."""
import collections
import re

from layering import desktop_front_window_uses as allowed
from layering.source_tree import check_function_length

SEEDS = {'getCurrentPC': 'looks up', 'currentPresentationContext': 'looks up', 'actingPresentationContext': 'acting'}
# The acting kind's own module: its fallback to the window in front is what makes the kind.
ACTING_MODULE = 'engine/source/core_engine/commands/q7_acting_context.cpp'
APPLICATION_LAYER = ('engine/source/application/', 'engine/source/core_engine/document/q7_application_manager_if')
ENGINE = 'engine/source/'
DESKTOP = 'ui/'
# Words after which a name with a parameter list is called, not declared.
NOT_A_TYPE = {'return', 'co_return', 'co_await', 'throw', 'else', 'case', 'new', 'delete', 'and', 'or', 'not'}
NAME = re.compile(r'[A-Za-z_]\w*')
# What may follow a look-up in an expression that still is the window in front (or its
# document): the end of the statement, a cast's closing parenthesis, the other arm of a choice.
STILL_THE_WINDOW = re.compile(r'\s*(?:\(\s*\))?\s*\)*\s*(?:(?:->|\.)\s*getDocument\s*\(\s*\)\s*)?\)*\s*(?::[^;]*)?;')

Use = collections.namedtuple('Use', 'source offset line function name kind')


class FrontName:
    """A name that reaches the window in front: the kinds of use it makes, the functions it comes
    from, the files that see it (None: every file) and the qualifiers it may be spelled with."""

    def __init__(self, name, kinds, origins=(), seen_by=None, manager=False, qualifiers=()):
        self.name = name
        self.kinds = set(kinds)
        self.origins = list(origins)
        self.seen_by = seen_by
        self.manager = manager
        self.qualifiers = set(qualifiers)

    def visible_in(self, shown, qualifier=None):
        return self.seen_by is None or shown in self.seen_by or qualifier in self.qualifiers


# ---------------------------------------------------------------- reading a use

WORD_AT_END = re.compile(r'\w+$')


def before_chain(code, start, links=('::',), calls=False):
    """The code before `start` without the chain that leads to it: `a::b::` (and with `calls`,
    `m->`, `x.`, `f()->` too), read backwards, so that a long line costs no more than a short one."""
    end = start
    while True:
        k = end
        while k > 0 and code[k - 1].isspace():
            k -= 1
        link = next((s for s in links if code.endswith(s, 0, k)), None)
        if link is None:
            return code[max(0, end - 400):end]
        k -= len(link)
        while k > 0 and code[k - 1].isspace():
            k -= 1
        if calls and code.endswith(')', 0, k):
            inner = k - 1
            while inner > 0 and code[inner - 1].isspace():
                inner -= 1
            if not code.endswith('(', 0, inner):
                return code[max(0, end - 400):end]
            k = inner - 1
            while k > 0 and code[k - 1].isspace():
                k -= 1
        word = WORD_AT_END.search(code, max(0, k - 200), k)
        if word is None:
            return code[max(0, end - 400):end]
        end = word.start()


def qualifier_of(code, start):
    """The name a use is qualified with (X::name), or None."""
    k = start
    while k > 0 and code[k - 1].isspace():
        k -= 1
    if not code.endswith('::', 0, k):
        return None
    k -= 2
    while k > 0 and code[k - 1].isspace():
        k -= 1
    word = WORD_AT_END.search(code, max(0, k - 200), k)
    return word.group(0) if word else None


def declared(code, start, end):
    """Whether the name at code[start:end] is declared or defined there (a type before it, its
    parameter list or its value after it) rather than used."""
    after = code[end:].lstrip()
    if not after.startswith(('(', ';', '=', '{', '[')) or after.startswith('=='):
        return False
    before = before_chain(code, start).rstrip()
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


def written(code, end):
    """Whether the member ending at `end` is assigned to, not read."""
    return re.match(r'\s*=(?!=)', code[end:]) is not None


def only_tested(code, start, end):
    """Whether the look-up at code[start:end] (called without arguments, or a member) is only
    tested or compared: `if (x())`, `!x()`, `a && x()`, `x() == &own`, `own != m->x()`, never
    acted on, kept or handed on."""
    call = re.match(r'\s*\(\s*\)', code[end:])
    if call is None and re.match(r'\s*\(', code[end:]):
        return False  # a look-up with arguments
    after = code[end + (call.end() if call else 0):].lstrip()
    # Its document compared with the own one is a test too.
    after = re.sub(r'^(?:->|\.)\s*getDocument\s*\(\s*\)\s*(?=[=!]=)', '', after)
    if after.startswith(('->', '.')) and not after.startswith('...'):
        return False
    if after.startswith(('==', '!=', '&&', '||', '?')):
        return True
    # The object the look-up is asked of (manager->, applicationManager()->) belongs to it.
    before = before_chain(code, start, ('->', '.', '::'), calls=True).rstrip()
    if before.endswith(('==', '!=')) or (before.endswith('!') and not after.startswith(('->', '.'))):
        return True
    tested = before.endswith(('&&', '||')) or re.search(r'\b(?:if|while)\s*\($', before) is not None
    return tested and after.startswith((')', '&&', '||', '?'))


def statement_head(code, start):
    """The text of the statement before `start`, from the last `;`, `{` or `}`."""
    cut = max(code.rfind(mark, 0, start) for mark in ';{}')
    return code[cut + 1:start]


def handed_on(code, start, end):
    """How a look-up at code[start:end] leaves its statement as the window in front itself:
    ('returned', None), ('kept', member), or None when something is done with it."""
    # A member given its value in a constructor's initializer list: m_x(look-up), m_x{look-up}.
    initialized = re.search(r'(?:[:,]|^)\s*(m_\w+)\s*[({]\s*$', before_chain(code, start, ('->', '.', '::'), calls=True))
    if initialized and re.match(r'\s*(?:\(\s*\))?\s*[)}]\s*[,{]', code[end:]):
        return 'kept', initialized.group(1)
    if not STILL_THE_WINDOW.match(code, end):
        return None
    head = statement_head(code, start)
    if re.match(r'\s*(?:co_)?return\b', head):
        return 'returned', None
    kept = re.match(r'\s*(?:this\s*->\s*)?(m_\w+)\s*=(?!=)', head)
    return ('kept', kept.group(1)) if kept else None


# ---------------------------------------------------------------- acting scopes

SCOPE_VARIABLE = re.compile(r'\bActingContext\s+(\w+)\s*[({]')
OPTIONAL_SCOPE = re.compile(r'\boptional\s*<\s*(?:\w+\s*::\s*)*ActingContext\s*>\s*(\w+)\s*[;{]')


def braces_between(code, begin, at):
    """(a lambda's body opened after `begin` is still open at `at`, a block open at `begin`
    closed before `at`): what a lambda runs may run after the scope has closed."""
    opened, boundary = [], begin
    for k in range(begin, at):
        ch = code[k]
        if ch == '{':
            before = code[boundary:k]
            opened.append(']' in before and check_function_length.LAMBDA_HEAD.search(before) is not None)
        elif ch == '}':
            if not opened:
                return False, True
            opened.pop()
        if ch in '{};':
            boundary = k + 1
    return any(opened), False


def in_acting_scope(code, function_start, at):
    """Whether an acting scope opened in the function before `at` is open there: an ActingContext
    variable whose block has not closed, or an optional one emplaced before `at` in the block of
    its declaration; and `at` is not in a lambda made meanwhile. A bare mention of ActingContext
    (a pointer, a type, a temporary, an optional never emplaced) opens nothing."""
    openings = [(m.start(), m.start()) for m in SCOPE_VARIABLE.finditer(code, function_start, at)]
    for declaration in OPTIONAL_SCOPE.finditer(code, function_start, at):
        emplace = re.compile(r'\b' + re.escape(declaration.group(1)) + r'\s*\.\s*emplace\s*\(')
        openings += [(declaration.start(), m.start()) for m in emplace.finditer(code, declaration.end(), at)]
    for block_start, opened_at in openings:
        if not braces_between(code, block_start, at)[1] and not braces_between(code, opened_at, at)[0]:
            return True
    return False


# ---------------------------------------------------------------- finding the uses

def uses_in(source, names):
    """(use, how it is handed on) for every use in the source of a name it sees."""
    code = source.code
    pattern = re.compile(r'\b(' + '|'.join(sorted(map(re.escape, names))) + r')\b')
    found = []
    for match in pattern.finditer(code):
        front = names[match.group(1)]
        start, end = match.span(1)
        if not front.visible_in(source.shown, qualifier_of(code, start)):
            continue
        if declared(code, start, end) or (front.name.startswith('m_') and written(code, end)):
            continue
        if front.kinds <= {'looks up', 'acting'} and only_tested(code, start, end):
            continue
        line = source.line_of(start)
        function = source.function_at(line)
        kinds, handed = set(), None
        if 'acting' in front.kinds and not (
                function is not None and in_acting_scope(code, source.line_starts[function[1] - 1], start)):
            kinds.add('acting')
        if front.kinds - {'acting'}:
            handed = handed_on(code, start, end) if front.kinds - {'acting'} == {'looks up'} else None
            kinds.add('looks up' if handed else 'acts')
        for kind in sorted(kinds):
            found.append((Use(source, start, line, function[0] if function else None, front, kind),
                          handed if kind == 'looks up' else None))
    return found


# ---------------------------------------------------------------- what sees a name

def seen_by(tree, source, name):
    """The files that see a name defined in a source: the source and its pair, and when a header
    of the pair declares it, every file (for the engine's names) or every file of the desktop that
    includes that header. A member is its class's: seen in its pair alone."""
    pair = tree.pairs[source.shown.rsplit('.', 1)[0]]
    files = {s.shown for s in pair}
    if name.startswith('m_'):
        return files
    for header in pair:
        if header.path.suffix in ('.h', '.hpp') and re.search(r'\b' + re.escape(name) + r'\b', header.code):
            if source.shown.startswith(ENGINE):
                return None
            files |= tree.includers(header.shown)
    return files


def qualifiers(tree, source, function):
    """The names a call may spell the function with (X::name): its classes and the named
    namespaces of its pair."""
    found = set(function.split('::')[:-1]) if function else set()
    for pair in tree.pairs[source.shown.rsplit('.', 1)[0]]:
        found |= pair.namespaces
    return found - {'Q7_NS'}


# ---------------------------------------------------------------- deriving the uses

RETURNS_MEMBER = re.compile(r'\b(\w+)\s*\(\s*\)\s*(?:(?:const|override|final|noexcept)\s*)*'
                            r'\{\s*return\s+(m_\w+)\s*;\s*\}')


def returned_members(sources, names, found):
    """(member, source, function) for each definition of a seed look-up whose body does nothing
    but return a member (`{ return m_x; }`): the member is the window in front too, as the
    manager's m_currentPC behind getCurrentPC is. `found` keeps each source's returns."""
    look_ups = {name for name, kind in SEEDS.items() if kind == 'looks up'}
    for source in sources:
        if source.words.isdisjoint(look_ups):
            continue
        if source.shown not in found:
            found[source.shown] = RETURNS_MEMBER.findall(source.code) if 'return m_' in source.text else []
        for function, member in found[source.shown]:
            if function in look_ups and member not in names:
                yield member, source, function


def learn(tree, names, use, handed):
    """The name a use makes a front name (its function's, or the member it is kept in) when that
    name is new or grows; None otherwise."""
    source = use.source
    kept = handed[1] if handed else None
    name = kept or (use.function.split('::')[-1] if use.function else None)
    if name is None or not NAME.fullmatch(name) or (kept is None and use.function.split('::')[-2:-1] == [name]):
        return None  # no name to call it by: a lambda outside functions, a constructor
    kind = 'looks up' if kept else use.kind
    spelled = qualifiers(tree, source, use.function) if kept is None else set()
    manager = use.name.manager and source.shown.startswith(APPLICATION_LAYER)
    front = names.get(name)
    if front is None:
        names[name] = FrontName(name, [kind], [(source.shown, use.function)], seen_by(tree, source, name), manager,
                                spelled)
        return name
    size = (len(front.kinds), len(front.qualifiers), front.seen_by is None, len(front.seen_by or ()))
    front.kinds.add(kind)
    front.qualifiers |= spelled
    if (source.shown, use.function) not in front.origins:
        front.origins.append((source.shown, use.function))
    if front.seen_by is not None:
        more = seen_by(tree, source, name)
        front.seen_by = None if more is None else front.seen_by | more
    return name if size != (len(front.kinds), len(front.qualifiers), front.seen_by is None,
                            len(front.seen_by or ())) else None


def derive(tree):
    """The front names (seeds and derived) and every use in the engine and the desktop: the uses
    of the names that are new or grew are found again, until none is."""
    names = {name: FrontName(name, [kind]) for name, kind in SEEDS.items()}
    sources = [s for s in tree.under(ENGINE) if s.shown != ACTING_MODULE] + tree.under(DESKTOP)
    uses, returns = {}, {}
    dirty = set(names)
    while dirty:
        for name in dirty:
            uses.pop(name, None)
        grown = set()
        for source in sources:
            wanted = source.words & dirty
            if source.shown.startswith(ENGINE):
                # The engine's commands ask for the acting window by design: only the desktop is held to it.
                wanted = {n for n in wanted if 'acting' not in names[n].kinds}
            if not wanted:
                continue
            for use, handed in uses_in(source, {n: names[n] for n in wanted}):
                uses.setdefault(use.name.name, []).append(use)
                grown.add(learn(tree, names, use, handed))
        for member, source, function in list(returned_members(sources, names, returns)):
            names[member] = FrontName(member, ['looks up'], [(source.shown, function)], seen_by(tree, source, member),
                                      source.shown.startswith(APPLICATION_LAYER))
            grown.add(member)
        dirty = grown - {None}
    return names, [use for found in uses.values() for use in found]


# ---------------------------------------------------------------- the rule

WHAT = {
    'looks up': 'hands on or keeps a look-up of the window in front ({name}{origin}), which need not be the one '
                'that asked; act on the own window',
    'acts': 'acts on the window in front through {name}{origin}, not on the one that asked; act on the own window',
    'acting': 'asks for the acting window outside an acting scope ({name}{origin}), where the window in front acts; '
              'open an ActingContext for the own window',
}
THROUGH_MANAGER = ('sends through the application manager ({name}), which acts on the window in front, not on the '
                   'one that asked; send through the own context')


def described(use):
    front = use.name
    if use.kind == 'acts' and front.manager:
        return THROUGH_MANAGER.format(name=front.name)
    origin = ''
    if front.origins and not front.manager:
        shown, function = front.origins[0]
        origin = f', from {function} in {shown}' if function else f', from {shown}'
    return WHAT[use.kind].format(name=front.name, origin=origin)


def allowed_by(tree, use, families):
    """The allowance whose place holds the use and that allows its kind through its name; else
    (None, the allowances whose place holds it)."""
    holding = [a for a in allowed.ALLOWED + allowed.AWAITING_MEND
               if allowed.covers(tree, a, use.source.shown, use.function, families)]
    for allowance in holding:
        through = allowance.does.get(use.kind, set())
        own = allowed.OWN in through and any(allowed.covers(tree, allowance, shown, function, families)
                                             for shown, function in use.name.origins)
        if use.name.name in through or own:
            return allowance, holding
    return None, holding


def faults(tree):
    _, uses = derive(tree)
    families, found, needed = {}, [], collections.defaultdict(set)
    for use in sorted({(u.source.shown, u.offset, u.kind): u for u in uses}.values(),
                      key=lambda u: (u.source.shown, u.offset, u.kind)):
        if not use.source.shown.startswith(DESKTOP):
            continue
        allowance, holding = allowed_by(tree, use, families)
        if allowance is not None:
            through = allowance.does[use.kind]
            needed[id(allowance)].add((use.kind, use.name.name if use.name.name in through else allowed.OWN))
            continue
        where = f'in {use.function}' if use.function else 'outside every function'
        beyond = ''
        if holding:
            does = '; '.join(f'{kind} through {", ".join(sorted(names))}' for a in holding
                             for kind, names in sorted(a.does.items()))
            beyond = f' (allowed there only: {does})'
        found.append(f'{use.source.shown}:{use.line}: {where}: {described(use)}{beyond} '
                     f'({use.source.lines[use.line - 1].strip()})')
    return found + stale(tree, needed, families)


def judged(tree, allowance, families):
    """Whether the tree holds what the allowance covers, so that its need can be judged."""
    for source in tree.sources:
        if allowed.in_place(allowance, source.shown) and (
                allowed.covers(tree, allowance, source.shown, None, families) or
                any(allowed.covers(tree, allowance, source.shown, f, families) for f, _, _ in source.functions)):
            return True
    return False


def stale(tree, needed, families):
    """Every allowance, or name of one, that no use needs any more (where the tree holds it)."""
    found = []
    for listed, allowances in (('ALLOWED', allowed.ALLOWED), ('AWAITING_MEND', allowed.AWAITING_MEND)):
        for allowance in allowances:
            if not judged(tree, allowance, families):
                continue
            unused = sorted(f'{kind} through {name}' for kind, names in allowance.does.items() for name in names
                            if (kind, name) not in needed[id(allowance)])
            if unused:
                found.append(f'{allowance.where}: {allowance.within} is allowed in {listed} ({allowance.why}) to do '
                             f'what it does no more: {", ".join(unused)}; take that out of {listed}')
    return found


def notes(tree):
    """The faults of AWAITING_MEND still in the tree, as notes: they fail no run."""
    return [f'{a.where}: {a.within}: waits for a mend: {a.why}' for a in allowed.AWAITING_MEND
            if judged(tree, a, {})]
