#pragma once

#include "ui/window/ToolNotices_IF.h"
#include "ui/window/WindowCommandTable.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QToolBar;
class QTimer;
class QToolButton;

namespace Q7_NS {

class DocPresentationContext;
class DocWindow_IF;
class Tool_IF;
class WindowCommands;
class PWToolUserAction;

/// The tool bar of a document window: save and print, buttons carrying window-command tags
/// whose enabled and pressed states follow the selection, the clipboard and the document, and
/// at its far end the program's web pages.
class DocToolBar : public QWidget {
    Q_OBJECT
public:
    /// The identifiers of the items that are no buttons: a line, a gap, and the gap that takes
    /// the room left.
    static constexpr const char* kSeparatorItem = "Separator";
    static constexpr const char* kSpaceItem = "Space";
    static constexpr const char* kFlexibleSpaceItem = "FlexibleSpace";
    /// The items of a new bar, left to right, by identifier.
    static const QStringList& defaultItemIdentifiers();
    /// Every item a bar may hold.
    static const QStringList& allowedItemIdentifiers();

    DocToolBar(DocWindow_IF& window, WindowCommands& commands, QWidget* parent);
    /// The identifiers of the bar's items, left to right.
    const QStringList& itemIdentifiers() const { return m_items; }
    /// The button of a web item ("Home", "Videos", "Templates"); null when the bar has none.
    QToolButton* webButton(const QString& identifier) const;
    /// The button of a tag, or of "save" (0) and "print" (1); null when there is none.
    QToolButton* button(CommandTag tag) const;
    QToolButton* saveButton() const { return m_save; }
    QToolButton* printButton() const { return m_print; }
    void refresh();

    /// What the items show: icons with their labels under them (the default), icons only, or
    /// text only. The bar's context menu offers the choice, which is remembered.
    enum class DisplayMode { IconsAndLabels, IconsOnly, LabelsOnly };
    DisplayMode displayMode() const { return m_mode; }
    void setDisplayMode(DisplayMode mode);
    /// The bar's context menu: the three display modes.
    QMenu& displayModeMenu();
    /// The menu forms of the items of several buttons, left to right: shown instead of the
    /// buttons while the bar shows text only; each entry's data is its command's tag.
    const std::vector<QToolButton*>& menuForms() const { return m_menuForms; }

private:
    static constexpr int kIconSize = 16;
    void applyDisplayMode(DisplayMode mode);
    /// The mode chosen last: in this run, else in the settings; icons and labels by default.
    static DisplayMode storedDisplayMode();
    /// The item of an identifier; a bare one for an identifier the bar does not know.
    void addItemFor(const QString& identifier);
    /// An item of the bar: a row for its buttons over its caption.
    QWidget* addItem(const QString& label);
    QToolButton* addButton(QWidget& item, const QString& text, const QString& tip, const QString& image);
    /// A button for the command: its text and tip from the command's row.
    QToolButton* add(QWidget& item, const char* image, CommandTag tag);
    /// The item's menu form: its label, and a menu of its commands (tag and title).
    void addMenuForm(QWidget& item, const QString& title, const std::vector<std::pair<int, QString>>& entries);
    /// Graphics are selected, or text between two different places (not a bare caret).
    bool holdsSomethingToCopy() const;

    DocWindow_IF* m_window;
    WindowCommands* m_commands;
    QToolBar* m_bar;
    QToolButton* m_save = nullptr;
    QToolButton* m_print = nullptr;
    QStringList m_items;
    std::map<QString, QToolButton*> m_webButtons;
    /// The buttons that show their text when the bar shows text only.
    std::vector<QToolButton*> m_sayWhatTheyDo;
    std::map<int, QToolButton*> m_buttons;
    std::vector<QToolButton*> m_allButtons;
    std::vector<QLabel*> m_labels;
    std::vector<QHBoxLayout*> m_rows;
    std::vector<QToolButton*> m_menuForms;
    QMenu* m_modeMenu = nullptr;
    DisplayMode m_mode = DisplayMode::IconsAndLabels;
    /// Looks again once the pointer's button is up: nothing validates in the middle of a click.
    QTimer* m_retry = nullptr;
};

/// One button per drawing or editing tool; the current tool's button is pressed. Buttons act
/// on press.
class ToolkitBar : public QWidget {
    Q_OBJECT
public:
    ToolkitBar(WindowCommands& commands, QWidget* parent);
    /// The presentation command that selects the tool; empty for an identifier outside 0 to 16.
    static std::optional<int> commandForTool(long toolId);
    void selectTool(long toolId);
    /// The button carrying the command identifier; null when there is none.
    QToolButton* button(CommandTag command) const;
    /// Every tool button, left to right.
    std::vector<QToolButton*> buttons() const;

private:
    static constexpr int kIconSize = 20;
    std::map<int, QToolButton*> m_buttons;
    std::vector<QToolButton*> m_ordered;
    int m_current = 0;
};

/// Zoom presets, the editable percentage and the zoom-tool and zoom-to buttons.
class ZoomBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPresets[] = {1,   2,   3,   5,   10,  15,  20,   25,   50,   75,   100,  125,  150, 175,
                                       200, 250, 300, 400, 500, 750, 1000, 1500, 2000, 3500, 5000, 7500, 10000};

    ZoomBar(DocWindow_IF& window, WindowCommands& commands, QWidget* parent);
    /// "38%" for 37.5: the nearest whole percentage, halves away from zero.
    static QString zoomText(double percent);
    /// The percentage typed, when it is a positive finite number ("150", "150%", " 80 % ").
    static std::optional<double> parseZoom(const QString& text);
    void updateZoomDisplay();
    void selectTool(long toolId);
    QLineEdit* field() const { return m_field; }
    QComboBox* presets() const { return m_presets; }
    QToolButton* zoomToolButton() const { return m_zoomTool; }
    /// Zoom to selection, page, spread and canvas: buttons that step aside, the last first, in
    /// a window too narrow for them (the View menu keeps them), rather than every control of
    /// the window's foot being squeezed until its text is cut.
    const std::vector<QToolButton*>& zoomToButtons() const { return m_zoomTo; }
    /// Shows the first `count` zoom-to buttons and hides the others.
    void showZoomToButtons(std::size_t count);
    /// The width the bar asks for with its first `count` zoom-to buttons.
    int widthAsked(std::size_t count) const;

private:
    void presetChosen(int index);
    void zoomTyped();

    DocWindow_IF* m_window;
    QComboBox* m_presets;
    QLineEdit* m_field;
    QToolButton* m_zoomTool;
    std::vector<QToolButton*> m_zoomTo;
};

/// The pages of the current page sequence in a pop-up, with first, previous, next and last.
class PageNavigationBar : public QWidget {
    Q_OBJECT
public:
    PageNavigationBar(DocWindow_IF& window, WindowCommands& commands, QWidget* parent);
    void fillAvailablePagesPopUp();
    void setCurrentPageOnAvailablePagesPopUp();
    QComboBox* pages() const { return m_pages; }

private:
    void pageChosen(int index);

    DocWindow_IF* m_window;
    QComboBox* m_pages;
};

/// The strip that names the current tool, says what the gesture under way does and lists up to
/// nine of the tool's user actions; or, for a while, a notice of something the window refused.
class ToolInfoBar : public QWidget, public ToolNotices_IF {
    Q_OBJECT
public:
    static constexpr int kGroups = 9;

    explicit ToolInfoBar(QWidget* parent);
    void receiveToolInfoChange(const Tool_IF& tool);
    /// Says in the message's place what the user's last input needs; it stays while the tool
    /// offers the same actions (a modifier held or let go counts as the same), and goes with the
    /// next tool, gesture or place that offers others.
    void showNotice(const QString& notice) override;
    /// The notice shown; empty when none.
    QString notice() const { return m_notice; }
    void hideAllActionInfo();
    QLabel* toolName() const { return m_toolName; }
    QLabel* contextualMessage() const { return m_message; }
    /// Group i (0 to 8): its box, trigger and message.
    QWidget* group(int i) const { return m_groups[static_cast<std::size_t>(i)].box; }
    QLabel* trigger(int i) const { return m_groups[static_cast<std::size_t>(i)].trigger; }
    QLabel* message(int i) const { return m_groups[static_cast<std::size_t>(i)].message; }
    /// The opacity group i is drawn with: 1 for an available action, 0.25 for one that is not.
    double groupOpacity(int i) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Shows the hints that fit whole, in order, and hides the rest: a hint is never cut.
    void fitGroups();

    struct Group {
        QWidget* box = nullptr;
        QLabel* trigger = nullptr;
        QLabel* message = nullptr;
        /// Whether the trigger wears the highlighted style.
        bool active = false;
    };
    QLabel* m_toolName;
    QLabel* m_message;
    std::vector<Group> m_groups;
    std::size_t m_actionCount = 0;
    /// What the bar shows, in one string: a tool that tells of a change after every scroll and
    /// mouse move mostly tells the same again.
    std::optional<std::string> m_shown;
    QString m_notice;
    /// The tool, its message and its actions' messages when the notice was given.
    std::string m_noticeGist;
    std::string m_gist;
};

/// The bars of a document window and the context notifications that keep them current.
class WindowBars {
public:
    WindowBars(DocWindow_IF& window, WindowCommands& commands);
    ~WindowBars();
    WindowBars(const WindowBars&) = delete;
    WindowBars& operator=(const WindowBars&) = delete;

    /// Starts following the context (set up, not owned, outlives the bars' observer).
    void setupQ7(DocPresentationContext& context);
    DocToolBar* toolBar() const { return m_toolBar; }
    ToolkitBar* toolkit() const { return m_toolkit; }
    ZoomBar* zoomBar() const { return m_zoom; }
    PageNavigationBar* pageBar() const { return m_pages; }
    ToolInfoBar* infoBar() const { return m_info; }

    void receiveToolChange();
    void receiveToolInfoChange();

private:
    class Observer;

    DocWindow_IF* m_window;
    DocToolBar* m_toolBar;
    ToolkitBar* m_toolkit;
    ZoomBar* m_zoom;
    PageNavigationBar* m_pages;
    ToolInfoBar* m_info;
    std::unique_ptr<Observer> m_observer;
};

} // namespace Q7_NS
