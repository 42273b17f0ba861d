/*
 * Loads poppler-glib into one table of function pointers and opens PDF documents through it.
 * poppler() hands out the table, openPDFDocument checks the table's error text before it calls
 * through any pointer, and GObjectDeleter releases documents and pages with the same table. A
 * failed load therefore reaches callers as a null document.
 */
#include "integration/images/q7_poppler.h"

#include "integration/canvas/q7_cairo_handles.h"
#include "integration/q7_platform_library.h"

#include "core_engine/foundation/q7_log.h"


namespace Q7_NS {

const Poppler& poppler()
{
    return PlatformLibrary::calls<Poppler>(PW_POPPLER_GLIB_LIBRARY, [](PlatformLibrary& library, Poppler& table) {
        library.take(table.documentNewFromBytes, "poppler_document_new_from_bytes");
        library.take(table.documentGetNPages, "poppler_document_get_n_pages");
        library.take(table.documentGetPage, "poppler_document_get_page");
        library.take(table.pageGetSize, "poppler_page_get_size");
        library.take(table.pageRender, "poppler_page_render");
        library.take(table.pageRenderForPrinting, "poppler_page_render_for_printing");
        // The GLib functions are found among the libraries poppler-glib itself depends on.
        library.take(table.objectRef, "g_object_ref");
        library.take(table.objectUnref, "g_object_unref");
        library.take(table.bytesNew, "g_bytes_new");
        library.take(table.bytesUnref, "g_bytes_unref");
        library.take(table.errorFree, "g_error_free");
        if (!library.error().empty())
            q7Log("PDF pictures cannot be read: %s", library.error().c_str());
    });
}

PopplerDocument* openPDFDocument(const std::vector<uint8_t>& bytes)
{
    const Poppler& calls = poppler();
    if (!calls.error.empty())
        return nullptr;
    // g_bytes_new copies the bytes, so the document does not depend on the caller's vector staying
    // alive.
    GBytes* data = calls.bytesNew(bytes.data(), bytes.size());
    GError* error = nullptr;
    PopplerDocument* document = calls.documentNewFromBytes(data, nullptr, &error);
    // The document holds its own reference to the data, so this one is dropped at once, whether or
    // not the opening worked.
    calls.bytesUnref(data);
    // On failure the document is null and the error belongs to this function, which frees it; its
    // text is not passed on.
    if (error)
        calls.errorFree(error);
    return document;
}

void GObjectDeleter::operator()(gpointer object) const
{
    // Only poppler's documents and pages are held this way, so poppler is loaded.
    if (object)
        poppler().objectUnref(object);
}

} // namespace Q7_NS
