#pragma once

#include "core_engine/commands/q7_graphic_ops.h"
#include "core_engine/document/q7_document.h"
#include "support/fake_application_manager.h"
#include "support/recording_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Q7_NS::test {

/// A one-page document current in a recording context: on the first layer, back to front,
/// 0 a rectangle, 1 a group of two differently styled rectangles (the second with corners),
/// 2 an open straight line, 3 an image frame, 4 and 5 two text frames linked into one flow
/// whose text overflows the first, and 6 a rectangle with its runaround on above the frames.
class GraphicCommandFixture : public ::testing::Test {
protected:
    static constexpr int kRectangle = 0;
    static constexpr int kGroup = 1;
    static constexpr int kLine = 2;
    static constexpr int kImage = 3;
    static constexpr int kFirstFrame = 4;
    static constexpr int kSecondFrame = 5;
    static constexpr int kWrapped = 6;
    static constexpr int kGraphicCount = 7;

    GraphicCommandFixture();
    ~GraphicCommandFixture() override;

    /// The element at a stacking index of the first layer.
    DE_IF& graphic(int index);
    /// The group's members, in member order.
    std::vector<DE_IF*> members(int groupIndex);
    /// Makes exactly these graphics (stacking indices) selected.
    void select(const std::vector<int>& indices);
    /// Hands the command to the document as the application manager does.
    DocCMD_IF* send(std::unique_ptr<DocCMD_IF> command);
    /// The document as a saved file.
    std::string written() const;
    Flow& flow();

    pw_test::FakeApplicationManager manager;
    pw_test::RecordingPresentationContext context;
    std::unique_ptr<Document> document;
};

/// A colour from red, green and blue in 0 to 1.
ColourVal rgb(double red, double green, double blue);

} // namespace Q7_NS::test
