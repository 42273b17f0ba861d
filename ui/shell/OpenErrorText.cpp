#include "ui/shell/OpenErrorText.h"

#include <algorithm>

#include <QFileInfo>
#include <QObject>

#include <array>

namespace Q7_NS {

namespace {

struct Reading {
    const char* found; ///< a piece of the reader's message
    const char* plain; ///< what it means for the person
    bool keepDetail;   ///< whether the reader's own text says more
};

// The XML parser's own words for a file that stops in the middle, then for a file that is not
// a document at all, then for damage inside.
constexpr std::array<Reading, 16> kReadings{{
    {"no element found", "The file ends too early: part of it is missing.", false},
    {"unclosed token", "The file ends too early: part of it is missing.", false},
    {"unclosed CDATA", "The file ends too early: part of it is missing.", false},
    {"partial character", "The file ends too early: part of it is missing.", false},
    {"The file is empty", "The file is empty.", false},
    {"not UTF-8 text", "This is not a Pagewick document.", false},
    {"UTF-16", "This is not a Pagewick document.", false},
    {"does not begin with XML markup", "This is not a Pagewick document.", false},
    {"holds no Document", "This is not a Pagewick document.", false},
    {"has no document header", "This is not a Pagewick document.", false},
    {"The file is damaged: a text frame", nullptr, true},
    {"is newer than this version", nullptr, true},
    {"larger than", nullptr, true},
    {"Out of memory", nullptr, true},
    {"not well-formed", "The file is damaged: its contents are garbled.", true},
    {"mismatched tag", "The file is damaged: its contents are garbled.", true},
}};

} // namespace

QString OpenErrorText::title()
{
    return QObject::tr("The document could not be opened");
}

QString OpenErrorText::message(const QString& path, const QString& reason)
{
    const QFileInfo file(path);
    return QObject::tr("The document \u201C%1\u201D could not be opened.\n\n%2\n\nFolder: %3")
        .arg(file.fileName(), reason, file.absolutePath());
}

QString OpenErrorText::summaryTitle()
{
    return QObject::tr("The documents could not be opened");
}

QString OpenErrorText::summary(const QList<Refusal>& refused, int asked)
{
    QString text = QObject::tr("%1 of the %2 documents could not be opened:\n").arg(refused.size()).arg(asked);
    const qsizetype named = std::min<qsizetype>(refused.size(), kNamedInSummary);
    for (qsizetype i = 0; i < named; ++i) {
        // The reason's first line: its detail would make one file's entry a page long.
        const QString reason = refused[i].reason.section(QLatin1Char('\n'), 0, 0);
        text += QObject::tr("\n%1: %2").arg(refused[i].path, reason);
    }
    if (refused.size() > named)
        text += QObject::tr("\n\u2026 and %1 more").arg(refused.size() - named);
    return text;
}

QString OpenErrorText::unusableFileReason(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return QObject::tr("There is no such file.");
    if (file.isDir())
        return QObject::tr("This is a folder, not a document.");
    if (!file.isReadable())
        return QObject::tr("You do not have permission to read the file.");
    return QString();
}

QString OpenErrorText::readerReason(const QString& readerMessage)
{
    for (const Reading& reading : kReadings) {
        if (!readerMessage.contains(QLatin1String(reading.found)))
            continue;
        if (reading.plain == nullptr)
            return readerMessage;
        const QString plain = QObject::tr(reading.plain);
        return reading.keepDetail ? plain + QObject::tr("\n\nDetail: %1").arg(readerMessage) : plain;
    }
    // Anything else the reader refused is damage it describes itself.
    return readerMessage.isEmpty() ? QObject::tr("The file is damaged and cannot be read.")
                                   : QObject::tr("The file is damaged and cannot be read.\n\nDetail: %1").arg(readerMessage);
}

} // namespace Q7_NS
