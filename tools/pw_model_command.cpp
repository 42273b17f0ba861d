/*
 * Reads the options, builds a new document and walks the LEFullDoc made from it, printing a
 * summary line and then one line per child to stdout. The chosen PageManager feeds both the model
 * and the page counts, so the spread index held by a canvas can be used to look up its Spread.
 * Arguments are settled before the document is built, and a bad one returns 2.
 */
#include "pw_model_command.h"

#include "pw_command_support.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/portrayal/q7_full_doc.h"

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

namespace pw_tools {

using namespace Q7_NS;

int printModel(int argc, char** argv)
{
    uint64_t pages = 1;
    bool facing = false;
    bool master = false;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--facing") {
            facing = true;
        } else if (argument == "--master") {
            master = true;
        } else if (argument == "--pages" && i + 1 < argc) {
            // A trailing --pages with no value fails the test above and ends in the else branch,
            // which also returns 2.
            const std::optional<long long> count =
                parseCountOption("model", "--pages", argv[++i], 1, PageManager::kMaxPages);
            if (!count)
                return 2;
            pages = static_cast<uint64_t>(*count);
        } else {
            return 2;
        }
    }
    Document document(210.0, 297.0, pages, 1, facing);
    PageManager& pageManager = master ? document.getMasterPages() : document.getBodyPages();
    LEFullDoc model(document, pageManager);
    const PWBounds bounds = model.getBounds();
    std::cout << "model " << bounds.extents.width << " x " << bounds.extents.height << " mm, "
              << model.getChildCount() << " spreads\n";
    for (auto it = model.getChildIterator(); !it->isAtEnd(); it->next()) {
        // Relies on each child of the model being a LESpreadCanvas; the reference cast throws
        // std::bad_cast for any other type.
        auto& canvas = dynamic_cast<LESpreadCanvas&>(*it->current());
        const Spread& spread = pageManager.getSpread(canvas.getSpreadIndex());
        const PWPosition at = canvas.getLocation().position;
        const PWPosition contents = canvas.getSpreadContents()->getLocation().position;
        const double width = canvas.getBounds().extents.width;
        std::string spine = "no";
        // Only the last child is looked at: any name but LEMarginPortrayer there counts as a
        // spine, and contents without children keep "no".
        if (LE_IF* last = canvas.getSpreadContents()->getLastChild(); last && last->getDebugName() != "LEMarginPortrayer")
            spine = "yes";
        std::cout << "spread " << canvas.getSpreadIndex() + 1 << ": canvas at (" << at.x << ", " << at.y
                  << "), contents at x " << contents.x << " (half the canvas width " << width / 2.0
                  << "), pages " << spread.getPageCount() << ", spine " << spine << "\n";
    }
    return 0;
}

} // namespace pw_tools
