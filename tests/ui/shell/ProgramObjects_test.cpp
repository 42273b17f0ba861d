// The program's own objects at its end: a picture conversion still running when the program ends
// is cancelled and its thread joined before the picture on the last drag's clipboard goes, so
// that no picture is taken apart while a run still reads it, nor on a thread once main returns.

#include "ui/shell/ProgramObjects.h"

#include "application/q7_drag_manager.h"
#include "core_engine/selection/q7_platform_clipboard_if.h"
#include "core_engine/selection/q7_platform_drag_manager_if.h"
#include "integration/conversion_scopes.h"
#include "integration/images/q7_image_conversion.h"
#include "integration/images/q7_pdf_image.h"
#include "integration/q7_platform_services.h"
#include "support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Q7_NS;

namespace {

const std::string kEPS = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n0 0 72 36 rectfill\n";

class EmptyClipboard : public PlatformClipboard_IF {
public:
    void updateAvailableDataTypes() override {}
    void clear() override {}
    bool hasFiles() const override { return false; }
    uint64_t getTextCount() const override { return 0; }
    uint64_t getImageCount() const override { return 0; }
    void setText(const ContentStream_IF&, ContentItemPosition, ContentItemPosition) override {}
    void setImages(const std::vector<RenderImage_IF*>&) override {}
    void getData(ClipboardTexts&, ClipboardImages&) override {}
};

class EmptyDragPlatform : public PlatformDragManager_IF {
public:
    PlatformClipboard_IF* getPlatformClipboard() override { return &clipboard; }
    void useDragPasteboard() override {}
    EmptyClipboard clipboard;
};

TEST(ProgramObjects, EndTheRunningConversionsBeforeThePicturesOnTheClipboards)
{
    // The clipboards' styles need the engine's colours and fonts.
    static const bool started = (startPlatformEngine(), true);
    (void)started;
    const pw_test::ScopedAsynchronousConversions asynchronous;
    std::weak_ptr<ImageConversion> conversion;
    std::atomic<bool> runEnded{false};
    std::atomic<bool> pictureThereAtRunEnd{false};
    // A conversion that runs until it is cancelled (a minute at most, so a fault cannot hang).
    const ImageConverterSeam::Scoped converter(
        [&](ImageConversion::Kind, const std::vector<uint8_t>&, const std::atomic<bool>& cancelled) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!cancelled && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            pictureThereAtRunEnd = !conversion.expired();
            runEnded = true;
            return ConvertedPicture{};
        });
    {
        // The program's own objects, in place of the test program's.
        const pw_test::ProcessManagersAside aside;
        const ProgramObjects objects;
        DragManager::instance().adopt(std::make_unique<EmptyDragPlatform>());
        std::unique_ptr<RenderImage_IF> picture =
            makeVectorImage(ImageConversion::Kind::EPS, std::vector<uint8_t>(kEPS.begin(), kEPS.end()));
        auto* converting = dynamic_cast<ConvertingImage*>(picture.get());
        ASSERT_NE(converting, nullptr);
        conversion = converting->conversion();
        // The last drag's clipboard holds the only picture of the running conversion.
        DragManager::instance().clipboard().setImages({picture.get()});
        picture.reset();
        ASSERT_FALSE(conversion.expired());
    }
    EXPECT_TRUE(runEnded) << "the program's end returned before the conversion's run had ended";
    EXPECT_TRUE(pictureThereAtRunEnd) << "the picture went while its conversion still ran";
    EXPECT_TRUE(conversion.expired()) << "the picture outlived the program's end";
}

} // namespace
