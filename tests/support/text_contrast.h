#pragma once

// How well the texts of a window stand out from what is drawn behind them, measured on the
// window as it is painted: each text is drawn once as it is and once taken away, and the
// pixels that differ are the text's, over the ground left where it was. Whatever put the
// colours there (the style's palette, a palette or style sheet set on the widget, a custom
// painting) is measured alike. For the suites that build widgets (header only: the shared
// support library has no Qt).

#include "support/text_fit.h"
#include "ui/widgets/FlexibleButton.h"
#include "uikit/PWBackgroundView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGraphicsEffect>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRegion>
#include <QSignalBlocker>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace pw_test {

/// One text as the user sees it: the strongest contrast any of its pixels has with the ground
/// under it (1 when it cannot be told from the ground at all), and those two colours.
struct TextContrast {
    const QWidget* widget = nullptr;
    QString text;
    double ratio = 1.0;
    QColor ink;
    QColor ground;
};

namespace detail {

/// Takes a widget's text away and puts it back, or nothing for a widget that shows none.
struct TextHider {
    QString text;
    std::function<void()> hide;
    std::function<void()> show;
};

inline std::optional<TextHider> textHiderFor(QWidget& widget)
{
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        const QString text = label->text();
        if (text.trimmed().isEmpty())
            return std::nullopt;
        return TextHider{text, [label] { label->setText(QString()); }, [label, text] { label->setText(text); }};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        const QString text = button->text();
        if (text.trimmed().isEmpty())
            return std::nullopt;
        // A tool button that shows only its picture keeps its text for the tip.
        if (auto* tool = qobject_cast<QToolButton*>(button);
            tool != nullptr && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return std::nullopt;
        return TextHider{text, [button] { button->setText(QString()); }, [button, text] { button->setText(text); }};
    }
    if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
        const QString text = edit->text().trimmed().isEmpty() ? edit->placeholderText() : edit->text();
        if (text.trimmed().isEmpty() || edit->echoMode() != QLineEdit::Normal)
            return std::nullopt;
        // No echo draws neither the text nor the placeholder, and leaves the text alone.
        return TextHider{text, [edit] { edit->setEchoMode(QLineEdit::NoEcho); },
                         [edit] { edit->setEchoMode(QLineEdit::Normal); }};
    }
    if (auto* popUp = qobject_cast<QComboBox*>(&widget)) {
        const QString text = popUp->currentText();
        const int index = popUp->currentIndex();
        if (popUp->isEditable() || text.trimmed().isEmpty())
            return std::nullopt;
        return TextHider{text,
                         [popUp] {
                             const QSignalBlocker quiet(popUp);
                             popUp->setCurrentIndex(-1);
                         },
                         [popUp, index] {
                             const QSignalBlocker quiet(popUp);
                             popUp->setCurrentIndex(index);
                         }};
    }
    if (auto* group = qobject_cast<QGroupBox*>(&widget)) {
        const QString text = group->title();
        if (text.trimmed().isEmpty())
            return std::nullopt;
        return TextHider{text, [group] { group->setTitle(QString()); }, [group, text] { group->setTitle(text); }};
    }
    if (auto* flexible = qobject_cast<Q7_NS::FlexibleButton*>(&widget)) {
        const QString text = flexible->title();
        if (text.trimmed().isEmpty())
            return std::nullopt;
        return TextHider{text, [flexible] { flexible->setTitle(QString()); },
                         [flexible, text] { flexible->setTitle(text); }};
    }
    if (auto* view = qobject_cast<PWBackgroundView*>(&widget)) {
        const QString text = view->text();
        if (!view->textOn() || text.trimmed().isEmpty())
            return std::nullopt;
        return TextHider{text, [view] { view->setTextOn(false); }, [view] { view->setTextOn(true); }};
    }
    return std::nullopt;
}

/// Where the widget shows in its window, in the window's coordinates; empty when any of it is
/// hidden (scrolled away, or under the window's edge), where its text may be cut off anyway.
inline QRect shownRect(const QWidget& widget)
{
    if (widget.visibleRegion() != QRegion(widget.rect()))
        return {};
    return QRect(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size());
}

/// Selected text stands on the selection's colour, which goes with the text: a line edit's
/// text is measured unselected, and selected again afterwards.
class SelectionPutAside {
public:
    explicit SelectionPutAside(QWidget& widget)
        : m_edit(qobject_cast<QLineEdit*>(&widget))
    {
        if (m_edit == nullptr || !m_edit->hasSelectedText()) {
            m_edit = nullptr;
            return;
        }
        m_start = m_edit->selectionStart();
        m_length = m_edit->selectionLength();
        m_edit->deselect();
    }
    ~SelectionPutAside()
    {
        if (m_edit != nullptr)
            m_edit->setSelection(m_start, m_length);
    }
    SelectionPutAside(const SelectionPutAside&) = delete;
    SelectionPutAside& operator=(const SelectionPutAside&) = delete;

private:
    QLineEdit* m_edit;
    int m_start = 0;
    int m_length = 0;
};

/// A control that is disabled, or drawn faded on purpose, is meant to recede.
inline bool recedes(const QWidget& widget)
{
    if (!widget.isEnabled())
        return true;
    for (const QWidget* up = &widget; up != nullptr; up = up->parentWidget()) {
        if (const auto* fade = qobject_cast<const QGraphicsOpacityEffect*>(up->graphicsEffect());
            fade != nullptr && fade->isEnabled() && fade->opacity() < 1.0)
            return true;
    }
    return false;
}

/// The window's drawing of that rectangle, at one pixel a unit.
inline QImage drawnAt(QWidget& window, const QRect& rect)
{
    QImage image = window.grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1.0);
    return image;
}

} // namespace detail

/// The contrast of one widget's text with its ground, or nothing when the widget shows no
/// text or is not on the screen. A button's picture is taken away for both drawings, so that
/// only the text is measured.
inline std::optional<TextContrast> textContrastOf(QWidget& widget)
{
    if (!widget.isVisible() || widget.width() <= 0 || widget.height() <= 0)
        return std::nullopt;
    std::optional<detail::TextHider> hider = detail::textHiderFor(widget);
    if (!hider)
        return std::nullopt;
    const QRect rect = detail::shownRect(widget);
    if (rect.isEmpty())
        return std::nullopt;
    QWidget& window = *widget.window();
    const detail::SelectionPutAside unselected(widget);
    auto* button = qobject_cast<QAbstractButton*>(&widget);
    const QIcon icon = button != nullptr ? button->icon() : QIcon();
    if (!icon.isNull())
        button->setIcon(QIcon());
    const QImage withText = detail::drawnAt(window, rect);
    hider->hide();
    const QImage without = detail::drawnAt(window, rect);
    hider->show();
    if (!icon.isNull())
        button->setIcon(icon);
    TextContrast measured{&widget, hider->text, 1.0, QColor(), QColor()};
    const int width = std::min(withText.width(), without.width());
    const int height = std::min(withText.height(), without.height());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb ink = withText.pixel(x, y);
            const QRgb ground = without.pixel(x, y);
            if (ink == ground)
                continue;
            const double ratio = contrastRatio(QColor(ink), QColor(ground));
            if (ratio > measured.ratio || !measured.ink.isValid())
                measured = TextContrast{&widget, hider->text, ratio, QColor(ink), QColor(ground)};
        }
    }
    if (!measured.ground.isValid())
        measured.ground = QColor(without.pixel(width / 2, height / 2));
    return measured;
}

/// Every text under the root (the root included) whose contrast with its ground is below
/// `minimum` (`recedingMinimum` for a disabled or faded control, which is meant to recede but
/// still be seen), one line each; `where` names the part of the window a text belongs to.
/// `measuredCount`, when given, counts the texts measured.
inline std::vector<QString> illegibleTexts(QWidget& root, double minimum, double recedingMinimum,
                                           const std::function<QString(const QWidget&)>& where,
                                           int* measuredCount = nullptr)
{
    std::vector<QString> lines;
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        const std::optional<TextContrast> measured = textContrastOf(*widget);
        if (!measured)
            continue;
        if (measuredCount != nullptr)
            ++*measuredCount;
        const double wanted = detail::recedes(*widget) ? recedingMinimum : minimum;
        if (measured->ratio >= wanted)
            continue;
        lines.push_back(QStringLiteral("%1: %2 %3 \"%4\" %5 on %6, contrast %7 (wants %8)")
                            .arg(where(*widget), QString::fromUtf8(widget->metaObject()->className()),
                                 widget->objectName(), measured->text.left(40),
                                 measured->ink.isValid() ? measured->ink.name() : QStringLiteral("unseen"),
                                 measured->ground.name())
                            .arg(measured->ratio, 0, 'f', 2)
                            .arg(wanted, 0, 'f', 1));
    }
    return lines;
}

} // namespace pw_test
