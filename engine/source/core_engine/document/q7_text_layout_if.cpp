#include "core_engine/document/q7_text_layout_if.h"

namespace Q7_NS {

namespace {
// Everything runs on the main thread, so the registration needs no lock.
TextLayout_IF* g_textLayout = nullptr;
} // namespace

TextLayout_IF* textLayout()
{
    return g_textLayout;
}

TextLayout_IF* setTextLayout(TextLayout_IF* layout)
{
    TextLayout_IF* previous = g_textLayout;
    g_textLayout = layout;
    return previous;
}

} // namespace Q7_NS
