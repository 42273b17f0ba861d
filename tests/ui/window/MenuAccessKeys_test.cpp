// Every menu of the document window, submenus and the view's right-click menus included, gives
// each access key (the letter after "&") to one item alone, as does the menu bar.

#include "ui/window/DocViewHolder.h"
#include "ui/window/DocViewOrganiser.h"
#include "ui/window/DocWindowController.h"
#include "ui/window/WindowMenus.h"

#include "application/q7_application_manager.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/render/q7_screen_resolution.h"
#include "support/fake_screen_resolution.h"
#include "support/qt_test_application.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using namespace Q7_NS;

namespace {

/// The access key of an item's text, lower case; none when it has none ("&&" is a plain "&").
std::optional<QChar> accessKey(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return std::nullopt;
}

/// Adds a failure for every access key that two visible items of the menu share, and goes on
/// into its submenus; `path` names the menu.
void checkMenu(const QList<QAction*>& actions, const std::string& path, int& menus)
{
    ++menus;
    std::map<QChar, QString> taken;
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        if (const std::optional<QChar> key = accessKey(action->text())) {
            const auto [at, fresh] = taken.emplace(*key, action->text());
            if (!fresh)
                ADD_FAILURE() << path << ": \"" << action->text().toStdString() << "\" and \""
                              << at->second.toStdString() << "\" share the access key " << QString(*key).toStdString();
        }
        if (QMenu* submenu = action->menu()) {
            emit submenu->aboutToShow(); // menus made as they open fill themselves now
            checkMenu(submenu->actions(), path + " > " + action->text().remove('&').toStdString(), menus);
        }
    }
}

} // namespace

TEST(MenuAccessKeys, NoTwoItemsOfAMenuShareAnAccessKey)
{
    pw_test::qtTestApplication();
    ScreenResolutionSeam::Scoped screen{
        std::make_shared<pw_test::FakeScreenResolutionService>(ScreenMeasurement{400, 100, 96})};
    auto manager = std::make_shared<ApplicationManagerImpl>();
    ApplicationManagerSeam::Scoped installed{manager};
    manager->adoptEngineRegistries();
    DocWindowController window(std::make_unique<Document>(210.0, 297.0, 2, 1, false), "fixture.pwd");
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.menus().validateAll();
    int menus = 0;
    checkMenu(window.menus().menuBar()->actions(), "the menu bar", menus);
    for (QMenu* popup : window.organiser().docViewHolder()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        emit popup->aboutToShow();
        checkMenu(popup->actions(), popup->objectName().toStdString(), menus);
    }
    EXPECT_GT(menus, 10) << "too few menus were looked at: the test checks little";
    window.close();
}
