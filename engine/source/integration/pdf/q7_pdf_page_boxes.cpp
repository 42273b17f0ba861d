#include "integration/pdf/q7_pdf_page_boxes.h"

// qpdf's C interface: its C++ headers do not build with clang in C++20.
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

/// One qpdf session, cleaned up however it ends.
class QPDFSession {
public:
    QPDFSession() : m_data(qpdf_init()) { qpdf_set_suppress_warnings(m_data, QPDF_TRUE); }
    ~QPDFSession() { qpdf_cleanup(&m_data); }
    QPDFSession(const QPDFSession&) = delete;
    QPDFSession& operator=(const QPDFSession&) = delete;

    qpdf_data data() const { return m_data; }
    /// Whether a call's result reports an error; its text goes to `error`.
    bool failed(QPDF_ERROR_CODE code, std::string& error) const
    {
        if ((code & QPDF_ERRORS) == 0)
            return false;
        qpdf_error e = qpdf_get_error(m_data);
        error = e ? qpdf_get_error_full_text(m_data, e) : "qpdf could not process the file";
        return true;
    }
    /// A rectangle array (left, bottom, right, top), points to two decimals as cairo writes.
    qpdf_oh rectangle(const PWBounds& box) const
    {
        const double corners[] = {box.origin.x, box.origin.y, box.origin.x + box.extents.width,
                                  box.origin.y + box.extents.height};
        qpdf_oh array = qpdf_oh_new_array(m_data);
        for (double value : corners)
            qpdf_oh_append_item(m_data, array, qpdf_oh_new_real_from_double(m_data, value, 3));
        return array;
    }

private:
    qpdf_data m_data;
};

} // namespace

bool copyWithPageBoxes(const std::string& input, const std::string& output,
                       const std::vector<std::optional<PDFPageBoxes>>& boxes, std::string& error)
{
    QPDFSession session;
    qpdf_data pdf = session.data();
    if (session.failed(qpdf_read(pdf, input.c_str(), nullptr), error))
        return false;
    const int pages = qpdf_get_num_pages(pdf);
    if (qpdf_has_error(pdf) || pages < 0) {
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
        const qpdf_oh page = qpdf_get_page_n(pdf, n);
        qpdf_oh_replace_key(pdf, page, "/TrimBox", session.rectangle(boxes[n]->trim));
        qpdf_oh_replace_key(pdf, page, "/BleedBox", session.rectangle(boxes[n]->bleed));
    }
    if (qpdf_has_error(pdf)) {
        session.failed(QPDF_ERRORS, error);
        return false;
    }
    if (session.failed(qpdf_init_write(pdf, output.c_str()), error))
        return false;
    // Streams as they are: images keep their encoding, nothing is compressed twice.
    qpdf_set_decode_level(pdf, qpdf_dl_none);
    return !session.failed(qpdf_write(pdf), error);
}

} // namespace Q7_NS
