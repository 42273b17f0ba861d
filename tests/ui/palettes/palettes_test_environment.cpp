#include "application/q7_user_defaults.h"
#include "integration/q7_platform_services.h"
#include "support/qt_test_application.h"
#include "ui/shell/PlatformTimerAdapter.h"
#include "ui/shell/SettingsUserDefaults.h"

#include <gtest/gtest.h>

#include <QDir>

#include <memory>

namespace {

/// The palettes' suite starts the engine as the desktop program does and keeps its settings
/// in a file of its own under the build folder, with the registered defaults.
class PalettesTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        pw_test::qtTestApplication();
        Q7_NS::DesktopServices desktop;
        desktop.timers = &Q7_NS::PlatformTimerAdapter::create;
        Q7_NS::startPlatformEngine(desktop);
        const QString path = QDir::temp().filePath(QStringLiteral("pw-palettes-tests-%1.ini").arg(getpid()));
        QFile::remove(path);
        auto store = std::make_shared<Q7_NS::SettingsUserDefaults>(path);
        Q7_NS::registerUserDefaults(*store, Q7_NS::UserDefaultsEnvironment{true, "DejaVuSans", std::string("1.0")});
        Q7_NS::UserDefaultsSeam::install({store, std::string("1.0")});
        m_path = path;
    }

    void TearDown() override { QFile::remove(m_path); }

private:
    QString m_path;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PalettesTestEnvironment);

} // namespace
