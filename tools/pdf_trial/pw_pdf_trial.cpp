// pw_pdf_trial FILE SIDE: draws page 1 of the PDF file into a bitmap whose longer side is SIDE
// pixels, and exits 0 when the drawing finished. The program runs it as a child of its own
// (confined, timed and killed at its budget) to learn whether a placed PDF can be drawn at all:
// a page that never finishes, or that brings the PDF library down, costs that child alone.
// It is a program of its own, started with exec, because the library must not run in a copy of
// the program forked from one of its threads: another thread may have held a lock at the fork.

#include <cairo.h>
#include <glib.h>
#include <poppler.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kDrawn = 0;
constexpr int kNotDrawn = 1;
constexpr int kMisused = 2;

int drawFirstPage(const char* path, double side)
{
    // The bytes are read here and handed over whole: a file name would have to become a URI.
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path, &contents, &length, nullptr) || length == 0) {
        g_free(contents);
        return kNotDrawn;
    }
    GBytes* bytes = g_bytes_new_take(contents, length);
    GError* error = nullptr;
    PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, &error);
    g_bytes_unref(bytes);
    g_clear_error(&error);
    if (document == nullptr)
        return kNotDrawn;
    int result = kNotDrawn;
    if (poppler_document_get_n_pages(document) >= 1) {
        PopplerPage* page = poppler_document_get_page(document, 0);
        double width = 0;
        double height = 0;
        if (page != nullptr)
            poppler_page_get_size(page, &width, &height);
        // The program measured the page before it asked; a page out of bounds here was changed
        // or misread, and is not drawn at any size.
        if (page != nullptr && std::isfinite(width) && std::isfinite(height) && width >= 1 && height >= 1 &&
            width <= 1e6 && height <= 1e6) {
            const double scale = side / std::max(width, height);
            cairo_surface_t* surface =
                cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, int(std::ceil(width * scale))),
                                           std::max(1, int(std::ceil(height * scale))));
            cairo_t* cr = cairo_create(surface);
            cairo_scale(cr, scale, scale);
            poppler_page_render(page, cr);
            result = cairo_status(cr) == CAIRO_STATUS_SUCCESS ? kDrawn : kNotDrawn;
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
        if (page != nullptr)
            g_object_unref(page);
    }
    g_object_unref(document);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return kMisused;
    char* end = nullptr;
    errno = 0;
    const double side = std::strtod(argv[2], &end);
    if (errno != 0 || end == argv[2] || *end != '\0' || !std::isfinite(side) || side < 1 || side > 4096)
        return kMisused;
    // The libraries' caches (fonts, glib's types) are left to the kernel: the verdict is all
    // this process gives, and ending at once spares tearing them down.
    std::_Exit(drawFirstPage(argv[1], side));
}
