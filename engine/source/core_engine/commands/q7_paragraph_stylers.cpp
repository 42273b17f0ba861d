/*
 * Each styler writes its stored value into the layout of the caller's style, where a non-finite
 * padding or indent changes nothing.
 */
#include "core_engine/commands/q7_paragraph_stylers.h"

namespace Q7_NS {

void CSParaStylerPadder::apply(CSParaStyle& style) const
{
    if (!usableParagraphValue(m_Value))
        return;
    (m_Before ? style.layout.padding_before : style.layout.padding_after) = m_Value;
}

void CSParaLineSpacer::apply(CSParaStyle& style) const
{
    // The type gives the value its unit: 120 means 120 percent when scaled but 12 points when
    // absolute.
    style.layout.line_spacing_type = m_Type;
    style.layout.line_spacing = m_Value;
}

void CSParaStylerIndenter::apply(CSParaStyle& style) const
{
    if (!usableParagraphValue(m_Value))
        return;
    // A reference, so the assignment below reaches the style itself; -1 or 7 also selects the
    // right indent.
    double& indent = m_Which == 0   ? style.layout.first_indent
                     : m_Which == 1 ? style.layout.left_indent
                                    : style.layout.right_indent;
    indent = m_Value;
}

} // namespace Q7_NS
