#pragma once

#include "core_engine/render/q7_output_pages.h"
#include "core_engine/render/q7_render_styles.h"
#include "integration/canvas/q7_cairo_print_view.h"
#include "integration/pdf/q7_pdf_export.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Q7_NS {

/// Why a PDF output stopped; the message is shown to the user as it stands.
class OutputFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One PDF file being written through a print view, page by page. Every step that fails
/// throws OutputFailure; the file reaches its path only through finish.
class PDFOutput {
public:
    explicit PDFOutput(const std::string& path);
    ~PDFOutput();
    PDFOutput(const PDFOutput&) = delete;
    PDFOutput& operator=(const PDFOutput&) = delete;

    /// Creates the file and pushes the view's initial styles.
    void start();
    /// Sizes, begins and activates a page of width x height millimetres.
    void beginOutputPage(float width, float height, const std::string& pageName);
    /// Deactivates and ends the page; a drawing error on it fails the output.
    void endOutputPage(const std::string& pageName);
    /// Clips to the rectangle of output-page millimetres, without antialiasing, with the view
    /// transform at the identity. The caller restores the clip through the view.
    void clipTo(const PWBounds& bounds);
    /// Straight marks in output-page millimetres, with the view transform at the identity.
    void drawMarks(const std::vector<MarkLine>& marks, const HandleType<StrokeRenderStyle>& style);
    /// A named destination at a point of the output page (millimetres).
    void addDestination(const std::string& name, const PWPosition& point);
    /// The title and author the file's information shows; after start.
    void setMetadata(const std::string& title, const std::string& author);
    /// Where the page begun last is cut and how far its bleed runs, in output-page
    /// millimetres.
    void setPageBoxes(const PWBounds& trim, const PWBounds& bleed);
    /// Completes the file and puts it in place.
    void finish();
    /// Gives the file up, leaving the path as it was.
    void abandon();

    CairoPrintView& view() { return *m_view; }

private:
    void checkDrawing(const std::string& pageName);
    /// The failure with the file's own reason (from the system) when there is one.
    std::string withReason(const std::string& failure) const;

    std::string m_path;
    std::unique_ptr<CairoPrintView> m_view;
    bool m_pageOpen = false;
};

/// Runs the writing steps on a new output over the path and completes it; any failure
/// (OutputFailure, an engine exception, a cairo error) abandons the file and is returned.
OutputResult runPDFOutput(const std::string& path, const std::function<void(PDFOutput&)>& write);

} // namespace Q7_NS
