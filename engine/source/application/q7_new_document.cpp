/*
 * Turns the settings for a new document into an open one. createNewDocument checks the settings,
 * builds the document, then fills in margins, grid, name, bleed and any text frames, and registers
 * it with the manager before handing ownership to the caller. Lengths are in millimetres
 * throughout, so the inch and point values are converted where they are chosen.
 */
#include "application/q7_new_document.h"

#include "application/q7_application_manager.h"
#include "core_engine/document/q7_app_runtime_config.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_settings.h"

#include <cmath>

namespace Q7_NS {

std::string checkNewDocumentSettings(const NewDocumentSettings& settings)
{
    // Finiteness needs its own test because NaN compares false with everything, so NaN <= 0.0
    // alone would let it pass.
    if (!std::isfinite(settings.pageWidth) || !std::isfinite(settings.pageHeight) || settings.pageWidth <= 0.0 ||
        settings.pageHeight <= 0.0)
        return "The page size must be a positive number of millimetres.";
    if (settings.pageCount < 1 || settings.pageCount > kMaxNewDocumentPages)
        return "The number of pages must be from 1 to " + std::to_string(kMaxNewDocumentPages) + ".";
    for (double margin : {settings.topMargin, settings.bottomMargin, settings.leftMargin, settings.rightMargin})
        if (!std::isfinite(margin) || margin < 0.0)
            return "Margins must be zero or more.";
    // Columns and gutter count only when frames are asked for; without them, out-of-range values
    // are accepted and not used.
    if (settings.createTextContainers) {
        if (settings.columns < 1 || settings.columns > kMaxTextColumns)
            return "A text frame has from 1 to " + std::to_string(kMaxTextColumns) + " columns.";
        if (!std::isfinite(settings.gutter) || settings.gutter < 0.0)
            return "The gutter must be zero or more.";
    }
    return {};
}

double defaultGridInterval(int workingUnits)
{
    switch (workingUnits) {
    case kUnitsInches:
        return 0.25 * 25.4;
    case kUnitsInchesFractions:
        return 0.2 * 25.4;
    case kUnitsPoints:
        // A point is 1/72 inch, so 36 points are half an inch: 36 * 25.4 / 72 = 12.7 mm.
        return 36.0 * 25.4 / 72.0;
    default:
        return 5.0;
    }
}

void setupDefaultBleed(Document& document, std::optional<bool> localeUsesMetricSystem)
{
    const bool metric = localeUsesMetricSystem.value_or(true);
    const double bleed = metric ? 3.0 : 3.175;
    BleedInfo& info = document.getBleed();
    info.left = info.right = info.top = info.bottom = bleed;
    info.use = false;
    info.exportCutMarks = true;
    info.cutMarkLength = metric ? 6.0 : 6.35;
}

NewDocumentResult createNewDocument(const NewDocumentSettings& settings, ApplicationManagerImpl& manager,
                                    std::optional<bool> localeUsesMetricSystem)
{
    NewDocumentResult result;
    result.error = checkNewDocumentSettings(settings);
    if (!result.error.empty())
        return result;
    // The check has limited the page count to 1 to 9999, so the cast to unsigned cannot wrap.
    auto document = std::make_unique<Document>(settings.pageWidth, settings.pageHeight,
                                               static_cast<uint64_t>(settings.pageCount), 1, settings.facingPages);
    MarginManager& margins = document->getMargins();
    margins.top = settings.topMargin;
    margins.bottom = settings.bottomMargin;
    margins.left = settings.leftMargin;
    margins.right = settings.rightMargin;
    Grid& grid = document->getGrid();
    grid.horizontalInterval = grid.verticalInterval = defaultGridInterval(manager.getAppRuntimeConfig().getWorkingUnits());
    // Runs after both intervals are set, so that the lines follow the new spacing.
    grid.rebuildGridLines();
    document->name = "Untitled-" + std::to_string(manager.nextNewDocumentNumber());
    document->fifthName = settings.paperName.empty() ? document->fifthName : settings.paperName;
    setupDefaultBleed(*document, localeUsesMetricSystem);
    // A failure here only raises a flag; the document is still registered and returned.
    if (settings.createTextContainers &&
        !document->createDefaultTextFrames(settings.linkTextContainers, static_cast<unsigned>(settings.columns),
                                           settings.gutter))
        result.textContainersFailed = true;
    // The manager gets a plain pointer. Moving the unique_ptr into the result does not move the
    // document itself, so the registered address stays valid for as long as the caller keeps it.
    manager.addOpenDocument(document.get());
    result.document = std::move(document);
    return result;
}

} // namespace Q7_NS
