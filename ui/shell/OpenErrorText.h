#pragma once

#include <QList>
#include <QString>

namespace Q7_NS {

/// The words of the alert for a file that cannot be opened: the file's name, and the reason
/// as a person reads it rather than as the reader found it.
class OpenErrorText {
public:
    static QString title();
    /// "The document “name” could not be opened." with the reason and the file's folder.
    static QString message(const QString& path, const QString& reason);
    /// Why the file cannot even be read (missing, a folder, no permission); empty when it can.
    /// It looks at the disk: the opens ask it on their workers.
    static QString unusableFileReason(const QString& path);
    /// The reader's refusal in plain words, the reader's own text kept as the detail when it
    /// adds something.
    static QString readerReason(const QString& readerMessage);

    /// A file that could not be opened, and why.
    struct Refusal {
        QString path;
        QString reason;
    };
    /// Up to this many refused files of one request get an alert each; more get one alert.
    static constexpr int kAlertsOneByOne = 3;
    /// The files one summary alert names; the rest are counted.
    static constexpr int kNamedInSummary = 10;
    static QString summaryTitle();
    /// "N of the M documents could not be opened:" and the first files with their reasons.
    static QString summary(const QList<Refusal>& refused, int asked);
};

} // namespace Q7_NS
