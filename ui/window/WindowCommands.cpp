#include "ui/window/WindowCommands.h"

#include "ui/shell/DocumentProxy.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/HyperlinkUtils.h"
#include "ui/widgets/InterfaceUtilities.h"

#include "application/q7_application_manager.h"
#include "core_engine/commands/q7_alignment_commands.h"
#include "core_engine/commands/q7_character_stylers.h"
#include "core_engine/commands/q7_command_streams.h"
#include "core_engine/commands/q7_graphic_insertion_commands.h"
#include "core_engine/commands/q7_group_order_commands.h"
#include "core_engine/commands/q7_modify_graphics.h"
#include "core_engine/commands/q7_page_commands.h"
#include "core_engine/commands/q7_placement_ops.h"
#include "core_engine/commands/q7_selection_wrappers.h"
#include "core_engine/commands/q7_style_selection_commands.h"
#include "core_engine/commands/q7_text_edit_commands.h"
#include "core_engine/document/q7_application_manager_if.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/export/q7_epub_export.h"
#include "core_engine/layout/q7_portray_context.h"
#include "core_engine/presentation/q7_copy_manager.h"
#include "core_engine/presentation/q7_doc_presentation_context.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/selection/q7_text_style_accessor.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_if.h"
#include "integration/pdf/q7_cups_printing.h"
#include "integration/pdf/q7_pdf_export.h"
#include "integration/text/q7_file_types.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <array>
#include <numbers>

namespace Q7_NS {

// ---------------------------------------------------------------- desktop dialogs

void QtWindowDialogs::alert(const QString& title, const QString& message)
{
    QMessageBox::warning(m_window, title, message, QMessageBox::Ok);
}

QString QtWindowDialogs::chooseSavePath(const QString& title, const QString& startPath, const QString& suffix)
{
    QFileDialog dialog(m_window, title, startPath);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    dialog.setNameFilters({QObject::tr("%1 files (*.%2)").arg(suffix.toUpper(), suffix), QObject::tr("All files (*)")});
    if (!startPath.isEmpty())
        dialog.selectFile(startPath);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                   : QString();
}

// ---------------------------------------------------------------- commands

WindowCommands::WindowCommands(DocWindowController& window)
    : m_window(&window), m_dialogs(std::make_unique<QtWindowDialogs>(window))
{
}

WindowCommands::~WindowCommands() = default;

void WindowCommands::setDialogs(std::unique_ptr<WindowDialogs_IF> dialogs) { m_dialogs = std::move(dialogs); }

DocPresentationContext* WindowCommands::context() const { return m_window->getDocPresentationContext(); }

Document& WindowCommands::document() const { return m_window->document(); }

bool WindowCommands::ready() const
{
    return m_window->isQ7Setup() && context() != nullptr;
}

MenuItemState WindowCommands::validate(CommandTag tag) const
{
    const WindowCommandRow& row = windowCommandRow(tag);
    const bool anyTime = (row.flags & WindowCommandRow::kAnyTime) != 0;
    if (!anyTime && (!ready() || !context()->isActive()))
        return {};
    const WindowCommandScope scope{*m_window, const_cast<WindowCommands&>(*this), context(), tag.value};
    MenuItemState state;
    state.enabled = row.enabled == nullptr || row.enabled(scope);
    if (row.state != nullptr)
        row.state(scope, state);
    return state;
}

void WindowCommands::perform(CommandTag tag) { perform(windowCommandRow(tag), tag.value); }

void WindowCommands::perform(const WindowCommandRow& row, int tag)
{
    if ((row.flags & WindowCommandRow::kAnyTime) == 0 && !ready())
        return;
    if (row.perform != nullptr)
        row.perform(WindowCommandScope{*m_window, *this, context(), tag});
}

// ---------------------------------------------------------------- files

QString WindowCommands::startPath(const QString& suffix) const
{
    const QString own = m_window->proxy() != nullptr ? m_window->proxy()->fileName() : QString();
    if (own.isEmpty())
        return QString();
    const QFileInfo file(own);
    return file.absoluteDir().filePath(file.completeBaseName() + QLatin1Char('.') + suffix);
}

bool WindowCommands::save(const QString& path)
{
    DocumentProxy* proxy = m_window->proxy();
    if (proxy == nullptr) {
        m_dialogs->alert(QObject::tr("Unable to Save"), QObject::tr("This window has no document file to save to."));
        return false;
    }
    if (path.isEmpty() && proxy->fileName().isEmpty())
        return saveAs();
    QString error;
    if (!proxy->save(path, &error)) {
        m_dialogs->alert(QObject::tr("Unable to Save"), error);
        return false;
    }
    m_window->synchronizeWindowTitleWithDocumentName();
    m_window->updateDocumentSizeOnDiskDisplay();
    return true;
}

bool WindowCommands::saveAs()
{
    const QString path = m_dialogs->chooseSavePath(QObject::tr("Save As"), startPath(QStringLiteral("pwd")),
                                                   QStringLiteral("pwd"));
    return !path.isEmpty() && save(path);
}

bool WindowCommands::exportPDF(int form, const QString& chosen)
{
    const QString path =
        chosen.isEmpty() ? m_dialogs->chooseSavePath(QObject::tr("Export as PDF"), startPath(QStringLiteral("pdf")),
                                                     QStringLiteral("pdf"))
                         : chosen;
    if (path.isEmpty())
        return false;
    const std::string target = path.toStdString();
    const OutputResult result = form == 2   ? exportBookletToPDF(document(), target)
                                : form == 1 ? exportReaderSpreadsToPDF(document(), target)
                                            : exportPagesToPDF(document(), target);
    if (!result)
        m_dialogs->alert(QObject::tr("Unable to Export PDF"), QString::fromStdString(result.error));
    return result.ok;
}

bool WindowCommands::exportFlow(bool epub, const QString& chosen)
{
    if (!ready())
        return false;
    const TextSelection* text = context()->selection().getTextSelection();
    Flow* flow = text != nullptr ? text->getStart().flow() : nullptr;
    if (flow == nullptr)
        return false;
    const QString suffix = epub ? QStringLiteral("epub") : QStringLiteral("rtf");
    const QString path = chosen.isEmpty() ? m_dialogs->chooseSavePath(epub ? QObject::tr("Choose ePub Filename")
                                                                           : QObject::tr("Choose RTF Filename"),
                                                                      startPath(suffix), suffix)
                                          : chosen;
    if (path.isEmpty())
        return false;
    std::string error;
    bool ok = false;
    if (epub) {
        ok = exportStreamToFile(document(), *flow, path.toStdString(), &error) == 0;
    } else {
        ok = writeContentStreamAsRTFFile(*flow, path.toStdString(), error);
    }
    if (!ok) {
        const QString title = epub ? QObject::tr("Unable to Export ePub") : QObject::tr("Unable to Export RTF");
        m_dialogs->alert(title, QObject::tr("The file %1 was not written: %2")
                                    .arg(path, error.empty() ? QObject::tr("unknown error") : QString::fromStdString(error)));
    }
    return ok;
}

bool WindowCommands::print()
{
    const OutputResult result = printDocument(document(), PrintRequest{});
    if (!result)
        m_dialogs->alert(QObject::tr("Unable to Print"), QString::fromStdString(result.error));
    return result.ok;
}

} // namespace Q7_NS
