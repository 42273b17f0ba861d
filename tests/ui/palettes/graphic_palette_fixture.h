#pragma once

#include "palette_input.h"

#include "support/qt_test_application.h"
#include "support/recording_context.h"

#include "application/q7_application_manager.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/styles/q7_colour.h"

#include <memory>
#include <string>
#include <vector>

namespace pw_test {

/// A context that, like the window's, tells its observers of the new selection when a command
/// selects its graphics again.
class SelectingContext : public RecordingPresentationContext {
public:
    void selectGraphicsAfterCommand(Q7_NS::GraphicsRef& graphics, bool notify) override;
};

/// A one-page document of side-by-side rectangles (default style) made current through the
/// application manager; the graphic palettes are made over it.
class GraphicPaletteFixture {
public:
    explicit GraphicPaletteFixture(int rectangles);
    ~GraphicPaletteFixture();

    /// The rectangle at a stacking index.
    Q7_NS::DE_IF& graphic(int index);
    /// Selects exactly these rectangles, front of the list first in stacking order, and tells
    /// the palettes, as a click on the canvas does.
    void select(const std::vector<int>& indices);
    /// The document as a saved file.
    std::string saved() const;
    std::size_t undoCount() const { return document->getUndoCount(); }

    QApplication& application = qtTestApplication();
    std::shared_ptr<Q7_NS::ApplicationManagerImpl> manager = std::make_shared<Q7_NS::ApplicationManagerImpl>();
    Q7_NS::ApplicationManagerSeam::Scoped installed{manager};
    std::unique_ptr<Q7_NS::Document> document;
    SelectingContext context;
};

/// A colour from red, green and blue in 0 to 1.
Q7_NS::ColourVal rgb(double red, double green, double blue);

} // namespace pw_test
