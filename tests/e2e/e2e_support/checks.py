"""A check run on the virtual display: the program's data kept in the check's work folder, a
window manager when asked, and the program's output shown when the check fails."""
import os
import pathlib

from .program import Failure, window_manager
from .shots import Display


def check_on_display(args, check, say, with_window_manager=False):
    """Runs check(args, work, display) on the virtual display with the program's data kept in the
    work folder, under a window manager when asked; on a failure the program's own output is
    shown too."""
    work = pathlib.Path(args.work)
    os.environ['XDG_DATA_HOME'] = str(work / 'data')
    display = Display()
    try:
        if with_window_manager:
            with window_manager(work):
                check(args, work, display)
        else:
            check(args, work, display)
    except Failure:
        output = (work / 'pagewick.log').read_text(errors='replace') if (work / 'pagewick.log').exists() else ''
        say('the program wrote:\n' + (output or '(nothing)'))
        raise
    finally:
        display.close()
    return 0
