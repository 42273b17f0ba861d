// An address no program on the desktop takes (no browser installed, no mail program) is
// reported with the address, instead of the click doing nothing.

#include "ui/widgets/DesktopOpening.h"

#include "support/qt_test_application.h"

#include <QApplication>
#include <QMessageBox>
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
        QTimer closer; // ends with the case: it never answers the next case's box
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        closer.start(0);
        const bool opened = openOnDesktop(address, nullptr, [&](const QUrl& url) {
            handed.push_back(url);
            return c.desktopTakesIt;
        });
        EXPECT_EQ(opened, c.desktopTakesIt);
        EXPECT_EQ(handed, QList<QUrl>{address});
        if (c.desktopTakesIt)
            EXPECT_TRUE(shown.isEmpty());
        else
            EXPECT_TRUE(shown.contains(address.toDisplayString())) << shown.toStdString();
    }
}
