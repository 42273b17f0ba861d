// An address no program on the desktop takes (no browser installed, no mail program) is
// reported with the address, instead of the click doing nothing. The desktop's opener runs
// beside the program and tells only by how it ends whether anything took the address.

#include "ui/widgets/DesktopOpening.h"

#include "../wait_until.h"
#include "support/qt_test_application.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Q7_NS;

TEST(DesktopOpening, AnAddressNoProgramTakesIsReportedWithTheAddressAndOneThatOpensIsNot)
{
    pw_test::qtTestApplication();
    const QUrl address(QStringLiteral("https://pagewick.example/video-tutorials/"));
    struct Case {
        bool desktopTakesIt;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.desktopTakesIt ? "taken" : "refused");
        QList<QUrl> handed;
        QString shown;
        const bool opened = openOnDesktop(address, nullptr, [&](const QUrl& url) {
            handed.push_back(url);
            return c.desktopTakesIt;
        });
        // Back at once, the alert (if any) still up: it runs no loop of its own.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
        EXPECT_EQ(opened, c.desktopTakesIt);
        EXPECT_EQ(handed, QList<QUrl>{address});
        if (c.desktopTakesIt)
            EXPECT_TRUE(shown.isEmpty());
        else
            EXPECT_TRUE(shown.contains(address.toDisplayString())) << shown.toStdString();
    }
}

namespace {

/// The visible alerts that name the address, each left beside the windows rather than over
/// them, closed as they are found.
int closeAlertsNaming(const QUrl& address)
{
    int found = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box == nullptr || !box->isVisible())
            continue;
        EXPECT_TRUE(box->text().contains(address.toDisplayString())) << box->text().toStdString();
        // Told seconds after the click, while the user may be typing in a document: it blocks
        // no window and leaves the keyboard where it is.
        EXPECT_EQ(box->windowModality(), Qt::NonModal);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(box->testAttribute(Qt::WA_ShowWithoutActivating));
        ++found;
        box->close();
    }
    return found;
}

int runningOpeners() { return static_cast<int>(QCoreApplication::instance()->findChildren<QProcess*>().size()); }

} // namespace

TEST(DesktopOpening, AnOpenerThatFailsOrCannotStartIsReportedOnceItEndsWithoutHoldingTheWindowUp)
{
    pw_test::qtTestApplication();
    const QUrl address(QStringLiteral("https://pagewick.example/templates/"));
    struct Case {
        const char* opener;
        bool told;
    };
    // "false" stands for xdg-open finding no browser (it ends with a non-zero code); a missing
    // program for a desktop without the opener it names.
    const Case cases[] = {{"true", false}, {"false", true}, {"/nonexistent/pagewick-opener", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        const DesktopOpenerSeam::Scoped opener({QString::fromLatin1(c.opener)});
        QWidget window;
        window.show();
        // Handed over at once: neither the opener's end nor an answer to its alert is waited for.
        bool opening = true;
        bool heldUp = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box != nullptr && opening) {
                heldUp = true;
                box->close();
            }
        });
        guard.start(0);
        EXPECT_TRUE(openOnDesktop(address, &window));
        opening = false;
        EXPECT_FALSE(heldUp);
        PW_WAIT_EQ(runningOpeners(), 0, 10000);
        QCoreApplication::processEvents();
        EXPECT_EQ(closeAlertsNaming(address), c.told ? 1 : 0);
    }
}
