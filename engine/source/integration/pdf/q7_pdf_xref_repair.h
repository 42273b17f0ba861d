#pragma once

#include <cstdio>

namespace Q7_NS {

/// Mends the cross-reference table of a PDF written by cairo 1.16 with links: cairo
/// reserves an object for a structure tree it never writes, and its table entry points at
/// another object. Every in-use entry whose offset does not hold its object becomes a free
/// entry (references to a missing object read as null), so readers need no reconstruction.
/// Works in place on a file opened for reading and writing; false when the file has no
/// classic cross-reference table at its end or cannot be patched.
bool repairCrossReferenceTable(std::FILE* file);

} // namespace Q7_NS
