#pragma once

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
    static QString unusableFileReason(const QString& path);
    /// The reader's refusal in plain words, the reader's own text kept as the detail when it
    /// adds something.
    static QString readerReason(const QString& readerMessage);
};

} // namespace Q7_NS
