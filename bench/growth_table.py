#!/usr/bin/env python3
"""How the driver's time and peak memory grow with the benchmark book's length: for books of 50
to 2,000 pages (five graphics a page), opening with the layout a load makes (`info`), opening
and saving (`roundtrip`) and opening and exporting to PDF (`export-pdf`), each a run of its own
that includes the program's start. Growth stays linear when the time per page stays flat down
a column (the start's fixed cost weighs on the short books).
With --window-bench, a second table gives the edits' times from the key (or the mouse) to the
repaired screen in the real view host for the same lengths (window_bench --pages=N): they stay
flat, whatever the book's length.

usage: growth_table.py --driver PW_DRIVER --work FOLDER [--pages 50,200,500,1000,2000]
                       [--window-bench WINDOW_BENCH]
"""
import json
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import time


def run(arguments):
    """Seconds of wall time and the peak resident memory in MB of one driver run."""
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        try:
            quiet = os.open(os.devnull, os.O_WRONLY)
            os.dup2(quiet, 1)
            os.execv(arguments[0], arguments)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    seconds = time.monotonic() - start
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise RuntimeError(f'{" ".join(arguments)} failed with status {status}')
    return seconds, usage.ru_maxrss / 1024.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--driver', required=True)
    parser.add_argument('--work', required=True)
    parser.add_argument('--pages', default='50,200,500,1000,2000')
    parser.add_argument('--window-bench', help='window_bench, for the edit-to-screen table')
    args = parser.parse_args()
    work = pathlib.Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    driver = str(pathlib.Path(args.driver).resolve())
    print(f'{"pages":>6} {"open s":>8} {"ms/page":>8} {"peak MB":>8} {"save s":>8} {"ms/page":>8} '
          f'{"export s":>9} {"ms/page":>8} {"peak MB":>8}')
    for pages in (int(p) for p in args.pages.split(',')):
        book = work / f'book-{pages}.xml'
        subprocess.run([driver, 'gen-book', '--pages', str(pages), '--graphics', str(5 * pages), str(book)],
                       check=True, stdout=subprocess.DEVNULL)
        opened, open_mb = run([driver, 'info', str(book)])
        saved, _ = run([driver, 'roundtrip', str(book), str(work / f'saved-{pages}.xml')])
        exported, export_mb = run([driver, 'export-pdf', str(book), str(work / f'book-{pages}.pdf')])
        print(f'{pages:>6} {opened:>8.2f} {1000.0 * opened / pages:>8.2f} {open_mb:>8.0f} '
              f'{saved:>8.2f} {1000.0 * saved / pages:>8.2f} {exported:>9.2f} {1000.0 * exported / pages:>8.2f} '
              f'{export_mb:>8.0f}', flush=True)
    if args.window_bench:
        edits_table(str(pathlib.Path(args.window_bench).resolve()), [int(p) for p in args.pages.split(',')])
    return 0


# The edit-to-screen rows of window_bench, by their benchmark names.
EDITS = [('Return p.1', 'BM_ReturnAtPage1/'), ('Return p.100', 'BM_ReturnAtPage100/'),
         ('wrap key', 'BM_LineWrappingKeyAtPage1/'), ('paste 10k', 'BM_Paste10000WordsAtPage1/'),
         ('drag step', 'BM_DragStepOverWrappedTextOfTheBook/'), ('wheel', 'BM_WheelNotchFrame/')]


def edits_table(bench, page_counts):
    """Milliseconds from the event to the repaired screen buffer, per book length."""
    print()
    print(f'{"pages":>6} ' + ' '.join(f'{title:>12}' for title, _ in EDITS) + '   (ms, key or mouse to screen)')
    environment = dict(os.environ)
    environment.setdefault('QT_QPA_PLATFORM', 'offscreen')
    pattern = '|'.join(name.rstrip('/') for _, name in EDITS)
    for pages in page_counts:
        run = subprocess.run([bench, f'--pages={pages}', f'--benchmark_filter={pattern}', '--benchmark_format=json'],
                             capture_output=True, text=True, env=environment, timeout=3600)
        if run.returncode != 0:
            raise RuntimeError(f'window_bench --pages={pages} failed with status {run.returncode}')
        rows = {}
        for result in json.loads(run.stdout)['benchmarks']:
            if result.get('error_occurred'):
                continue
            name = result['name']
            time = result['real_time'] if name.endswith('manual_time') else result['cpu_time']
            rows[next((title for title, prefix in EDITS if (name + '/').startswith(prefix)), name)] = time
        print(f'{pages:>6} ' + ' '.join(f'{rows[title]:>12.2f}' if title in rows else f'{"-":>12}'
                                         for title, _ in EDITS), flush=True)


if __name__ == '__main__':
    sys.exit(main())
