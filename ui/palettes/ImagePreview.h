#pragma once

// Kept apart from Qt's object headers: the picture's drawable comes from glib-based headers,
// whose "signals" members Qt's keyword macro would rewrite.

class QImage;

namespace Q7_NS {

class RenderImage_IF;

/// The picture drawn at most `side` pixels on its longer side (smaller pictures as they are);
/// a null image when the picture has nothing to draw.
QImage imagePreview(const RenderImage_IF& image, int side);

} // namespace Q7_NS
