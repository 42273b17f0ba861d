#pragma once

#include <QPointer>
#include <QWidget>

namespace Q7_NS {

/// The floating panel of the thumbnails: it passes every key but Escape on to the document
/// window's focused widget, so typing goes on in the document while the panel is in front.
class PWCustomThumbsPanel : public QWidget {
    Q_OBJECT
public:
    explicit PWCustomThumbsPanel(QWidget* parent = nullptr);
    ~PWCustomThumbsPanel() override;

    /// The document window keys go to; not owned, may be null (keys are then dropped).
    void setMainWindow(QWidget* window) { m_MainWindow = window; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> m_MainWindow;
};

} // namespace Q7_NS
