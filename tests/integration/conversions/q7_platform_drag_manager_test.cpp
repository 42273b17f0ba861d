// The platform drag manager: the data of a drag begun here carries the program's private type
// beside rich and plain text and is known again when it comes back; a drag from another
// program is read through the clipboard (files, text, pictures) and replaced by the next one.

#include "integration/clipboard/q7_platform_drag_manager.h"

#include "integration/conversions/conversions_test_support.h"
#include "core_engine/render/q7_render_image_if.h"
#include "integration/text/q7_platform_utils.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace Q7_NS;
using pw_test::describe;

namespace {

class PlatformDragManagerTest : public pw_test::ConversionsTest {};

// The buffer writes straight into `bytes`, so once `save` has run the array holds a complete
// encoded PNG. The tests need real picture bytes because the file is later expected to come back
// from the clipboard as `kPNGImage`.
QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(PlatformDragManagerTest, ADragBegunHereIsKnownAgainAndCarriesRichAndPlainText)
{
    PlatformDragManager manager;
    manager.useDragPasteboard();
    ContentStream stream;
    PlatformUtils::appendQStringToContentStream(QStringLiteral("dragged \U0001F600"), stream);
    manager.getPlatformClipboard()->setText(stream, stream.begin(), stream.end());

    // The drag's data is taken after `setText`, so it has the text to offer under the private
    // type, as RTF and as plain text. The emoji lies outside the basic plane and checks that a
    // surrogate pair survives.
    const std::unique_ptr<QMimeData> data = manager.dragData();
    EXPECT_TRUE(data->hasFormat(kPrivateDragType));
    EXPECT_TRUE(data->hasFormat("text/rtf"));
    EXPECT_EQ(data->text(), QStringLiteral("dragged \U0001F600"));

    // The same QMimeData is handed back as if the drag had returned to the program. `enterDrag`
    // answers true for it and keeps no foreign pasteboard, and the text must still be readable
    // through the clipboard.
    EXPECT_TRUE(manager.enterDrag(*data)) << "its own drag";
    EXPECT_EQ(manager.foreignPasteboard(), nullptr);
    PlatformClipboard_IF& clipboard = *manager.getPlatformClipboard();
    clipboard.updateAvailableDataTypes();
    EXPECT_EQ(clipboard.getTextCount(), 1u);
}

TEST_F(PlatformDragManagerTest, DragsFromOtherProgramsAreReadAndTheNextReplacesThem)
{
    const std::filesystem::path folder = temporaryFolder();
    const std::filesystem::path png = folder / "dropped.png";
    const QByteArray bytes = pngBytes(6, 4);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the drag names it.
    std::ofstream(png, std::ios::binary).write(bytes.constData(), bytes.size());

    PlatformDragManager manager;
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(png.string()))});
    EXPECT_FALSE(manager.enterDrag(files));
    // This copy of the shared pointer keeps the first pasteboard alive for the rest of the test.
    // Without it a second pasteboard could be allocated at the same address, and the later
    // comparison would find them equal.
    const std::shared_ptr<DataPasteboard> first = manager.foreignPasteboard();
    ASSERT_NE(first, nullptr);
    PlatformClipboard_IF& clipboard = *manager.getPlatformClipboard();
    clipboard.updateAvailableDataTypes();
    EXPECT_TRUE(clipboard.hasFiles());
    // One dropped picture file counts both as a file and as an image, and `getData` then delivers
    // its contents as PNG.
    EXPECT_EQ(clipboard.getImageCount(), 1u);
    ClipboardTexts streams;
    ClipboardImages images;
    clipboard.getData(streams, images);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->getImageType(), kPNGImage);

    QMimeData text;
    text.setText("plain words");
    EXPECT_FALSE(manager.enterDrag(text));
    EXPECT_NE(manager.foreignPasteboard(), first) << "the first drag's data is let go";
    // The types are refreshed after the second drag before anything is asked. Files and images
    // must fall to nothing, which shows that no data of the first drag is mixed into the second.
    clipboard.updateAvailableDataTypes();
    EXPECT_FALSE(clipboard.hasFiles());
    EXPECT_EQ(clipboard.getTextCount(), 1u);
    EXPECT_EQ(clipboard.getImageCount(), 0u);
    // Both lists are emptied so that the sizes checked below can come from this read alone.
    streams.clear();
    images.clear();
    clipboard.getData(streams, images);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(describe(*streams[0]), "plain words");
}

} // namespace
