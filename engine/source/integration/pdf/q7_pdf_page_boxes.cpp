#include "integration/pdf/q7_pdf_page_boxes.h"

#include "integration/q7_platform_library.h"

// qpdf's C interface (its C++ headers do not build with clang in C++20), for the functions'
// types only: qpdf is loaded when a PDF first needs its boxes set.
#include <qpdf/qpdf-c.h>

#include <cmath>

namespace Q7_NS {

namespace {

bool isUsableBox(const PWBounds& box)
{
    return box.valid && std::isfinite(box.origin.x) && std::isfinite(box.origin.y)
        && std::isfinite(box.extents.width) && std::isfinite(box.extents.height) && box.extents.width > 0
        && box.extents.height > 0;
}

/// The qpdf functions the boxes need, from the library loaded on first use.
struct QPDFCalls {
    decltype(&::qpdf_init) init = nullptr;
    decltype(&::qpdf_cleanup) cleanup = nullptr;
    decltype(&::qpdf_set_suppress_warnings) setSuppressWarnings = nullptr;
    decltype(&::qpdf_get_error) getError = nullptr;
    decltype(&::qpdf_get_error_full_text) getErrorFullText = nullptr;
    decltype(&::qpdf_has_error) hasError = nullptr;
    decltype(&::qpdf_read) read = nullptr;
    decltype(&::qpdf_get_num_pages) getNumPages = nullptr;
    decltype(&::qpdf_get_page_n) getPageN = nullptr;
    decltype(&::qpdf_oh_new_array) newArray = nullptr;
    decltype(&::qpdf_oh_append_item) appendItem = nullptr;
    decltype(&::qpdf_oh_new_real_from_double) newRealFromDouble = nullptr;
    decltype(&::qpdf_oh_replace_key) replaceKey = nullptr;
    decltype(&::qpdf_init_write) initWrite = nullptr;
    decltype(&::qpdf_set_decode_level) setDecodeLevel = nullptr;
    decltype(&::qpdf_write) write = nullptr;
    /// Why qpdf cannot be used; empty when every function above is there.
    std::string error;
};

const QPDFCalls& qpdf()
{
    return PlatformLibrary::calls<QPDFCalls>(PW_QPDF_LIBRARY, [](PlatformLibrary& library, QPDFCalls& table) {
        library.take(table.init, "qpdf_init");
        library.take(table.cleanup, "qpdf_cleanup");
        library.take(table.setSuppressWarnings, "qpdf_set_suppress_warnings");
        library.take(table.getError, "qpdf_get_error");
        library.take(table.getErrorFullText, "qpdf_get_error_full_text");
        library.take(table.hasError, "qpdf_has_error");
        library.take(table.read, "qpdf_read");
        library.take(table.getNumPages, "qpdf_get_num_pages");
        library.take(table.getPageN, "qpdf_get_page_n");
        library.take(table.newArray, "qpdf_oh_new_array");
        library.take(table.appendItem, "qpdf_oh_append_item");
        library.take(table.newRealFromDouble, "qpdf_oh_new_real_from_double");
        library.take(table.replaceKey, "qpdf_oh_replace_key");
        library.take(table.initWrite, "qpdf_init_write");
        library.take(table.setDecodeLevel, "qpdf_set_decode_level");
        library.take(table.write, "qpdf_write");
    });
}

/// One qpdf session, cleaned up however it ends. Only made once qpdf() has loaded.
class QPDFSession {
public:
    explicit QPDFSession(const QPDFCalls& calls) : m_calls(calls), m_data(calls.init())
    {
        m_calls.setSuppressWarnings(m_data, QPDF_TRUE);
    }
    ~QPDFSession() { m_calls.cleanup(&m_data); }
    QPDFSession(const QPDFSession&) = delete;
    QPDFSession& operator=(const QPDFSession&) = delete;

    qpdf_data data() const { return m_data; }
    /// Whether a call's result reports an error; its text goes to `error`.
    bool failed(QPDF_ERROR_CODE code, std::string& error) const
    {
        if ((code & QPDF_ERRORS) == 0)
            return false;
        qpdf_error e = m_calls.getError(m_data);
        error = e ? m_calls.getErrorFullText(m_data, e) : "qpdf could not process the file";
        return true;
    }
    /// A rectangle array (left, bottom, right, top), points to two decimals as cairo writes.
    qpdf_oh rectangle(const PWBounds& box) const
    {
        const double corners[] = {box.origin.x, box.origin.y, box.origin.x + box.extents.width,
                                  box.origin.y + box.extents.height};
        qpdf_oh array = m_calls.newArray(m_data);
        for (double value : corners)
            m_calls.appendItem(m_data, array, m_calls.newRealFromDouble(m_data, value, 3));
        return array;
    }

private:
    const QPDFCalls& m_calls;
    qpdf_data m_data;
};

} // namespace

bool copyWithPageBoxes(const std::string& input, const std::string& output,
                       const std::vector<std::optional<PDFPageBoxes>>& boxes, std::string& error)
{
    const QPDFCalls& calls = qpdf();
    if (!calls.error.empty()) {
        error = calls.error;
        return false;
    }
    QPDFSession session(calls);
    qpdf_data pdf = session.data();
    if (session.failed(calls.read(pdf, input.c_str(), nullptr), error))
        return false;
    const int pages = calls.getNumPages(pdf);
    if (calls.hasError(pdf) || pages < 0) {
        session.failed(QPDF_ERRORS, error);
        return false;
    }
    if (static_cast<std::size_t>(pages) < boxes.size()) {
        error = "the file has " + std::to_string(pages) + " pages where " + std::to_string(boxes.size())
            + " were written";
        return false;
    }
    for (std::size_t n = 0; n < boxes.size(); ++n) {
        if (!boxes[n] || !isUsableBox(boxes[n]->trim) || !isUsableBox(boxes[n]->bleed))
            continue;
        const qpdf_oh page = calls.getPageN(pdf, n);
        calls.replaceKey(pdf, page, "/TrimBox", session.rectangle(boxes[n]->trim));
        calls.replaceKey(pdf, page, "/BleedBox", session.rectangle(boxes[n]->bleed));
    }
    if (calls.hasError(pdf)) {
        session.failed(QPDF_ERRORS, error);
        return false;
    }
    if (session.failed(calls.initWrite(pdf, output.c_str()), error))
        return false;
    // Streams as they are: images keep their encoding, nothing is compressed twice.
    calls.setDecodeLevel(pdf, qpdf_dl_none);
    return !session.failed(calls.write(pdf), error);
}

} // namespace Q7_NS
