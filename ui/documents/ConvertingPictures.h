#pragma once

#include <cstddef>
#include <set>

namespace Q7_NS {

class Document;
class ImageConversion;
class PageManager;

/// Where a document shows the pictures of a conversion: the windows follow a pasted picture
/// through the history, and the thumbnails draw again the spreads whose placeholder it replaced.
namespace ConvertingPictures {

/// Whether a graphic of the pages' spreads (in groups too) shows a picture of the conversion.
bool pagesHold(PageManager& pages, const ImageConversion& conversion);
/// Whether the document's body or master pages hold a picture of the conversion.
bool documentHolds(Document& document, const ImageConversion& conversion);
/// The body spreads that show a picture of the conversion: those that hold one, and every
/// body spread when a master spread holds one (each body spread is drawn over a master).
std::set<std::size_t> bodySpreadsShowing(Document& document, const ImageConversion& conversion);

} // namespace ConvertingPictures

} // namespace Q7_NS
