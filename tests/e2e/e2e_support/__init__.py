"""What the checks of the real program share: starting it and its helpers on a virtual display
(program), finding, driving and closing its windows (windows), screenshots and what is looked
for in them (shots), a check's run on the display (checks), the documents the driver makes and
reads (documents), what a user does alike in several checks (actions), and the window's pauses
told from the machine's (pauses). Every name is offered here, so that a check reads
`pw.wait_for`, `pw.shot`, `pw.press`."""
from .program import *  # noqa: F401,F403
from .windows import *  # noqa: F401,F403
from .shots import *  # noqa: F401,F403
from .checks import *  # noqa: F401,F403
from .documents import *  # noqa: F401,F403
from .actions import *  # noqa: F401,F403
from .pauses import *  # noqa: F401,F403
