#pragma once

#include <QString>
#include <QStringList>

namespace Q7_NS {

class DocPresentationContext;
class Document;
class WindowDialogs_IF;

/// Text and image files put into a document window's document: each file one undoable step,
/// replacing the selected text or filling the selected graphics when one file was chosen,
/// else as new graphics centred on the current page; a file that cannot be read is an alert
/// naming it, and the other files still go in. A text file put into an empty frame is its
/// story, with no empty paragraph after it.
class FileInsertion {
public:
    /// The title of the image file dialog, and the suffixes it offers.
    static QString imageDialogTitle(bool vectorGraphics);
    static QStringList imageSuffixes(bool vectorGraphics);

    /// Returns how many files went in.
    static int insertTextFiles(DocPresentationContext& context, Document& document, const QStringList& paths,
                               WindowDialogs_IF& dialogs);
    static int insertImageFiles(DocPresentationContext& context, const QStringList& paths, WindowDialogs_IF& dialogs);
};

} // namespace Q7_NS
