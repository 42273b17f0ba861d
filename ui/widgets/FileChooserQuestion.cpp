/*
 * Turns a question into command-line arguments and back again, so that one program can put it to
 * another. arguments() writes the kind as a bare flag and the rest as `--key=value`, while
 * fromArguments() picks out the flag and hands each other key and value to take(). The keys are
 * spelled out separately in each direction, so one that is renamed or added in arguments() alone
 * makes take() return false, and the whole question is then refused rather than read in part.
 */
#include "ui/widgets/FileChooserQuestion.h"

#include <QLatin1String>

namespace Q7_NS {

namespace {

const QLatin1String kSave("--save");
const QLatin1String kOpen("--open");
const QLatin1String kOpenSeveral("--open-several");

QString option(const char* key, const QString& value)
{
    // Both places are filled in one pass, so a value that itself holds "%1" or "%2" comes through
    // unchanged.
    return QStringLiteral("--%1=%2").arg(QLatin1String(key), value);
}

QString kindArgument(FileChooserQuestion::Kind kind)
{
    switch (kind) {
    case FileChooserQuestion::Kind::Save: return kSave;
    case FileChooserQuestion::Kind::Open: return kOpen;
    case FileChooserQuestion::Kind::OpenSeveral: return kOpenSeveral;
    }
    return kOpen;
}

std::optional<QRect> rectFrom(const QString& text)
{
    // Empty parts are kept: "1,2,,4" has four parts and fails at the third number, while
    // "10,20,300,200" gives a rectangle 300 wide and 200 high at (10, 20).
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

/// Takes one `--key=value` argument into the question; false for one it does not know.
bool take(FileChooserQuestion& question, const QString& key, const QString& value)
{
    // A key given twice keeps its last value, except "filter", which adds to the list each time
    // and so keeps the order of the arguments.
    if (key == QLatin1String("title"))
        question.title = value;
    else if (key == QLatin1String("folder"))
        question.folder = value;
    else if (key == QLatin1String("name"))
        question.name = value;
    else if (key == QLatin1String("suffix"))
        question.suffix = value;
    else if (key == QLatin1String("filter"))
        question.nameFilters << value;
    else if (key == QLatin1String("look"))
        question.look = QByteArray::fromBase64(value.toLatin1());
    else if (key == QLatin1String("over")) {
        bool ok = false;
        question.overWindow = value.toULongLong(&ok);
        return ok;
    } else if (key == QLatin1String("over-rect")) {
        const std::optional<QRect> rect = rectFrom(value);
        question.overRect = rect.value_or(QRect());
        return rect.has_value();
    } else {
        return false;
    }
    return true;
}

} // namespace

QStringList FileChooserQuestion::arguments() const
{
    QStringList arguments{kindArgument(kind), option("title", title)};
    if (!folder.isEmpty())
        arguments << option("folder", folder);
    if (!name.isEmpty())
        arguments << option("name", name);
    if (!suffix.isEmpty())
        arguments << option("suffix", suffix);
    for (const QString& filter : nameFilters)
        arguments << option("filter", filter);
    // The look is binary and may hold zero bytes, which would end a command-line argument early,
    // hence Base64.
    if (!look.isEmpty())
        arguments << option("look", QString::fromLatin1(look.toBase64()));
    if (overWindow != 0)
        arguments << option("over", QString::number(overWindow));
    // A rectangle without width or height is not valid and is left out, so the reader keeps its
    // empty default.
    if (overRect.isValid())
        arguments << option("over-rect", QStringLiteral("%1,%2,%3,%4")
                                             .arg(overRect.x())
                                             .arg(overRect.y())
                                             .arg(overRect.width())
                                             .arg(overRect.height()));
    return arguments;
}

std::optional<FileChooserQuestion> FileChooserQuestion::fromArguments(const QStringList& arguments)
{
    FileChooserQuestion question;
    bool kindGiven = false;
    for (const QString& argument : arguments) {
        if (argument == kSave || argument == kOpen || argument == kOpenSeveral) {
            question.kind = argument == kSave ? Kind::Save : argument == kOpen ? Kind::Open : Kind::OpenSeveral;
            kindGiven = true;
            continue;
        }
        // Only the first "=" divides: "--title=a=b" has it at 7, which gives the key "title" and
        // the value "a=b". The "--" test also ensures that the key's length, `equals - 2`, is not
        // negative.
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (!argument.startsWith(QLatin1String("--")) || equals < 0)
            return std::nullopt;
        if (!take(question, argument.mid(2, equals - 2), argument.mid(equals + 1)))
            return std::nullopt;
    }
    // The kind has a default, so only this flag tells a question that names its kind from one that
    // leaves it out.
    if (!kindGiven)
        return std::nullopt;
    return question;
}

} // namespace Q7_NS
