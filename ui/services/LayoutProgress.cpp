/*
 * Holds the one shared object, made on first use, that signals layout progress.
 */
#include "ui/services/LayoutProgress.h"

namespace Q7_NS {

LayoutProgress& LayoutProgress::instance()
{
    static LayoutProgress centre;
    return centre;
}

} // namespace Q7_NS
