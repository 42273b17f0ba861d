"""Documents for the checks, made by the driver, and what the driver reads in the files the
program saved."""
import re
import subprocess

from .program import SAVE_TIMEOUT, Failure, driver_dump, wait_for
from .windows import press

# The red rectangle's document (made by make_rectangle_document), how far the checks drag it,
# and how near its saved place must come to where it was dragged.
RECTANGLE_DOCUMENT = 'One Rectangle.pwd'
DRAG_MM = 20.0
POSITION_TOLERANCE_MM = 0.2
# A new document's page.
PAGE_WIDTH_MM = 209.9
PAGE_HEIGHT_MM = 297.04


def make_rectangle_document(args, work):
    """A one-page document holding a red rectangle without a stroke, in work."""
    empty = work / 'empty.pwd'
    subprocess.run([args.driver, 'new', str(empty)], check=True, timeout=120)
    steps = work / 'steps.txt'
    steps.write_text('append-shape rectangle 60 150 50 40\nfill.flat #FF0000\nstroke.off\n')
    document = work / RECTANGLE_DOCUMENT
    subprocess.run([args.driver, 'script', str(empty), str(steps), '--save', str(document)], check=True,
                   timeout=120)
    return document


def graphic_left(args, document, work):
    """The left edge (mm) of the first graphic of the document."""
    dump = driver_dump(args, document, work)
    found = re.search(r'graphic bounds (-?[\d.]+) (-?[\d.]+)', dump)
    if not found:
        raise Failure(f'the driver finds no graphic in {document.name}:\n{dump}')
    return float(found.group(1))


def graphic_count(args, document, work):
    """How many graphics the document's file holds."""
    return sum(1 for line in driver_dump(args, document, work).splitlines() if ': graphic bounds ' in line)


def save_and_read(args, window, document, work, program, what, probe):
    """Ctrl+S, then the saved document's dump once probe finds what it waits for in it."""
    before = document.stat().st_mtime_ns
    press(window, 'ctrl+s')

    def saved():
        if document.stat().st_mtime_ns == before:
            return None
        text = driver_dump(args, document, work)
        return text if probe(text) else None
    try:
        return wait_for(what, SAVE_TIMEOUT, saved, program)
    except Failure as failure:
        raise Failure(f'{failure}; the file holds:\n{driver_dump(args, document, work)}')
