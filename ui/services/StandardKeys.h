#pragma once

#include <QKeySequence>

namespace Q7_NS {

/// The desktop's standard keys, made whole: where its key scheme names none for a standard key
/// (a plain window manager's names none for Save As or Full Screen), the keys Linux users expect.
class StandardKeys {
public:
    /// The desktop's first keys for the standard key; where it names none, the expected ones;
    /// empty only where neither does.
    static QKeySequence keys(QKeySequence::StandardKey key);
    /// The keys Linux users expect for the standard key, whatever the desktop names; empty for
    /// a standard key the program gives no keys of its own.
    static QKeySequence expected(QKeySequence::StandardKey key);
};

} // namespace Q7_NS
