#pragma once

namespace pw_tools {

/// The driver's output commands: each opens a document file, lays its text out when a text
/// layout is registered, and writes one output. They return 0 on success, 1 with a message on
/// stderr when the input or the output fails (no output file is left in place of a good one,
/// none is created), and 2 for a command line they do not understand.

/// pw_driver render IN --spread N [--zoom Z] OUT.png: body spread N (from 1) as the screen
/// shows it, at zoom Z (1: one pixel per point).
int renderSpreadCommand(int argc, char** argv);
/// pw_driver export-pdf IN OUT.pdf [--spreads | --booklet] [--marks]: single pages, reader
/// spreads or a booklet; cut (and fold) marks only with --marks, at the document's bleed.
int exportPDFCommand(int argc, char** argv);
/// pw_driver print IN --to-file OUT.pdf writes the print spool; pw_driver print IN
/// [--printer P] [--copies N] hands it to CUPS.
int printCommand(int argc, char** argv);
/// pw_driver export-epub IN OUT.epub [--flow N]: the body flow with id N (else the first body
/// flow) as an EPUB book.
int exportEPUBCommand(int argc, char** argv);

} // namespace pw_tools
