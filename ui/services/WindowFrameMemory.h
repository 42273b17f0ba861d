#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace Q7_NS {

class UserDefaultsStore_IF;

/// Keeps where a named window was in the settings: puts it back there each time it is shown
/// and notes its place whenever it hides, so dialogs open where the user last left them.
class WindowFrameMemory : public QObject {
    Q_OBJECT
public:
    /// Follows `window` (which then owns the memory) under the settings key "WindowFrame
    /// <name>", in `store` (the installed user defaults store when null; with none, nothing
    /// is remembered). A resizable window gets its size back too; a window sized for its
    /// contents only its place.
    static void remember(QWidget* window, const QString& name, UserDefaultsStore_IF* store = nullptr);

    static std::string settingsKey(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowFrameMemory(QWidget* window, std::string key, UserDefaultsStore_IF& store);
    void restore();
    void store();

    QWidget* m_window;
    std::string m_key;
    UserDefaultsStore_IF& m_store;
};

} // namespace Q7_NS
