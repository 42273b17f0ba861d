#include "integration/images/q7_poppler.h"

#include "integration/canvas/q7_cairo_handles.h"
#include "integration/q7_platform_library.h"

#include "core_engine/foundation/q7_log.h"


namespace Q7_NS {

const Poppler& poppler()
{
    static const Poppler loaded = [] {
        static PlatformLibrary library(PW_POPPLER_GLIB_LIBRARY);
        Poppler calls;
        // The GLib functions are found among the libraries poppler-glib itself depends on.
        library.take(calls.documentNewFromBytes, "poppler_document_new_from_bytes");
        library.take(calls.documentGetNPages, "poppler_document_get_n_pages");
        library.take(calls.documentGetPage, "poppler_document_get_page");
        library.take(calls.pageGetSize, "poppler_page_get_size");
        library.take(calls.pageRender, "poppler_page_render");
        library.take(calls.pageRenderForPrinting, "poppler_page_render_for_printing");
        library.take(calls.objectRef, "g_object_ref");
        library.take(calls.objectUnref, "g_object_unref");
        library.take(calls.bytesNew, "g_bytes_new");
        library.take(calls.bytesUnref, "g_bytes_unref");
        library.take(calls.errorFree, "g_error_free");
        calls.error = library.error();
        if (!calls.error.empty())
            q7Log("PDF pictures cannot be read: %s", calls.error.c_str());
        return calls;
    }();
    return loaded;
}

PopplerDocument* openPDFDocument(const std::vector<uint8_t>& bytes)
{
    const Poppler& calls = poppler();
    if (!calls.error.empty())
        return nullptr;
    GBytes* data = calls.bytesNew(bytes.data(), bytes.size());
    GError* error = nullptr;
    PopplerDocument* document = calls.documentNewFromBytes(data, nullptr, &error);
    calls.bytesUnref(data);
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
