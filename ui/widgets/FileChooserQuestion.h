#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace Q7_NS {

/// What a file chooser asks, as the program hands it to the chooser program on its command line
/// (one `--key=value` argument each, so that no name or title is ever read as an option).
struct FileChooserQuestion {
    enum class Kind { Save, Open, OpenSeveral };

    Kind kind = Kind::Open;
    QString title;
    /// The folder the chooser opens in, when it answers; empty for the documents folder.
    QString folder;
    /// The name proposed in the name field; empty for none.
    QString name;
    /// Added (without its dot) to a name typed without it; saving only.
    QString suffix;
    QStringList nameFilters;
    /// The program's palette as QDataStream writes it; empty for the toolkit's own look.
    QByteArray look;
    /// The X11 window asking and where it is on the screen; 0 and empty when none is known.
    unsigned long long overWindow = 0;
    QRect overRect;

    QStringList arguments() const;
    /// The question the arguments (the program's name left out) ask; none when they are not one.
    static std::optional<FileChooserQuestion> fromArguments(const QStringList& arguments);
};

} // namespace Q7_NS
