/*
 * Puts chosen text and image files into a document through undoable commands. Each path is checked
 * and read on its own; one that fails raises an alert and the loop goes on to the next. A single
 * file can replace what is selected: text goes into the text selection, a picture into the
 * selected graphics. Otherwise appendCentred() builds a new graphic in the middle of the current
 * page. Commands act on the given context, which an ActingContext makes the acting one while they
 * are prepared and sent.
 */
#include "ui/window/FileInsertion.h"

#include "ui/window/DocumentFileCommands_IF.h"

#include "core_engine/commands/q7_acting_context.h"
#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_graphic_insertion_commands.h"
#include "core_engine/commands/q7_image_ops.h"
#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/commands/q7_style_selection_commands.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/render/q7_render_image_if.h"
#include "core_engine/selection/q7_clipboard_graphic_collection.h"
#include "core_engine/selection/q7_clipboard_graphics.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/styles/q7_font_manager.h"
#include "integration/images/q7_image_conversion.h"
#include "integration/images/q7_render_images.h"
#include "integration/text/q7_file_types.h"

#include <QObject>

#include <utility>

namespace Q7_NS {

namespace {

// Kept as a long for setTool(); the append command takes the same tool as an int, hence the cast
// where it is built.
constexpr long kPointerTool = 0;
/// PDF and EPS pictures keep their own size; bitmaps are fitted into most of the page.
constexpr int kOwnExtentsImageType = 8;
const char* const kSupportAddress = "help@pagewick.invalid";

QString helpSentence()
{
    return QObject::tr("If you need help, please email us at ") + QString::fromLatin1(kSupportAddress);
}

// Ownership passes to the context here, so a caller must read what it still needs from the
// command's parts before calling.
void send(DocPresentationContext& context, std::unique_ptr<DocCMD_IF> command)
{
    context.sendDocCommand(std::move(command));
}

/// The graphic, centred on the current page, appended as one step and selected under the
/// pointer tool.
void appendCentred(DocPresentationContext& context, std::unique_ptr<DEGraphic> graphic,
                   const ContentStream_IF* text)
{
    // Stays in force to the end of the function, so that building the command, sending it and
    // scrolling all refer to this context.
    ActingContext acting(context);
    context.selection().clearSelection(false);
    context.setTool(kPointerTool);
    // The location is the top left corner, so half the size is taken off the page centre: a
    // graphic 200 wide and 100 high on a page centred at (300, 400) is placed at (200, 350),
    // unrotated.
    const PWBounds bounds = graphic->getBounds();
    const PWPosition centre = context.getCurrentPageCentre();
    graphic->setLocation(PWLocation(
        PWPosition(centre.x - bounds.extents.width / 2.0, centre.y - bounds.extents.height / 2.0), PWOrientation(0.0)));
    // A text graphic travels together with its stream, so that frame and contents arrive in one
    // command. A picture carries its content itself and comes here with a null text.
    auto graphics = std::make_unique<ClipboardGraphics>();
    if (text != nullptr)
        graphics->addTextFrameGraphic(std::move(graphic), *text);
    else
        graphics->addGraphic(std::move(graphic));
    // The graphic already holds its centred location, so the position given with the collection is
    // (0, 0).
    std::unique_ptr<DocCMDGraphic_IF> inner =
        createAppendGraphicsCMD(std::make_unique<ClipboardGraphicCollection>(std::move(graphics)), PWPosition(0, 0));
    // Without an inner command there is nothing to wrap. The old selection has been cleared and
    // the pointer tool set by then.
    if (!inner)
        return;
    send(context, std::make_unique<SelectionCMD_AppendGraphics>(std::move(inner), static_cast<int>(kPointerTool)));
    context.scrollSelectedGraphicIntoView();
}

} // namespace

QString FileInsertion::imageDialogTitle(bool vectorGraphics)
{
    return vectorGraphics ? QObject::tr("Choose Graphic") : QObject::tr("Choose Image");
}

// Suffixes are given without a dot and in lower case. They only describe what the dialog offers:
// insertImageFiles() tests each chosen file itself with isImageFile().
QStringList FileInsertion::imageSuffixes(bool vectorGraphics)
{
    if (vectorGraphics)
        return {"eps", "epsf", "epsi", "pdf", "ai"};
    return {"bmp", "gif", "icns", "ico", "jpeg", "jpg", "jpe", "jif", "jfif", "jfi",
            "jp2", "j2k", "png", "psd", "psb", "tif", "tiff"};
}

// Each file goes through the same stages: check the type, read it into a stream, then either
// replace the selection or add a frame. A file refused at one of them leaves the loop by continue
// and is not counted.
int FileInsertion::insertTextFiles(DocPresentationContext& context, Document& document, const QStringList& paths,
                                   WindowDialogs_IF& dialogs)
{
    // The text replaces the selection of the window that asked, in front or not.
    ActingContext acting(context);
    int inserted = 0;
    for (const QString& path : paths) {
        const std::string file = path.toStdString();
        if (!isTextFile(file)) {
            dialogs.alert(QObject::tr("Unable to Insert Text"),
                          QObject::tr("Unsupported file format:\n\n%1\n\n%2").arg(path, helpSentence()));
            continue;
        }
        // A new stream for each file, because the insert command below may move its items out.
        ContentStream text;
        if (!insertTextFile(text, file)) {
            dialogs.alert(QObject::tr("Unable to Insert Text"),
                          QObject::tr("Cannot read the file:\n\n%1\n\n%2")
                              .arg(path, QObject::tr("Before inserting this file into Pagewick Vuzuzuzaz, try opening "
                                                     "it in a text editor, and saving it under a different name.\n\n") +
                                             helpSentence()));
            continue;
        }
        // The const reference picks the const begin() and end(), so the fonts are gathered by
        // reading alone. This has to happen before the stream is moved into a command.
        const ContentStream_IF& stored = text;
        FontManagerImpl::instance().addRecentFontsFromText(stored.begin(), stored.end());
        // A caret counts as a text selection too. The test looks at how many files were chosen,
        // not how many could be read: with two chosen and one refused, the other still gets a
        // frame of its own.
        if (context.selection().getTextSelection() != nullptr && paths.size() < 2) {
            // The file's text takes the place of the selected text, both in one step.
            auto stream = std::make_unique<CommandStreamExecAll>();
            // With only a caret there is nothing to delete, so this step counts as done. Both
            // steps run at once and are kept in the stream, which is sent afterwards as one
            // command.
            const bool replaced = !context.selection().hasTextRange() ||
                                  document.executeStreamStep(*stream,
                                                             std::make_unique<SelectionCMD_DeleteSelectedText>(
                                                                 SelectionCMD_DeleteSelectedText::createDocCMD(
                                                                     /*keepFinalSeparator=*/true)),
                                                             StepKeeping::Keep);
            // The command takes the file's items over rather than copying them. Into an empty
            // frame the file's text is the story: its own last mark ends it.
            const auto count = static_cast<unsigned long>(text.size());
            // Runs only when the deletion succeeded. The item count was taken beforehand because
            // the stream is moved away in this same expression.
            const bool placed =
                replaced && document.executeStreamStep(*stream,
                                                       std::make_unique<SelectionCMD_InsertText>(
                                                           SelectionCMD_InsertText::createDocCMD(
                                                               std::move(text), /*restyle=*/false,
                                                               /*styledItems=*/true, LoneMark::GivesWay),
                                                           count),
                                                       StepKeeping::Keep);
            // A step that failed cleared the history; the stream is not recorded.
            if (!placed)
                continue;
            context.sendDocCommand(std::unique_ptr<DocCMDStream_IF>(std::move(stream)));
        } else {
            appendCentred(context, makeDefaultTextDE(), &text);
        }
        ++inserted;
    }
    return inserted;
}

// Differs from the text version in that the picture replaces the image of selected graphics, and
// that the acting context is set in each branch rather than for the whole loop.
int FileInsertion::insertImageFiles(DocPresentationContext& context, const QStringList& paths,
                                    WindowDialogs_IF& dialogs)
{
    int inserted = 0;
    for (const QString& path : paths) {
        const std::string file = path.toStdString();
        // A file that is not an image gives a null pointer here, so it ends in the same alert as
        // an image that could not be read.
        std::unique_ptr<RenderImage_IF> image = isImageFile(file) ? createRenderImageFromFile(file) : nullptr;
        // A PDF or EPS picture is converted off the window's thread and stands as a sized
        // placeholder until then, as a pasted or dropped one does: that is no failed read.
        const bool converting = dynamic_cast<const ConvertingImage*>(image.get()) != nullptr;
        // The null test comes first because the others use the pointer. A placeholder is refused
        // unless it stands for a conversion still under way.
        if (!image || !image->isValid() || (image->isPlaceholder() && !converting)) {
            dialogs.alert(QObject::tr("Unable to Insert Image"),
                          QObject::tr("Cannot read the file:\n\n%1\n\n%2").arg(path, helpSentence()));
            continue;
        }
        if (context.selection().numSelectedGraphics() != 0 && paths.size() < 2) {
            ActingContext acting(context);
            send(context, std::make_unique<SelectionCMD_ModifyGraphics<GraphicOp_SetImage>>(ImageCopy(std::move(image))));
            // The frame may lie out of view: the user sees what the picture replaced.
            context.scrollSelectedGraphicIntoView();
        } else {
            // The limit starts as the picture's own size. For a bitmap it becomes four fifths of
            // the page in each direction: on a page of 600 by 800 that is about 480 by 640.
            PWExtents largest = image->getExtents();
            if (image->getImageType() != kOwnExtentsImageType) {
                const PWExtents page = context.getCurrentPageExtents();
                largest = PWExtents(page.width * static_cast<double>(0.8F), page.height * static_cast<double>(0.8F));
            }
            // The size limit was worked out above, while the image was still held here; this call
            // moves it into the new graphic.
            appendCentred(context, makeImageDE(std::move(image), largest), nullptr);
        }
        ++inserted;
    }
    return inserted;
}

} // namespace Q7_NS
