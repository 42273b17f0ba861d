#include "ui/window/WindowMenus.h"

#include "ui/palettes/QCInspectorController.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/WindowCommands.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace Q7_NS {

namespace {

constexpr int kSelectAllGraphics = 5000;
constexpr int kSelectWholeFlow = 5036;
// The inspector panel belongs to the program rather than to one window: its item is always
// there, titled by whether the panel shows.
constexpr int kInspectors = 99;

} // namespace

WindowMenus::WindowMenus(DocWindowController& window, WindowCommands& commands)
    : QObject(&window), m_window(&window), m_commands(&commands), m_bar(new QMenuBar(&window))
{
    m_bar->setObjectName("windowMenuBar");
    build();
}

QAction* WindowMenus::action(int tag) const
{
    const auto found = m_tagged.find(tag);
    return found == m_tagged.end() ? nullptr : found->second;
}

QAction* WindowMenus::documentAction(const QString& name) const
{
    const auto found = m_document.find(name);
    return found == m_document.end() ? nullptr : found->second;
}

QAction* WindowMenus::add(QMenu* menu, const QString& title, int tag, const QKeySequence& shortcut)
{
    QAction* item = menu->addAction(title);
    item->setData(tag);
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    connect(item, &QAction::triggered, this, [this, tag] { run(tag); });
    m_tagged[tag] = item;
    return item;
}

QAction* WindowMenus::addDocument(QMenu* menu, const QString& title, const QString& name, const QKeySequence& shortcut)
{
    QAction* item = menu->addAction(title);
    item->setObjectName(name);
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    m_document[name] = item;
    return item;
}

void WindowMenus::run(int tag)
{
    if (tag == kInspectors) {
        QCInspectorControllerSingleton::sharedInstance().toggleVisible();
        return;
    }
    // A shortcut reaches here without its menu being opened: validation decides all the same.
    if (m_commands->validate(tag).enabled)
        m_commands->perform(tag);
    // Select All in text selects the whole text of the flow, as in any text editor.
    else if (tag == kSelectAllGraphics && m_commands->validate(kSelectWholeFlow).enabled)
        m_commands->perform(kSelectWholeFlow);
}

void WindowMenus::validateMenu(QMenu* menu)
{
    for (QAction* item : menu->actions()) {
        if (item->menu() != nullptr && !item->data().isValid())
            continue;
        if (!item->data().isValid())
            continue;
        if (item->data().toInt() == kInspectors) {
            item->setEnabled(true);
            item->setText(QCInspectorControllerSingleton::sharedInstance().isVisible() ? tr("Hide I&nspectors")
                                                                                       : tr("Show I&nspectors"));
            continue;
        }
        const MenuItemState state = m_commands->validate(item->data().toInt());
        item->setEnabled(state.enabled);
        if (state.state) {
            item->setCheckable(true);
            item->setChecked(*state.state == 1);
        }
        if (state.title)
            item->setText(*state.title);
        if (state.hidden)
            item->setVisible(!*state.hidden);
    }
}

void WindowMenus::validateAll()
{
    for (QMenu* menu : m_bar->findChildren<QMenu*>())
        validateMenu(menu);
}

void WindowMenus::build()
{
    const auto menu = [this](QMenu* parent, const QString& title) {
        QMenu* made = parent != nullptr ? parent->addMenu(title) : m_bar->addMenu(title);
        connect(made, &QMenu::aboutToShow, this, [this, made] { validateMenu(made); });
        // Shortcuts of items shown disabled still reach run(), which validates again.
        connect(made, &QMenu::aboutToHide, this, [made] {
            for (QAction* item : made->actions())
                item->setEnabled(true);
        });
        return made;
    };

    QMenu* file = menu(nullptr, tr("&File"));
    addDocument(file, tr("&Save"), "save", QKeySequence::Save);
    addDocument(file, tr("Save &As..."), "save-as", QKeySequence::SaveAs);
    file->addSeparator();
    addDocument(file, tr("&Export as PDF..."), "export-pdf", QKeySequence(tr("Ctrl+E")));
    addDocument(file, tr("Export Reader Spreads as PDF..."), "export-spreads");
    addDocument(file, tr("Export &Booklet as PDF..."), "export-booklet");
    add(file, tr("Export Text as &RTF..."), 22);
    add(file, tr("Export Text as E&PUB..."), 23);
    file->addSeparator();
    addDocument(file, tr("&Print..."), "print", QKeySequence::Print);
    file->addSeparator();
    addDocument(file, tr("&Close"), "close", QKeySequence::Close);

    QMenu* edit = menu(nullptr, tr("&Edit"));
    add(edit, tr("&Undo"), 41, QKeySequence::Undo);
    add(edit, tr("&Redo"), 42, QKeySequence(tr("Ctrl+Shift+Z")));
    edit->addSeparator();
    add(edit, tr("Cu&t"), 43, QKeySequence::Cut);
    add(edit, tr("&Copy"), 44, QKeySequence::Copy);
    add(edit, tr("&Paste"), 60, QKeySequence::Paste);
    add(edit, tr("&Duplicate"), 70, QKeySequence(tr("Ctrl+D")));
    add(edit, tr("De&lete"), 72);
    QMenu* copySpecial = menu(edit, tr("Copy Special"));
    add(copySpecial, tr("Images"), 45);
    add(copySpecial, tr("Shapes"), 46);
    add(copySpecial, tr("Character Style"), 47);
    add(copySpecial, tr("Paragraph Style"), 48);
    add(copySpecial, tr("Shape Style"), 49);
    QMenu* pasteSpecial = menu(edit, tr("Paste Special"));
    add(pasteSpecial, tr("Graphics"), 61);
    add(pasteSpecial, tr("Text"), 62);
    add(pasteSpecial, tr("Images"), 63);
    add(pasteSpecial, tr("Shapes"), 64);
    add(pasteSpecial, tr("Character Style"), 65);
    add(pasteSpecial, tr("Paragraph Style"), 66);
    add(pasteSpecial, tr("Shape Style"), 67);
    edit->addSeparator();
    add(edit, tr("Select &All"), 5000, QKeySequence::SelectAll);
    add(edit, tr("Select Inverse"), 5001);
    add(edit, tr("Select Next"), 5002);
    add(edit, tr("Select Previous"), 5003);
    add(edit, tr("Deselect All"), 5004, QKeySequence(tr("Ctrl+Shift+A")));
    edit->addSeparator();
    add(edit, tr("Remove Link"), 91);
    add(edit, tr("Test Link"), 92);

    QMenu* view = menu(nullptr, tr("&View"));
    add(view, tr("Zoom &In"), 4020, QKeySequence::ZoomIn);
    add(view, tr("Zoom &Out"), 4021, QKeySequence::ZoomOut);
    add(view, tr("Actual Size"), 4001, QKeySequence(tr("Ctrl+0")));
    add(view, tr("Zoom to Page"), 4031);
    add(view, tr("Zoom to Page Width"), 4032);
    add(view, tr("Zoom to Spread"), 4033);
    add(view, tr("Zoom to Canvas"), 4034);
    add(view, tr("Zoom to Selection"), 4030);
    view->addSeparator();
    add(view, tr("Show I&nspectors"), kInspectors);
    view->addSeparator();
    add(view, tr("Shape Libraries"), 101, QKeySequence(tr("Ctrl+Alt+S")));
    add(view, tr("Tool Information Bar"), 102);
    add(view, tr("Rulers"), 103, QKeySequence(tr("Ctrl+R")));
    QAction* toolBar = addDocument(view, tr("Tool Bar"), "tool-bar");
    toolBar->setCheckable(true);
    toolBar->setChecked(true);
    addDocument(view, tr("Hide All"), "hide-all", QKeySequence(tr("Ctrl+Alt+H")));
    addDocument(view, tr("Enter Full Screen"), "full-screen", QKeySequence::FullScreen);
    QMenu* arrangements = menu(view, tr("Arrange Windows"));
    add(arrangements, tr("Document and Inspectors"), 1200);
    add(arrangements, tr("Document, Inspectors and Colours"), 1201);
    add(arrangements, tr("Document, Gallery and Inspectors"), 1202);
    add(arrangements, tr("Document, Gallery, Inspectors and Colours"), 1203);
    add(arrangements, tr("Document, Gallery, Colours and Inspectors"), 1204);
    add(arrangements, tr("Document and Gallery"), 1205);
    view->addSeparator();
    add(view, tr("Cross-hairs"), 105);
    // Bits 9 and 10 are views of the laid-out text: each line's baseline, each glyph's ink box.
    const char* const options[] = {"Grid", "Shape Outlines", "Columns and Gutters", "Margins and Bleed",
                                   "Invisible Characters", "Text Baselines", "Glyph Ink Boxes", "Runarounds",
                                   "Hyperlinks"};
    for (int i = 0; i < 9; ++i)
        add(view, tr(options[i]), 106 + i);
    view->addSeparator();
    add(view, tr("Snap to Grid"), 134);
    add(view, tr("Snap to Margins"), 135);
    view->addSeparator();
    add(view, tr("Master Pages"), 130);
    add(view, tr("Body Pages"), 131);
    add(view, tr("Normal View"), 132);
    add(view, tr("Preview"), 133);
    add(view, tr("Outline View"), 136);
    view->addSeparator();
    add(view, tr("Images: Full Quality"), 150);
    add(view, tr("Images: Medium Quality"), 154);
    add(view, tr("Images: Fast"), 155);

    QMenu* page = menu(nullptr, tr("&Page"));
    QMenu* spreads = menu(page, tr("Page/Spread"));
    spreads->menuAction()->setData(160);
    m_tagged[160] = spreads->menuAction();
    add(spreads, tr("Add Spread before Current"), 161);
    add(spreads, tr("Add Spread after Current"), 162);
    add(spreads, tr("Duplicate Current Spread"), 163);
    add(spreads, tr("Move Current Spread Up"), 164);
    add(spreads, tr("Move Current Spread Down"), 165);
    add(spreads, tr("Remove Current Spread"), 166);
    spreads->addSeparator();
    add(spreads, tr("Add Spread at End"), 167);
    add(spreads, tr("Add Single Page at End"), 168);
    add(spreads, tr("Remove All except First Page"), 169);
    add(spreads, tr("Remove Last Single Page"), 170);
    add(spreads, tr("Make Last Single Page a Spread"), 171);
    add(spreads, tr("Make Last Spread a Single Page"), 172);
    page->addSeparator();
    add(page, tr("First Page"), 4050, QKeySequence(tr("Ctrl+Home")));
    add(page, tr("Previous Page"), 4051, QKeySequence(tr("Ctrl+PgUp")));
    add(page, tr("Next Page"), 4052, QKeySequence(tr("Ctrl+PgDown")));
    add(page, tr("Last Page"), 4053, QKeySequence(tr("Ctrl+End")));

    QMenu* arrange = menu(nullptr, tr("&Arrange"));
    add(arrange, tr("Bring to Front"), 201, QKeySequence(tr("Ctrl+Shift+]")));
    add(arrange, tr("Bring Forwards"), 200, QKeySequence(tr("Ctrl+]")));
    add(arrange, tr("Send Backwards"), 202, QKeySequence(tr("Ctrl+[")));
    add(arrange, tr("Send to Back"), 203, QKeySequence(tr("Ctrl+Shift+[")));
    arrange->addSeparator();
    add(arrange, tr("Group"), 216, QKeySequence(tr("Ctrl+G")));
    add(arrange, tr("Ungroup"), 217, QKeySequence(tr("Ctrl+Shift+G")));
    arrange->addSeparator();
    QMenu* align = menu(arrange, tr("Align"));
    add(align, tr("Left"), 204);
    add(align, tr("Centre"), 205);
    add(align, tr("Right"), 206);
    add(align, tr("Top"), 207);
    add(align, tr("Middle"), 208);
    add(align, tr("Bottom"), 209);
    add(arrange, tr("Distribute Horizontally"), 210);
    add(arrange, tr("Distribute Vertically"), 211);
    arrange->addSeparator();
    add(arrange, tr("Flip Horizontally"), 214);
    add(arrange, tr("Flip Vertically"), 215);
    add(arrange, tr("Flip Image Horizontally"), 218);
    add(arrange, tr("Flip Image Vertically"), 219);
    arrange->addSeparator();
    add(arrange, tr("Rotate 90\u00B0 Clockwise"), 240);
    add(arrange, tr("Rotate 90\u00B0 Anticlockwise"), 241);
    add(arrange, tr("Rotate 5\u00B0 Clockwise"), 242);
    add(arrange, tr("Rotate 5\u00B0 Anticlockwise"), 243);

    QMenu* text = menu(nullptr, tr("&Text"));
    add(text, tr("&Bold"), 400, QKeySequence::Bold);
    add(text, tr("&Italic"), 401, QKeySequence::Italic);
    add(text, tr("&Underline"), 402, QKeySequence::Underline);
    QMenu* sizes = menu(text, tr("Size"));
    const int points[] = {3,  4,  5,  6,  7,   8,   9,   10,  11,  12,  13,  14,   15,   16,   18,   20,   22,
                          24, 28, 32, 36, 40,  48,  56,  64,  72,  80,  96,  112,  128,  144,  160,  192,  224,
                          256, 288, 320, 384, 448, 512, 640, 768, 1024, 1280, 1536, 2048, 4096, 8192};
    for (int size : points)
        add(sizes, tr("%1 pt").arg(size), 10000 + size);
    text->addSeparator();
    add(text, tr("Insert Page Number"), 320);
    add(text, tr("Insert Placeholder Text"), 321);
    text->addSeparator();
    add(text, tr("Bigger"), 6000, QKeySequence(tr("Ctrl+Shift+>")));
    add(text, tr("One Point Bigger"), 6001);
    add(text, tr("Smaller"), 6002, QKeySequence(tr("Ctrl+Shift+<")));
    add(text, tr("One Point Smaller"), 6003);
    text->addSeparator();
    add(text, tr("Align Left"), 6010);
    add(text, tr("Centre"), 6011);
    add(text, tr("Align Right"), 6012);
    add(text, tr("Justify"), 6013);
    add(text, tr("Justify, Last Line Left"), 6014);
    add(text, tr("Justify, Last Line Centred"), 6015);
    add(text, tr("Justify, Last Line Right"), 6016);
}

} // namespace Q7_NS
