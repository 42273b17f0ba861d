#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_graphic_style.h"
#include "core_engine/selection/q7_clipboard_graphics.h"
#include "core_engine/selection/q7_platform_clipboard_if.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Q7_NS {

class Flow;
class LE_IF;
class PWShape_IF;
class RenderImage_IF;

/// What one copy or one drag carries, in engine form: texts, graphics with their flows,
/// images, shapes and three styles, with counts and flags that tell what is there. Text and
/// images also go to the platform clipboard; a reload from it takes only the counts and reads
/// the data on the first access that needs it.
class Clipboard {
public:
    Clipboard();
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;
    ~Clipboard();

    /// The platform side (not owned); every setter and reload needs it.
    void setup(PlatformClipboard_IF* platform);
    /// Deletes what is held and zeroes the counts and has-flags; the styles stay.
    void clearContents();
    /// clearContents, then the platform forgets its counts.
    void clear();
    /// Discards the content and takes the platform's counts; the data is read later.
    void updateFromPlatform();
    /// Reads the announced platform data into the empty collections.
    void synch();

    const ClipboardTexts& getContentStreams();
    /// Hands the texts (read first when pending) to a paste that takes a while, so that no
    /// change of the clipboard meanwhile can pull them from under it; the counts stay.
    ClipboardTexts lendContentStreams();
    /// Puts lent texts back, so that they can be pasted again, unless the clipboard changed
    /// since they were lent (`lentAt` is the contents' generation then): they are dropped.
    void giveBackContentStreams(ClipboardTexts texts, uint64_t lentAt);
    /// Changes whenever the contents are replaced or cleared.
    uint64_t generation() const { return m_Generation; }
    ClipboardGraphics& getGraphics();
    const ClipboardImages& getImages();

    /// A copy of [rangeStart, rangeEnd) of the flow; one text from then on.
    void setContentStream(const Flow& flow, ContentItemPosition rangeStart, ContentItemPosition rangeEnd);
    /// Copies of the selected graphics with the text their frames show.
    void setDEGraphics(const std::vector<LE_IF*>& graphics);
    /// Offers other programs a picture of the graphics on the platform's pasteboard; the
    /// engine's own copy is what setDEGraphics keeps.
    void offerGraphicsPicture(const std::vector<LE_IF*>& graphics);
    void setImages(const std::vector<RenderImage_IF*>& images);
    void setShapes(const std::vector<PWShape_IF*>& shapes);
    void setShapeStyle(const GraphicStyle& style);
    void setCharStyle(const CSItemStyle& style);
    void setParaStyle(const CSParaStyle& style);

    bool isSetup() const { return m_IsSetup; }
    bool isPlatformDataPending() const { return m_PlatformDataPending; }
    uint64_t numContentStreams() const { return m_NumContentStreams; }
    uint64_t numGraphics() const { return m_NumGraphics; }
    uint64_t numImages() const { return m_NumImages; }
    uint64_t numShapes() const { return m_NumShapes; }
    int64_t hasCharStyle() const { return m_HasCharStyle; }
    int64_t hasParaStyle() const { return m_HasParaStyle; }
    int64_t hasShapeStyle() const { return m_HasShapeStyle; }
    bool isFromFiles() const { return m_IsFromFiles; }
    const std::vector<std::unique_ptr<PWShape_IF>>& shapes() const { return m_ShapeCollection; }
    const GraphicStyle& shapeStyle() const { return m_ShapeStyle; }
    const CSItemStyle& charStyle() const { return m_CharStyle; }
    const CSParaStyle& paraStyle() const { return m_ParaStyle; }

private:
    /// Logs the failed precondition of the function; true when it holds.
    static bool require(bool condition, const char* function, int line, const char* text);

    bool m_IsSetup = false;
    bool m_PlatformDataPending = false;
    PlatformClipboard_IF* m_PlatformClipboard = nullptr;
    uint64_t m_NumContentStreams = 0;
    uint64_t m_NumGraphics = 0;
    uint64_t m_NumImages = 0;
    int64_t m_HasCharStyle = 0;
    int64_t m_HasParaStyle = 0;
    int64_t m_HasShapeStyle = 0;
    uint64_t m_NumShapes = 0;
    bool m_IsFromFiles = false;
    uint64_t m_Generation = 0;
    ClipboardTexts m_ContentStreamCollection;
    ClipboardGraphics m_Graphics;
    ClipboardImages m_ImageCollection;
    std::vector<std::unique_ptr<PWShape_IF>> m_ShapeCollection;
    GraphicStyle m_ShapeStyle;
    CSItemStyle m_CharStyle;
    CSParaStyle m_ParaStyle;
};

} // namespace Q7_NS
