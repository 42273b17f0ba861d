#pragma once

#include "ui/documents/SaveJob.h"
#include "ui/documents/SaveReview.h"

#include <optional>

class QString;
class QWidget;

namespace Q7_NS {

class DocumentProxy;

/// A window of a document as the document's close sees it: what it asks over, saves with and
/// closes.
class ClosingWindow_IF {
public:
    virtual ~ClosingWindow_IF() = default;

    /// The window itself: the question's parent, and the guard of what follows the answer.
    virtual QWidget& closingWidget() = 0;
    /// The document the window shows; null for a bare window without a document object.
    virtual DocumentProxy* closingDocument() const = 0;
    /// Takes back an edit of many steps under way: half a paste is never reviewed or saved.
    virtual void takeBackUnfinishedEdit() = 0;
    /// The window's Save (a new document asks for its file first, a failure is told); `done`
    /// hears once whether the file was written.
    virtual void saveBeforeClose(SaveJob::Done done) = 0;
    /// The answer to "Save Changes" given without showing the question (a test's); nullopt to
    /// show it.
    virtual std::optional<SaveReview::Answer> answerWithoutQuestion(const QString& displayName) = 0;
};

} // namespace Q7_NS
