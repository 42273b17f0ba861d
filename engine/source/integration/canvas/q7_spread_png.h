#pragma once

#include "core_engine/layout/q7_portray_context.h"
#include "integration/canvas/q7_cairo_handles.h"

#include <cstddef>
#include <string>

namespace Q7_NS {

class Document;

/// The portray context of a document window's normal view with the view defaults as shipped:
/// shape outlines, margins and bleed, columns and gutters, runarounds, hyperlinks, images,
/// text and shape shadows, stroke and fill colours; no grid, no invisible characters.
PortrayContext defaultScreenPortrayContext();

/// Draws one body spread as the document window's screen model shows it into a new ARGB32
/// image covering the spread's pages: at zoom 1 one pixel per point (72 to the inch). With
/// selectedGraphic K above 0, the K-th graphic of the spread (in stacking order, groups
/// counted as one) is drawn selected, with the pointer tool's controller over it. Throws the
/// page manager's Q7RangeError for a spread index that names no spread or a K past its
/// graphics, and Q7DomainError for a zoom that is not a positive finite number or makes an
/// image over 32,767 pixels wide or high.
CairoSurfacePtr renderSpread(Document& document, std::size_t spreadIndex, double zoom,
                             const PortrayContext& context = defaultScreenPortrayContext(),
                             std::size_t selectedGraphic = 0);

/// The image surface encoded as PNG. Throws Q7Exception when cairo cannot encode it.
std::string encodePNG(cairo_surface_t* surface);

/// renderSpread written to a PNG file, which is replaced whole or not at all. Throws as
/// renderSpread does, and Q7Exception naming the reason when the file cannot be written.
void renderSpreadToPNG(Document& document, std::size_t spreadIndex, double zoom, const std::string& path,
                       const PortrayContext& context = defaultScreenPortrayContext(),
                       std::size_t selectedGraphic = 0);

} // namespace Q7_NS
