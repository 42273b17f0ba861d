/*
 * Finds where a document shows pictures of one conversion by walking its pages from spreads to
 * layers to nested graphics. The search stops at the first match when the question is yes or no.
 * The search for body spreads builds on the same walk and adds the effect of the master pages.
 */
#include "ui/documents/ConvertingPictures.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/layout/q7_layout_document_if.h"
#include "core_engine/layout/q7_workspace.h"
#include "integration/images/q7_image_conversion.h"

namespace Q7_NS {

namespace {

// Searches depth first: the element's own image, then its children, so a picture inside a group
// within a group is found too.
bool holds(const DE_IF& element, const ImageConversion& conversion)
{
    // Compares the conversion objects by address, so two conversions of the same file stay
    // distinct. The cast gives null for an element without an image or with an image of another
    // kind.
    if (const auto* image = dynamic_cast<const ConvertingImage*>(element.getImage());
        image != nullptr && image->conversion().get() == &conversion)
        return true;
    if (element.getChildCount() == 0)
        return false;
    for (auto child = element.getChildIteratorRO(); !child->isAtEnd(); child->next())
        if (child->current() != nullptr && holds(*child->current(), conversion))
            return true;
    return false;
}

bool spreadHolds(PageManager& pages, std::size_t spread, const ImageConversion& conversion)
{
    Workspace& workspace = pages.getSpread(spread).getWorkspace();
    for (std::size_t l = 0; l < workspace.getLayerCount(); ++l) {
        const DE_IF* root = workspace.getLayer(l).getDocumentRoot().asDE();
        if (root != nullptr && holds(*root, conversion))
            return true;
    }
    return false;
}

} // namespace

bool ConvertingPictures::pagesHold(PageManager& pages, const ImageConversion& conversion)
{
    for (std::size_t s = 0; s < pages.getSpreadCount(); ++s)
        if (spreadHolds(pages, s, conversion))
            return true;
    return false;
}

bool ConvertingPictures::documentHolds(Document& document, const ImageConversion& conversion)
{
    return pagesHold(document.getBodyPages(), conversion) || pagesHold(document.getMasterPages(), conversion);
}

std::set<std::size_t> ConvertingPictures::bodySpreadsShowing(Document& document, const ImageConversion& conversion)
{
    PageManager& body = document.getBodyPages();
    // Worked out once, before the loop, as the answer is the same for each body spread. When it is
    // true the spreads are not searched: with three body spreads the result is {0, 1, 2}.
    const bool onAMaster = pagesHold(document.getMasterPages(), conversion);
    std::set<std::size_t> showing;
    for (std::size_t s = 0; s < body.getSpreadCount(); ++s)
        if (onAMaster || spreadHolds(body, s, conversion))
            showing.insert(s);
    return showing;
}

} // namespace Q7_NS
