/*
 * Checks that palettes registered by static objects come out of the shared registry sorted by
 * their order number, and that each entry's factory builds the right body.
 */
#include "ui/palettes/InspectorPaletteRegistry.h"

#include "ui/palettes/PaletteController.h"

#include "support/qt_test_application.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>
#include <vector>

using namespace Q7_NS;

namespace {

/// A palette whose body holds one label with the text.
std::unique_ptr<PaletteController> labelled(const char* text)
{
    // The label is a child of the body, which therefore deletes it; its object name is what the
    // test searches for.
    auto body = std::make_unique<PWBackgroundView>();
    (new QLabel(QString::fromUtf8(text), body.get()))->setObjectName("text");
    return std::make_unique<PaletteController>(std::move(body));
}

// Palettes register themselves from their own files, in whatever order the files start.
const InspectorPaletteRegistration kShadow{inspectorPalettes(), 4,
                                           InspectorPaletteEntry{"Shadow", [] { return labelled("shadow"); }}};
// Initialised after Shadow but with the lower number, 1 against 4, so registration order and
// sorted order differ and the test can tell them apart.
const InspectorPaletteRegistration kParagraph{inspectorPalettes(), 1,
                                              InspectorPaletteEntry{"Paragraph", [] { return labelled("para"); }}};

TEST(InspectorPaletteRegistry, ThePanelMakesThePalettesInTheirOrder)
{
    pw_test::qtTestApplication();
    ASSERT_TRUE(kShadow.added() && kParagraph.added());
    std::vector<QString> titles;
    std::vector<QString> bodies;
    for (const auto& [order, palette] : inspectorPalettes()) {
        titles.push_back(palette.title);
        const std::unique_ptr<PaletteController> controller = palette.make();
        bodies.push_back(controller->paletteContents()->findChild<QLabel*>("text")->text());
    }
    // Comparing whole lists also fails if a further palette is registered in this program.
    EXPECT_EQ(titles, (std::vector<QString>{"Paragraph", "Shadow"}));
    EXPECT_EQ(bodies, (std::vector<QString>{"para", "shadow"}));
}

} // namespace
