/*
 * Checks the font menus against the fonts the engine really finds on the machine, so expected
 * counts and names are read from the font manager instead of being fixed. Each menu test starts
 * the engine with a fresh menus object, asks it for a menu and inspects the actions by position
 * and tag. Asking for the full menu also sets off a warm-up in the background, whose finishing
 * signal and thread are checked. The last test covers the alert box, which has to be found among
 * the application's windows.
 */
#include "ui/services/FontMenus.h"

#include "ui/shell/DesktopAlertPresenter.h"

#include "core_engine/styles/q7_font_if.h"
#include "core_engine/styles/q7_font_manager.h"
#include "integration/q7_platform_services.h"
#include "support/qt_test_application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCollator>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

using namespace Q7_NS;

namespace {

/// The engine started on the installed fonts with these menus.
std::shared_ptr<FontMenus> startWithMenus()
{
    // The application object must exist before any menu is made, and the menus must be in the
    // services before the engine starts with them.
    pw_test::qtTestApplication();
    auto menus = std::make_shared<FontMenus>();
    DesktopServices desktop;
    desktop.menus = menus;
    startPlatformEngine(desktop);
    return menus;
}

// Returns the matching items in menu order, which the sorting and separator checks depend on.
QList<QAction*> fontActions(const QMenu& menu, int tag)
{
    QList<QAction*> found;
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator() && action->data().toInt() == tag)
            found.append(action);
    }
    return found;
}

/// The threads of this process now.
int threadCount()
{
    // On Linux this directory has one entry for each thread of the process, so its length is the
    // thread count.
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                          std::filesystem::directory_iterator()));
}

QString headerOf(const QMenu& menu)
{
    // An empty menu gives a null action here, and the cast passes null on, so the result is an
    // empty string and not a crash.
    auto* header = qobject_cast<QWidgetAction*>(menu.actions().value(0));
    return header ? header->text() : QString();
}

} // namespace

TEST(FontMenus, FullMenuIsLaidOutOnFirstUseWithEveryFontInItsFace)
{
    std::shared_ptr<FontMenus> menus = startWithMenus();
    const FontManagerImpl& manager = FontManagerImpl::instance();
    ASSERT_FALSE(manager.getFonts().empty());
    EXPECT_FALSE(menus->isFontMenuLaidOut()) << "starting the engine lays out no menu";

    // The spy is attached before the menu is requested, so a warm-up that finishes early is still
    // recorded.
    QSignalSpy warmUp(menus.get(), &FontMenus::warmUpFinished);
    std::unique_ptr<QMenu> menu = menus->fontMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menus->isFontMenuLaidOut());
    const QList<QAction*> actions = menu->actions();
    const qsizetype fonts = qsizetype(manager.getFonts().size());
    EXPECT_EQ(headerOf(*menu), QString("%1 Fonts Available").arg(fonts));
    // Guards the fixed positions read below, the highest of which is 6.
    ASSERT_GE(actions.size(), 7);
    EXPECT_EQ(actions[2]->text(), "To quickly locate a font:");
    EXPECT_EQ(actions[3]->text(), "type the first letter(s) of its name");
    EXPECT_TRUE(actions[5]->isSeparator());
    EXPECT_TRUE(actions[6]->isSeparator()) << "the first family's separator follows the header's";
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(actions[i]->isEnabled()) << i;
        EXPECT_EQ(actions[i]->data().toInt(), FontMenus::kInformationTag) << i;
    }

    const QList<QAction*> items = fontActions(*menu, FontMenus::kFontTag);
    ASSERT_EQ(items.size(), fonts);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::string family;
    qsizetype previous = 5; // the header's separator
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString name = items[i]->property("fontDisplayName").toString();
        const Font_IF* font = manager.getFontByDisplayName(name.toStdString());
        ASSERT_NE(font, nullptr) << name.toStdString();
        EXPECT_EQ(items[i]->font().family().toStdString(), font->getNames().familyName);
        EXPECT_EQ(items[i]->font().pointSizeF(), 14.0);
        // Neighbours are compared without regard to case, and equal names are allowed.
        if (i > 0) {
            EXPECT_LE(collator.compare(items[i - 1]->property("fontDisplayName").toString(), name), 0);
        }
        // A separator stands before an item exactly where the family changes.
        const qsizetype at = actions.indexOf(items[i]);
        // An item directly after the previous one is 1 further on; a separator between them makes
        // it 2. The first font counts from the header's separator at 5: with its family's
        // separator at 6 it stands at 7, and 7 - 5 = 2.
        const bool newFamily = font->getNames().familyName != family;
        EXPECT_EQ(at - previous, newFamily ? 2 : 1) << name.toStdString();
        family = font->getNames().familyName;
        previous = at;
    }

    ASSERT_TRUE(warmUp.wait(10000));
    EXPECT_EQ(warmUp.front().front().toInt(), fonts);
}

TEST(FontMenus, WarmUpThreadEndsWithItsPassAndTakesItsFontsAlong)
{
    // The pass loads every installed font into its thread's own font cache; only the thread's
    // end lets them go, so it must not idle on for long after the pass.
    std::shared_ptr<FontMenus> menus = startWithMenus();
    // Counted after the engine has started, so threads already running then belong to the baseline
    // and only the warm-up's thread should add to it.
    const int before = threadCount();
    QSignalSpy warmUp(menus.get(), &FontMenus::warmUpFinished);
    std::unique_ptr<QMenu> menu = menus->fontMenu();
    ASSERT_TRUE(warmUp.wait(10000));
    QElapsedTimer waited;
    waited.start();
    // The wait keeps the event loop running, so work posted to this thread when the other one ends
    // can still be done. It stops as soon as the count is back, or after about five seconds.
    while (threadCount() > before && waited.elapsed() < 5000)
        QTest::qWait(20);
    EXPECT_LE(threadCount(), before) << "the warm-up's thread is still there after " << waited.elapsed() << " ms";
}

TEST(FontMenus, RecentMenuCountsItsFontsAndCopiesKeepTheirItems)
{
    std::shared_ptr<FontMenus> menus = startWithMenus();
    FontManagerImpl& manager = FontManagerImpl::instance();
    std::unique_ptr<QMenu> first = menus->recentFontMenu();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(manager.getRecentFontNames().size(), 1u) << "the default font is the one recent font";
    EXPECT_EQ(headerOf(*first), "1 Recent Font");
    ASSERT_EQ(fontActions(*first, FontMenus::kRecentFontTag).size(), 1);

    std::vector<std::string> more;
    // Picks two fonts that are not recent yet, so adding them must raise the count from 1 to 3. A
    // machine without two such fonts fails at the assertion below.
    for (const auto& font : manager.getFonts()) {
        if (!manager.getRecentFontNames().count(font->getNames().fontName) && more.size() < 2)
            more.push_back(font->getNames().fontName);
    }
    ASSERT_EQ(more.size(), 2u);
    manager.addRecentFontNames(more);
    std::unique_ptr<QMenu> second = menus->recentFontMenu();
    // The header changes from the singular to the plural form along with the count.
    EXPECT_EQ(headerOf(*second), "3 Recent Fonts");
    const QList<QAction*> items = fontActions(*second, FontMenus::kRecentFontTag);
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(second->actions()[1]->isSeparator());
    EXPECT_EQ(fontActions(*first, FontMenus::kRecentFontTag).size(), 1) << "a copy handed out earlier is unchanged";
}

TEST(DesktopAlertPresenter, ShowsTheWarningWithItsOneButtonAndWaitsForNothing)
{
    pw_test::qtTestApplication();
    DesktopAlertPresenter().showAlert("Unable To Load Default Font", "Preferred default font is not available", "OK");
    // Back at once with the box still up: the paste or drop that failed goes on, and no loop of
    // the box's own ran inside it.
    QPointer<QMessageBox> box;
    // The presenter hands back no box, so the visible message box is looked up among the top-level
    // windows. The guarded pointer turns null once the box is deleted, which the last check uses.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<QMessageBox*>(window); shown != nullptr && shown->isVisible())
            box = shown;
    ASSERT_FALSE(box.isNull());
    EXPECT_EQ(box->windowTitle(), "Unable To Load Default Font");
    EXPECT_EQ(box->informativeText(), "Preferred default font is not available");
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().front()->text(), "OK");
    box->buttons().front()->click();
    // Deferred deletions are normally carried out by a running event loop; none runs here, so they
    // are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull()) << "the box goes once read";
}
