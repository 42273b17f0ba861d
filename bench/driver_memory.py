#!/usr/bin/env python3
"""Peak resident memory of the driver on the benchmark book (200 pages, 1,000 graphics unless
asked otherwise): opening it with the layout a load makes (`info`), opening and saving
(`roundtrip`), opening and exporting to PDF (`export-pdf`) and opening and printing every
laid-out line (`layout-dump`), each a run of its own, measured by the kernel (the peak of the
child process as wait4 reports it, the figure `/usr/bin/time -v` prints). The goal is a peak of
50 MB or less for each of the first three.

With --reference OTHER_DRIVER the same runs are made with another build of the driver (the one
before a change, say), the figures set side by side, and the saved documents and the layout
dumps of the two compared byte for byte: a change of how memory is used must not change what
the program writes.

usage: driver_memory.py --driver PW_DRIVER [--reference PW_DRIVER] [--work FOLDER]
                        [--pages 200] [--graphics 1000] [--goal-mb 50]
"""
import argparse
import os
import pathlib
import shutil
import sys
import tempfile


def run(arguments, output=None):
    """The peak resident memory in MB of one run; its standard output goes to output."""
    pid = os.fork()
    if pid == 0:
        try:
            target = os.open(output or os.devnull, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
            os.dup2(target, 1)
            os.execv(arguments[0], arguments)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise RuntimeError(f'{" ".join(arguments)} failed with status {status}')
    return usage.ru_maxrss / 1024.0


def measure(driver, book, folder):
    """The peaks of the four runs, by name, with the files they wrote in folder."""
    folder.mkdir(parents=True, exist_ok=True)
    return {
        'open': run([driver, 'info', str(book)]),
        'open+save': run([driver, 'roundtrip', str(book), str(folder / 'saved.xml')]),
        'open+export-pdf': run([driver, 'export-pdf', str(book), str(folder / 'book.pdf')]),
        'layout-dump': run([driver, 'layout-dump', str(book)], str(folder / 'layout.txt')),
    }


def same_bytes(first, second):
    return first.read_bytes() == second.read_bytes()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--driver', required=True)
    parser.add_argument('--reference', help='another build of the driver to compare with')
    parser.add_argument('--work', help='folder for the book and the outputs (a temporary one if not given)')
    parser.add_argument('--pages', type=int, default=200)
    parser.add_argument('--graphics', type=int, default=1000)
    parser.add_argument('--goal-mb', type=float, default=50.0)
    args = parser.parse_args()
    work = pathlib.Path(args.work) if args.work else pathlib.Path(tempfile.mkdtemp(prefix='driver-memory-'))
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    driver = str(pathlib.Path(args.driver).resolve())
    book = work / 'book.xml'
    run([driver, 'gen-book', '--pages', str(args.pages), '--graphics', str(args.graphics), str(book)])

    figures = measure(driver, book, work / 'driver')
    reference = None
    if args.reference:
        reference = measure(str(pathlib.Path(args.reference).resolve()), book, work / 'reference')

    print(f'book: {args.pages} pages, {args.graphics} graphics ({book.stat().st_size} bytes)')
    header = f'{"run":<18} {"peak MB":>9}'
    if reference:
        header += f' {"reference":>10} {"change":>8}'
    print(header + f'   goal {args.goal_mb:.0f} MB')
    failed = False
    for name, peak in figures.items():
        row = f'{name:<18} {peak:>9.1f}'
        if reference:
            row += f' {reference[name]:>10.1f} {peak - reference[name]:>+8.1f}'
        if name != 'layout-dump':
            met = peak <= args.goal_mb
            failed |= not met
            row += '   met' if met else '   over'
        print(row)
    if reference:
        for name in ('saved.xml', 'layout.txt'):
            same = same_bytes(work / 'driver' / name, work / 'reference' / name)
            print(f'{name}: {"identical" if same else "DIFFERENT"} to the reference')
            failed |= not same
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
