/*
 * Holds what was last cut or copied in the engine (texts, graphics, images, shapes and styles) and
 * exchanges part of it with the platform's clipboard. Platform content arrives in two steps:
 * updateFromPlatform reads counts and sets a pending flag, and the first getter that calls synch
 * fetches the texts and images. The setters that store content clear that flag, so a late fetch
 * cannot mix platform data into an engine copy. They and updateFromPlatform need setup first;
 * without it they log and change nothing.
 */
#include "core_engine/selection/q7_clipboard.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_seam.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/shapes/q7_shape.h"
#include "core_engine/styles/q7_font_manager.h"

#include <memory>
#include <utility>
#include <vector>

namespace Q7_NS {

namespace {

constexpr const char* kSource = "engine/source/core_engine/q7_clipboard";

/// The objects the list holds, still owned by it.
template <class T>
std::vector<T*> viewOf(const std::vector<std::unique_ptr<T>>& owned)
{
    std::vector<T*> view;
    view.reserve(owned.size());
    for (const std::unique_ptr<T>& item : owned)
        view.push_back(item.get());
    return view;
}

} // namespace

// Null when no factory is installed. Clipboard accepts a null platform and then works inside the
// engine alone.
std::unique_ptr<PlatformClipboard_IF> makePlatformClipboard(PasteboardKind kind)
{
    const PlatformClipboardFactory& factory = Seam<PlatformClipboardFactory>::installed();
    return factory ? factory(kind) : nullptr;
}

Clipboard::Clipboard()
    : m_CharStyle(FontManagerImpl::instance().getDefaultFont(), FontManagerImpl::instance().getDefaultFontSize())
{
}

// Drops the engine's own contents only; unlike clear, it leaves the platform's clipboard as it is,
// so copied data can outlive this object.
Clipboard::~Clipboard() { clearContents(); }

// Logs a failed condition and returns it without stopping the program, so callers must test the
// result and leave by themselves.
bool Clipboard::require(bool condition, const char* function, int line, const char* text)
{
    if (!condition)
        q7Log("Clipboard::%s() ASSERTION FAILED: %s, line %d: %s", function, kSource, line, text);
    return condition;
}

void Clipboard::setup(PlatformClipboard_IF* platform)
{
    m_PlatformClipboard = platform;
    m_IsSetup = true;
}

void Clipboard::clearContents()
{
    // Makes texts lent out before this point stale, so giveBackContentStreams will refuse them.
    ++m_Generation;
    m_IsFromFiles = false;
    m_NumContentStreams = m_NumGraphics = m_NumImages = m_NumShapes = 0;
    // Only the flags are reset; the style objects keep their old values, so a style means
    // something only while its flag is set.
    m_HasCharStyle = m_HasParaStyle = m_HasShapeStyle = 0;
    m_ContentStreamCollection.clear();
    m_ImageCollection.clear();
    m_ShapeCollection.clear();
    // The flows of earlier copies go with their graphics.
    m_Graphics.clear();
}

void Clipboard::clear()
{
    clearContents();
    if (m_PlatformClipboard != nullptr)
        m_PlatformClipboard->clear();
}

void Clipboard::updateFromPlatform()
{
    if (!require(m_IsSetup, "updateFromPlatform", 111, "m_IsSetup"))
        return;
    clearContents();
    // Set before the null test, so without a platform the next synch finds nothing to fetch and
    // simply clears the flag.
    m_PlatformDataPending = true;
    if (m_PlatformClipboard == nullptr)
        return;
    m_PlatformClipboard->updateAvailableDataTypes();
    m_NumContentStreams = m_PlatformClipboard->getTextCount();
    m_NumImages = m_PlatformClipboard->getImageCount();
    m_IsFromFiles = m_PlatformClipboard->hasFiles();
}

void Clipboard::synch()
{
    if (!m_PlatformDataPending)
        return;
    // Reading over engine data would mix two copies: keep what is held.
    if (!require(m_ContentStreamCollection.empty(), "synch", 176, "m_ContentStreamCollection.empty()") ||
        !require(m_ImageCollection.empty(), "synch", 177, "m_ImageCollection.empty()")) {
        m_PlatformDataPending = false;
        return;
    }
    // Fills texts and images only; graphics, shapes and styles never come from the platform here.
    if (m_PlatformClipboard != nullptr)
        m_PlatformClipboard->getData(m_ContentStreamCollection, m_ImageCollection);
    m_PlatformDataPending = false;
}

const ClipboardTexts& Clipboard::getContentStreams()
{
    synch();
    return m_ContentStreamCollection;
}

// Moves the texts out and leaves the collection empty, while m_NumContentStreams keeps its value.
// The caller owns them until giveBackContentStreams.
ClipboardTexts Clipboard::lendContentStreams()
{
    synch();
    return std::exchange(m_ContentStreamCollection, ClipboardTexts());
}

void Clipboard::giveBackContentStreams(ClipboardTexts texts, uint64_t lentAt)
{
    // A newer copy wins over returned texts. If they were lent at generation 4 and clearContents
    // has since made it 5, they are dropped and destroyed with the parameter.
    if (lentAt != m_Generation || !m_ContentStreamCollection.empty())
        return;
    m_ContentStreamCollection = std::move(texts);
}

ClipboardGraphics& Clipboard::getGraphics()
{
    synch();
    return m_Graphics;
}

const ClipboardImages& Clipboard::getImages()
{
    synch();
    return m_ImageCollection;
}

void Clipboard::setContentStream(const Flow& flow, ContentItemPosition rangeStart, ContentItemPosition rangeEnd)
{
    // Both checks come before any change, so a refused call leaves the held contents and the
    // platform untouched.
    if (!require(rangeStart != rangeEnd, "setContentStream", 196, "rangeStart != rangeEnd") ||
        !require(m_IsSetup, "setContentStream", 197, "m_IsSetup"))
        return;
    auto stream = std::make_unique<ContentStream>();
    stream->insert(stream->end(), rangeStart, rangeEnd);
    ++m_Generation;
    m_ContentStreamCollection.push_back(std::move(stream));
    m_NumContentStreams = 1;
    m_PlatformDataPending = false;
    if (m_PlatformClipboard != nullptr)
        m_PlatformClipboard->setText(flow, rangeStart, rangeEnd);
}

void Clipboard::setDEGraphics(const std::vector<LE_IF*>& graphics)
{
    if (!require(!graphics.empty(), "setDEGraphics", 229, "!leCollection.isEmpty()") ||
        !require(m_IsSetup, "setDEGraphics", 230, "m_IsSetup"))
        return;
    m_Graphics.setFromLEGraphics(graphics);
    m_NumGraphics = m_Graphics.size();
    m_PlatformDataPending = false;
}

// Separate from setDEGraphics, which stores graphics in the engine but hands the platform nothing.
// An empty list or a missing platform is passed over without a log entry.
void Clipboard::offerGraphicsPicture(const std::vector<LE_IF*>& graphics)
{
    if (m_PlatformClipboard != nullptr && !graphics.empty())
        m_PlatformClipboard->setGraphicsPicture(graphics);
}

void Clipboard::setImages(const std::vector<RenderImage_IF*>& images)
{
    if (!require(!images.empty(), "setImages", 250, "!imageCollection.empty()") ||
        !require(m_IsSetup, "setImages", 251, "m_IsSetup"))
        return;
    for (const RenderImage_IF* image : images)
        if (image != nullptr)
            m_ImageCollection.push_back(image->clone());
    // Counts the clones held, not the pointers passed: three pointers with one null, added to an
    // empty collection, give 2.
    m_NumImages = m_ImageCollection.size();
    m_PlatformDataPending = false;
    // The platform receives pointers to the clones, not to the caller's images. They stay owned
    // here and dangle once clearContents runs.
    if (m_PlatformClipboard != nullptr)
        m_PlatformClipboard->setImages(viewOf(m_ImageCollection));
}

// Clones the shapes, skipping nulls, so the caller may change or delete its own afterwards.
// Nothing goes to the platform.
void Clipboard::setShapes(const std::vector<PWShape_IF*>& shapes)
{
    if (!require(!shapes.empty(), "setShapes", 277, "!shapeCollection.empty()") ||
        !require(m_IsSetup, "setShapes", 278, "m_IsSetup"))
        return;
    for (const PWShape_IF* shape : shapes)
        if (shape != nullptr)
            m_ShapeCollection.push_back(shape->clone());
    m_NumShapes = m_ShapeCollection.size();
    m_PlatformDataPending = false;
}

void Clipboard::setShapeStyle(const GraphicStyle& style)
{
    if (!require(m_IsSetup, "setShapeStyle", 303, "m_IsSetup"))
        return;
    m_ShapeStyle = style;
    m_HasShapeStyle = 1;
    // A style alone also cancels a pending fetch, so platform texts and images not yet read will
    // not be loaded until updateFromPlatform runs again.
    m_PlatformDataPending = false;
}

void Clipboard::setCharStyle(const CSItemStyle& style)
{
    if (!require(m_IsSetup, "setCharStyle", 322, "m_IsSetup"))
        return;
    m_CharStyle = style;
    m_HasCharStyle = 1;
    m_PlatformDataPending = false;
}

void Clipboard::setParaStyle(const CSParaStyle& style)
{
    if (!require(m_IsSetup, "setParaStyle", 341, "m_IsSetup"))
        return;
    m_ParaStyle = style;
    m_HasParaStyle = 1;
    m_PlatformDataPending = false;
}

} // namespace Q7_NS
