/*
 * Finds the shortcut for a standard key in two steps: Qt's binding for the running platform, then
 * a fixed table. keys() turns to expected() only when Qt's sequence is empty, while expected()
 * reads the table alone.
 */
#include "ui/services/StandardKeys.h"

#include <QString>

namespace Q7_NS {

namespace {

struct ExpectedKeys {
    QKeySequence::StandardKey key;
    // Kept in Qt's portable form, which expected() parses the same way in every locale.
    const char* keys;
};

// The keys most Linux programs answer to; each of Qt's key schemes leaves some of them out.
constexpr ExpectedKeys kExpected[] = {
    {QKeySequence::New, "Ctrl+N"}, {QKeySequence::Open, "Ctrl+O"}, {QKeySequence::Save, "Ctrl+S"},
    {QKeySequence::SaveAs, "Ctrl+Shift+S"}, {QKeySequence::Print, "Ctrl+P"}, {QKeySequence::Close, "Ctrl+W"},
    {QKeySequence::Quit, "Ctrl+Q"}, {QKeySequence::Undo, "Ctrl+Z"}, {QKeySequence::Cut, "Ctrl+X"},
    {QKeySequence::Copy, "Ctrl+C"}, {QKeySequence::Paste, "Ctrl+V"}, {QKeySequence::SelectAll, "Ctrl+A"},
    {QKeySequence::ZoomIn, "Ctrl++"}, {QKeySequence::ZoomOut, "Ctrl+-"}, {QKeySequence::FullScreen, "F11"},
    {QKeySequence::Bold, "Ctrl+B"}, {QKeySequence::Italic, "Ctrl+I"}, {QKeySequence::Underline, "Ctrl+U"},
};

} // namespace

QKeySequence StandardKeys::keys(QKeySequence::StandardKey key)
{
    const QKeySequence desktop(key);
    // With no desktop binding for SaveAs, for example, this gives Ctrl+Shift+S from the table.
    return desktop.isEmpty() ? expected(key) : desktop;
}

QKeySequence StandardKeys::expected(QKeySequence::StandardKey key)
{
    for (const ExpectedKeys& row : kExpected)
        if (row.key == key)
            return QKeySequence(QString::fromLatin1(row.keys), QKeySequence::PortableText);
    // Redo, for one, has no row and ends here with an empty sequence.
    return {};
}

} // namespace Q7_NS
