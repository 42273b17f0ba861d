#pragma once

#include <QCoreApplication>
#include <QString>

namespace Q7_NS {

/// A window's place for a one-line notice of input it refused (its tool information bar): the
/// view that refused the input finds it among its window's widgets.
class ToolNotices_IF {
public:
    virtual ~ToolNotices_IF() = default;

    /// Says what the user's last input needs, in place of the tool's message for a while.
    virtual void showNotice(const QString& notice) = 0;

    /// The notice for a character typed with no text to go into: how to make a text frame.
    static QString noTextToTypeIntoNotice()
    {
        return QCoreApplication::translate(
            "ToolInfoBar", "No text to type into: draw a text frame with the Text Box tool, or Ctrl-drag with the Text tool");
    }
    /// The notice for a character typed after a click of the text tool cleared the selection
    /// and left no caret: the text is there, a click in it places the caret.
    static QString placeTheCaretNotice()
    {
        return QCoreApplication::translate("ToolInfoBar", "Click in the text to place the caret");
    }
};

} // namespace Q7_NS
