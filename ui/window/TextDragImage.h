#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>

namespace Q7_NS {

/// The picture that follows the pointer while selected text is dragged: the text in its font
/// at the view's scale, at 60 % opacity on a clear ground, its first lines only.
class TextDragImage {
public:
    static constexpr double kOpacity = 0.6;
    static constexpr int kMaximumLines = 6;
    static constexpr int kMaximumWidth = 480;

    /// A null pixmap for text with nothing to show.
    static QPixmap make(const QString& text, const QFont& font);
};

} // namespace Q7_NS
