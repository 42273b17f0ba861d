#pragma once

#include <cairo.h>
#include <glib-object.h>

#include <memory>

namespace Q7_NS {

// One owner for each cairo and GObject resource the canvases and images hold.

struct CairoContextDeleter {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using CairoContextPtr = std::unique_ptr<cairo_t, CairoContextDeleter>;

struct CairoSurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;

struct CairoPatternDeleter {
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
using CairoPatternPtr = std::unique_ptr<cairo_pattern_t, CairoPatternDeleter>;

struct CairoFontFaceDeleter {
    void operator()(cairo_font_face_t* face) const { cairo_font_face_destroy(face); }
};
using CairoFontFacePtr = std::unique_ptr<cairo_font_face_t, CairoFontFaceDeleter>;

/// A poppler document or page, released with poppler's g_object_unref.
struct GObjectDeleter {
    void operator()(gpointer object) const;
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

/// Saves the cairo state and restores it when the scope ends.
class CairoAutoRestore {
public:
    explicit CairoAutoRestore(cairo_t* context) : m_context(context) { cairo_save(m_context); }
    ~CairoAutoRestore() { cairo_restore(m_context); }
    CairoAutoRestore(const CairoAutoRestore&) = delete;
    CairoAutoRestore& operator=(const CairoAutoRestore&) = delete;

private:
    cairo_t* m_context;
};

/// Whether a matrix is finite and invertible, so that cairo accepts it without falling
/// into its sticky error state.
bool isUsableMatrix(const cairo_matrix_t& matrix);

/// Concatenates the matrix when usable; false (nothing changed) otherwise.
bool safeTransform(cairo_t* context, const cairo_matrix_t& matrix);
bool safeTranslate(cairo_t* context, double x, double y);
bool safeRotate(cairo_t* context, double angle);
bool safeScale(cairo_t* context, double x, double y);
/// The same steps on a matrix standing for a context's: the product is the one cairo would
/// make, to the last bit, and refused where cairo would be refused.
bool safeTransform(cairo_matrix_t& current, const cairo_matrix_t& matrix);
bool safeTranslate(cairo_matrix_t& current, double x, double y);
bool safeRotate(cairo_matrix_t& current, double angle);
bool safeScale(cairo_matrix_t& current, double x, double y);

} // namespace Q7_NS
