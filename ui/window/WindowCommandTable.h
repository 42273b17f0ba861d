#pragma once

#include "ui/window/DocumentFileCommands_IF.h"
#include "ui/window/WindowTags.h"

#include "core_engine/commands/q7_command_ids.h"

#include <QKeySequence>
#include <QString>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace Q7_NS {

class CopyManagerBase;
class DocPresentationContext;
class DocWindow_IF;
class Document;

/// The name of a window tag ("Undo"); empty for a value no row names.
std::string_view windowTagName(int tag);
std::optional<WindowTag> windowTagNamed(std::string_view name);

/// A menu or control tag of any of its spaces: a window tag, a presentation or document
/// command, or a point size (`pointSizeTag`). Plain numbers are accepted for tags read from
/// settings.
struct CommandTag {
    int value = 0;
    constexpr CommandTag() = default;
    constexpr CommandTag(int tag) : value(tag) {}
    constexpr CommandTag(WindowTag tag) : value(static_cast<int>(tag)) {}
    constexpr CommandTag(PresentationCommandId id) : value(static_cast<int>(id)) {}
    constexpr CommandTag(DocumentCommandId id) : value(static_cast<int>(id)) {}
};

/// Point-size items carry the size plus this base (12 points: 10012).
constexpr int kPointSizeTagBase = 10000;
constexpr int kPointSizeTagFirst = kPointSizeTagBase + 3;
constexpr int kPointSizeTagLast = kPointSizeTagBase + 8192;
constexpr CommandTag pointSizeTag(int points) { return CommandTag(kPointSizeTagBase + points); }

/// What validation decides for one tagged menu item.
struct MenuItemState {
    bool enabled = false;
    /// 1 on, 0 off, -1 mixed; empty when validation leaves the check mark alone.
    std::optional<int> state;
    std::optional<QString> title;
    std::optional<bool> hidden;
};

/// What the rules of a row look at: the window, its context and document, and the tag of the
/// item validated or run. The context is there once the window is set up; rows marked
/// `kAnyTime` are also asked before that and must not touch it.
struct WindowCommandScope {
    DocWindow_IF& window;
    DocumentFileCommands_IF& commands;
    DocPresentationContext* pc;
    int tag;

    DocPresentationContext& context() const { return *pc; }
    Document& document() const;
    CopyManagerBase& copies() const;
    std::size_t selectedGraphics() const;
    bool hasTextSelection() const;
    /// A text selection that is a range rather than a caret.
    bool hasTextRange() const;
    bool facingPages() const;
    bool masterView() const;
};

/// A shortcut: one of the desktop's standard keys (the keys Linux users expect where the desktop
/// names none), or keys spelt out ("Ctrl+D").
struct WindowCommandKeys {
    QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
    const char* text = nullptr;
    constexpr WindowCommandKeys() = default;
    constexpr WindowCommandKeys(QKeySequence::StandardKey key) : standard(key) {}
    constexpr WindowCommandKeys(const char* keys) : text(keys) {}
    QKeySequence sequence() const;
};

/// One command of a document window: its tag, where its item sits in the menus, its title and
/// shortcut, when it is enabled, the check mark, title or visibility it shows, and what it
/// does. The menus, the tool bar's validation, the window's validation and its dispatch are
/// all made from these rows; adding a command is adding a row.
struct WindowCommandRow {
    using EnabledWhen = bool (*)(const WindowCommandScope&);
    using StateWhen = void (*)(const WindowCommandScope&, MenuItemState&);
    using Perform = void (*)(const WindowCommandScope&);

    /// Validated before set-up and while another window is worked in: items of the program
    /// and of the document file rather than of its view.
    static constexpr unsigned kAnyTime = 1;

    /// `kSeparator` for a line between items; 0 for the document's own items, found by `name`.
    CommandTag tag{};
    /// The key of the menu holding the item (`windowMenuRows`); null for commands reached
    /// from the bars or keys only.
    const char* menu = nullptr;
    const char* title = nullptr;
    WindowCommandKeys keys{};
    /// Further shortcuts for the same command, separated by "; " ("Ctrl+="): keys that need
    /// Shift on most keyboards arrive as another key. No two of one row may match the same keys.
    const char* moreKeys = nullptr;
    /// Null: always enabled.
    EnabledWhen enabled = nullptr;
    /// Null: the check mark, title and visibility are left alone.
    StateWhen state = nullptr;
    /// Null: choosing the item does nothing.
    Perform perform = nullptr;
    unsigned flags = 0;
    /// The name of an untagged item ("save", "export-pdf", ...).
    const char* name = nullptr;
    /// The tip of the command's tool-bar button, where it says more than the title ("Cut to
    /// Clipboard"); null: the title.
    const char* tip = nullptr;
};

/// The tag of a separator row.
constexpr int kSeparator = -1;

/// A menu of the menu bar (no parent) or a submenu. Menus of the bar appear in the order of
/// these rows; a submenu appears in its parent where its first item's row comes. A submenu with
/// a tag is validated as an item under that tag.
struct WindowMenuRow {
    const char* key;
    const char* parent;
    const char* title;
    CommandTag tag;
};

std::span<const WindowCommandRow> windowCommandRows();
std::span<const WindowMenuRow> windowMenuRows();

/// The row that validates and runs the tag: its own, or for a tag without one the row of its
/// range (any presentation command, document command or point size; any other tag is always
/// enabled and does nothing).
const WindowCommandRow& windowCommandRow(CommandTag tag);
/// The row of the untagged item named so ("save"); null when none is.
const WindowCommandRow* windowCommandRowNamed(std::string_view name);

} // namespace Q7_NS
