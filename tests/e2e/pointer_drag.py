#!/usr/bin/env python3
"""Runs the desktop program on a document holding one red rectangle under a virtual X server
(xvfb-run) and uses the pointer tool as a user does: a click on the rectangle selects it (its
scale handles appear at its corners), and dragging it 20 mm to the right moves it by 20 mm at
the window's zoom, as the screenshot shows.

usage: pointer_drag.py --program PAGEWICK --driver PW_DRIVER --work FOLDER

The screenshots, the document and the program's output stay in FOLDER for a look afterwards.
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import e2e_support as pw  # noqa: E402  (starting the program, its windows, screenshots)


def log(message):
    print(f'pointer_drag: {message}', flush=True)


def check_click_and_drag(args, work, display):
    document = pw.make_rectangle_document(args, work)
    with pw.running_program(args, work, [document]) as program:
        window = pw.document_window(program)
        pw.drag_rectangle(display, program, window, work, log)
        pw.end_program(program, display, [window])


def inside_display(args):
    return pw.check_on_display(args, check_click_and_drag, log)


def main():
    return pw.run_check(__doc__.split('\n')[0], inside_display, __file__, log, tools=(), options=())


if __name__ == '__main__':
    sys.exit(main())
