#include "ui/shell/PWCustomWindow.h"
#include "ui/services/WindowFrameMemory.h"

#include "application/memory_defaults_store.h"
#include "application/q7_user_defaults.h"
#include "support/qt_test_application.h"

#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace Q7_NS;

namespace {

using MemoryStore = test::MemoryDefaultsStore;

struct WindowFrames : ::testing::Test {
    WindowFrames() { pw_test::qtTestApplication(); }

    /// A dialog of that name, resizable or sized for its contents, shown at once.
    std::unique_ptr<QDialog> open(const QString& name, bool fixed)
    {
        auto dialog = std::make_unique<QDialog>();
        if (fixed)
            dialog->setFixedSize(200, 120);
        else
            dialog->resize(200, 120);
        WindowFrameMemory::remember(dialog.get(), name, &store);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    MemoryStore store;
};

} // namespace

TEST_F(WindowFrames, ADialogOpensWhereItWasLeft)
{
    for (const bool fixed : {false, true}) {
        SCOPED_TRACE(fixed ? "sized for its contents" : "resizable");
        store.stored.clear();
        {
            auto first = open("Panel", fixed);
            first->move(120, 90);
            if (!fixed)
                first->resize(320, 240);
            first->hide();
        }
        EXPECT_TRUE(store.stored.at(WindowFrameMemory::settingsKey("Panel")).isString());
        auto again = open("Panel", fixed);
        EXPECT_EQ(again->pos(), QPoint(120, 90));
        EXPECT_EQ(again->size(), fixed ? QSize(200, 120) : QSize(320, 240));
        // Another name has a memory of its own.
        auto other = open("Other", fixed);
        EXPECT_NE(other->pos(), QPoint(120, 90));
    }
}

TEST_F(WindowFrames, AnUnusablePlaceIsIgnored)
{
    auto fresh = open("Panel", false);
    const QPoint defaultPlace = fresh->pos();
    fresh.reset();
    for (const char* stored : {"40000 40000 200 120", "12 x 200 120", "10 10 200", "10 10 0 120", ""}) {
        SCOPED_TRACE(stored);
        store.stored[WindowFrameMemory::settingsKey("Panel")] = std::string(stored);
        auto dialog = open("Panel", false);
        EXPECT_EQ(dialog->pos(), defaultPlace);
        EXPECT_EQ(dialog->size(), QSize(200, 120));
    }
    // An integer where text belongs is read as nothing, not as a place.
    store.stored[WindowFrameMemory::settingsKey("Panel")] = int64_t(5);
    EXPECT_EQ(open("Panel", false)->pos(), defaultPlace);
}

TEST_F(WindowFrames, TheCustomWindowKeepsItsFrameInTheInstalledSettings)
{
    const UserDefaultsSeam::Scoped installed({unowned<UserDefaultsStore_IF>(store), std::string("1.0")});
    {
        PWCustomWindow window("Custom");
        EXPECT_TRUE(window.isWindow());
        window.resize(300, 200);
        window.show();
        window.move(140, 70);
        window.hide();
    }
    PWCustomWindow again("Custom");
    again.show();
    EXPECT_EQ(again.geometry().size(), QSize(300, 200));
    EXPECT_EQ(again.pos(), QPoint(140, 70));

    store.stored.clear();
    PWCustomWindow unnamed;
    unnamed.show();
    unnamed.hide();
    EXPECT_TRUE(store.stored.empty());
}
