#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace Q7_NS {

/// A swatch of one colour that, clicked, lets the user pick another and announces the choice;
/// the palettes turn that choice into one command. While the program's colour panel shows, a
/// click makes the well the panel's instead, and the colours settled on there are its choices.
class PWColourWell : public QWidget {
    Q_OBJECT
public:
    /// Asks the user for a colour starting from the given one, over the given widget; an
    /// invalid colour means the user cancelled.
    using ColourPicker = std::function<QColor(const QColor& initial, QWidget* over, const QString& title)>;

    explicit PWColourWell(QWidget* parent = nullptr);
    ~PWColourWell() override;

    QColor colour() const { return m_Colour; }
    /// Shows the colour without announcing it (loading a palette from the selection).
    void setColour(const QColor& colour);
    /// What a pick by the user does: shows the colour and announces it.
    void chooseColour(const QColor& colour);
    /// Opens the picker, as a click does: the colour panel when it shows, else a dialog.
    void pick();
    /// Whether the colour panel's choices come to this well; the panel sets it.
    bool isActiveInPanel() const { return m_activeInPanel; }
    void setActiveInPanel(bool active);

    /// The picker every well uses; the desktop's colour dialog unless replaced (tests).
    static void setColourPicker(ColourPicker picker);

    QSize sizeHint() const override { return {44, 22}; }

signals:
    void colourChosen(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor m_Colour = Qt::white;
    bool m_activeInPanel = false;
};

} // namespace Q7_NS
