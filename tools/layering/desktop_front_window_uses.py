"""The desktop's deliberate uses of the window in front. Each allowance says where (a file, or a
header and its source), within what (a function, a class, the family of a class with the helpers
of its files, or the whole file), what it does (for each kind of use, the names it uses the window
in front through; OWN stands for the names that its own functions become), and why that is right.
A use of another kind or through another name there is a fault, and so is an allowance, or a name
of one, that no use needs any more."""
import collections
import re

Allowance = collections.namedtuple('Allowance', 'where within does why')
# The names an allowance's own functions become (its helpers, called from within it).
OWN = 'its own functions'
# Every function of the file, and what stands outside them.
WHOLE_FILE = '*'


class Family(str):
    """A class, every class derived from it, and the helpers outside classes in their files."""


SHARED_PALETTE = ('the inspector is one set of palettes for the whole program: a palette shows the selection of '
                  'the window being worked in, the one in front, and makes its changes there')
SPREAD_GALLERY = ('the spread gallery is one panel for the whole program: it shows the spreads of the window being '
                  'worked in, the one in front, and a click on a spread shows that spread there')
SPELLING_PANEL = ('the Spelling panel is one for the whole program: it checks, changes and learns the words of the '
                  'window being worked in, the one in front')

ALLOWED = [
    Allowance('ui/palettes/AppManPaletteController.cpp', 'AppManPaletteController::receivePCChanged',
              {'looks up': {'getCurrentPC'}}, 'the palettes\' base follows the window in front as it changes; '
              + SHARED_PALETTE),
    Allowance('ui/palettes/AppManPaletteController.h', 'AppManPaletteController::currentPC',
              {'looks up': {'m_CurrentPC'}}, 'the window the palettes follow, handed to each of them; ' + SHARED_PALETTE),
    Allowance('ui/palettes/', Family('AppManPaletteController'),
              {'looks up': {'currentPC'}, 'acts': {'currentPC', 'sendToCurrentDocument', 'sendGraphicCommand', OWN}},
              SHARED_PALETTE),
    Allowance('ui/palettes/PaletteControls.cpp', 'sendToCurrentDocument', {'acts': {'sendPCDocCommand'}},
              'the palettes\' one way to send a change to the window they show; ' + SHARED_PALETTE),
    Allowance('ui/palettes/PaletteControls.h', 'sendGraphicCommand', {'acts': {'sendPCDocCommand'}},
              'the palettes\' one way to send a change of the selected graphics to the window they show; '
              + SHARED_PALETTE),
    Allowance('ui/palettes/DocumentPaletteController.cpp', 'DocumentPaletteController::sendIfChanged',
              {'acts': {'sendPCDocCommand'}},
              'the document palette sends into the history of the window in front only when that window shows the '
              'document the edit was typed for, and straight to that document otherwise; ' + SHARED_PALETTE),
    Allowance('ui/palettes/PagePaletteController.cpp', 'PagePaletteController::clickRemoveButton',
              {'acts': {'addDocCommand'}},
              'the spreads removed in one step are those of the document in front, and the step goes into the '
              'history of that window; ' + SHARED_PALETTE),
    Allowance('ui/palettes/QCHUDSpreadGallery.cpp', 'QCHUDSpreadGalleryController::currentPC',
              {'looks up': {'getCurrentPC'}}, SPREAD_GALLERY),
    Allowance('ui/palettes/QCHUDSpreadGallery.cpp', 'QCHUDSpreadGalleryController::imageBrowserSelectionDidChange',
              {'acts': {'executePresentationCommand'}}, SPREAD_GALLERY),
    Allowance('ui/palettes/QCHUDSpreadGallery', Family('QCHUDSpreadGalleryController'),
              {'acts': {OWN}}, SPREAD_GALLERY),
    Allowance('ui/window/SpellingPanel.cpp', 'DesktopSpelling::currentContext', {'looks up': {'getCurrentPC'}},
              SPELLING_PANEL),
    Allowance('ui/window/SpellingPanel.cpp', 'DesktopSpelling', {'acts': {'currentContext'}}, SPELLING_PANEL),
    Allowance('ui/window/WindowCommandTable.cpp', WHOLE_FILE, {'acting': {'actingPresentationContext', OWN}},
              'the table\'s rows are run by WindowCommands::perform inside an acting scope for the table\'s own '
              'window, so the acting window is the one that asked'),
]
# Uses of the window in front that are faults, kept apart from the deliberate ones until the file
# they are in is mended (it is being changed elsewhere meanwhile): each says what is wrong and the
# mend. Every run names them; an entry whose fault is gone must go too.
AWAITING_MEND = []

CLASS_HEAD = re.compile(r'\b(?:class|struct)\s+(?:\w+\s+)*?(\w+)\s*(?:final\s*)?:\s*([^{;]+)\{')


def family_classes(tree, root):
    """The class and every class of the desktop derived from it, directly or not."""
    bases = collections.defaultdict(set)
    for source in tree.under('ui/'):
        if source.path.suffix not in ('.h', '.hpp', '.cpp'):
            continue
        for name, heads in CLASS_HEAD.findall(source.code):
            for base in re.findall(r'(?:public|protected|private)?\s*(?:\w+::)*(\w+)\s*(?:<[^>]*>)?\s*(?:,|$)', heads):
                bases[name].add(base)
    family, grew = {root}, True
    while grew:
        grew = False
        for name, of in bases.items():
            if name not in family and of & family:
                family.add(name)
                grew = True
    return family


def in_place(allowance, shown):
    where = allowance.where
    return shown == where or shown.rsplit('.', 1)[0] == where or (where.endswith('/') and shown.startswith(where))


def covers(tree, allowance, shown, function, families):
    """Whether the allowance's place holds the function of the file (None: outside every one)."""
    if not in_place(allowance, shown):
        return False
    within = allowance.within
    if within == WHOLE_FILE:
        return True
    if function is None:
        return False
    owner = function.rsplit('::', 1)[0] if '::' in function else None
    if isinstance(within, Family):
        if within not in families:
            families[within] = family_classes(tree, within)
        classes = families[within]
        if owner is not None:
            return owner.split('::')[0] in classes
        # A helper of a file that holds a member of the family.
        key = (within, shown)
        if key not in families:
            families[key] = any(f.split('::')[0] in classes for f, _, _ in tree.source(shown).functions if '::' in f)
        return families[key]
    return function == within or owner == within
