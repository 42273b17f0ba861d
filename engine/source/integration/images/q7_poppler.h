#pragma once

#include <poppler.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Q7_NS {

/// poppler-glib's functions that PDF pictures use, with the GLib ones that go with them, taken
/// from the library when a PDF picture first needs it (see PlatformLibrary): a run that meets
/// no PDF picture never loads poppler and the NSS, GIO and image-codec libraries it brings.
struct Poppler {
    decltype(&::poppler_document_new_from_bytes) documentNewFromBytes = nullptr;
    decltype(&::poppler_document_get_n_pages) documentGetNPages = nullptr;
    decltype(&::poppler_document_get_page) documentGetPage = nullptr;
    decltype(&::poppler_page_get_size) pageGetSize = nullptr;
    decltype(&::poppler_page_render) pageRender = nullptr;
    decltype(&::poppler_page_render_for_printing) pageRenderForPrinting = nullptr;
    decltype(&::g_object_ref) objectRef = nullptr;
    decltype(&::g_object_unref) objectUnref = nullptr;
    decltype(&::g_bytes_new) bytesNew = nullptr;
    decltype(&::g_bytes_unref) bytesUnref = nullptr;
    decltype(&::g_error_free) errorFree = nullptr;
    /// Why poppler cannot be used; empty when every function above is there.
    std::string error;
};

/// The functions, loaded by the first call. Without them no PDF document opens, so a page or
/// document in hand means they are all there.
const Poppler& poppler();

/// The PDF document in the bytes (the caller releases it with objectUnref); null when the
/// bytes are no PDF that poppler reads, or when poppler cannot be loaded.
PopplerDocument* openPDFDocument(const std::vector<uint8_t>& bytes);

} // namespace Q7_NS
