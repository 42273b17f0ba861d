#pragma once

class QFileDialog;

namespace Q7_NS {

/// Gives a file chooser of our own the room its columns need: names, sizes, kinds and dates
/// whole, rather than the cramped size a dialog starts at, within the screen it opens on.
void giveFileDialogRoom(QFileDialog& dialog);

} // namespace Q7_NS
