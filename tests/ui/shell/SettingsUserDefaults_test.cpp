/*
 * Exercises the settings store on real files: values and their types, registered defaults beneath
 * the user's values, colour texts, paths that are no regular file, oversized values and writing in
 * the background. Building a second store on the same path stands for the next launch and shows
 * what really reached the file. synchronize() hands changes over without waiting,
 * waitUntilWritten() waits for them, and a store that goes writes what is still pending. A
 * QLockFile on the path plus ".lock" plays a slow disk, since nothing is written while it is held.
 * The last test works in a child process, because the code it runs ends the process.
 */
#include "ui/shell/SettingsUserDefaults.h"

#include "ui/shell/SettingsFileWriter.h"

#include "application/q7_usage_metrics.h"
#include "integration/colour/q7_platform_colour.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include <sys/stat.h>

using namespace Q7_NS;

namespace {

/// A settings file of the test's own in a temporary folder.
struct SettingsFile : ::testing::Test {
    QString path() const { return folder.filePath("settings.ini"); }
    QTemporaryDir folder;
};

} // namespace

TEST_F(SettingsFile, ValuesOfEveryKindComeBackFromTheFile)
{
    using Dictionary = PropertyValue::Dictionary;
    using Array = PropertyValue::Array;
    // Dictionaries within a dictionary and an array inside: the check covers nested values with
    // their integers, which must not come back as text.
    const PropertyValue metrics = Dictionary{{"020103", Dictionary{{"SessionDurations", Array{100, 250}}}}};
    {
        SettingsUserDefaults settings(path());
        settings.setObject("ShowGrid", true);
        settings.setObject("ViewEditMode", 2);
        settings.setObject("ThumbsGalleryZoom", 0.75);
        // The two escaped bytes are one accented letter in UTF-8, so the name also checks text
        // beyond ASCII.
        settings.setObject("DefaultFontName", "DejaVu Sans \xC3\xA9");
        settings.setObject("UsageMetrics", metrics);
        settings.synchronize();
    }
    SettingsUserDefaults settings(path());
    EXPECT_TRUE(settings.boolForKey("ShowGrid"));
    EXPECT_EQ(settings.UserDefaultsStore_IF::integerForKey("ViewEditMode"), 2);
    // The qualified name calls the base class's method, which gives a plain double. Called on
    // SettingsUserDefaults itself, doubleForKey() gives an optional that is empty for a value of
    // the wrong type.
    EXPECT_DOUBLE_EQ(settings.UserDefaultsStore_IF::doubleForKey("ThumbsGalleryZoom"), 0.75);
    EXPECT_EQ(settings.stringForKey("DefaultFontName"), "DejaVu Sans \xC3\xA9");
    EXPECT_EQ(settings.objectForKey("UsageMetrics"), metrics);
    EXPECT_TRUE(settings.objectForKey("Missing").isNull());
}

TEST_F(SettingsFile, RegisteredValuesAnswerUntilTheUserHasOne)
{
    SettingsUserDefaults settings(path());
    registerUserDefaults(settings, {false, "DejaVuSans", std::string("0.1.0")});
    EXPECT_EQ(settings.UserDefaultsStore_IF::integerForKey("WorkingUnits"), 1);
    EXPECT_EQ(settings.doubleForKey("DefaultFontSize"), 12.0);
    // The user's value hides the registered 12.0 even though it is no number, so the answer is
    // empty and does not fall back to 12.0.
    settings.setObject("DefaultFontSize", "not a number");
    EXPECT_EQ(settings.doubleForKey("DefaultFontSize"), std::nullopt) << "a wrongly typed value answers nothing";
    EXPECT_EQ(settings.stringForKey("AutosaveDelay"), std::nullopt);
    settings.synchronize();
    // These stores have no registered defaults, so they answer from the file alone; a 1 here could
    // come from nowhere else.
    EXPECT_FALSE(SettingsUserDefaults(path()).objectForKey("WorkingUnits").isInteger() &&
                 SettingsUserDefaults(path()).objectForKey("WorkingUnits").toInteger() == 1)
        << "registered values are never written to the file";
}

TEST_F(SettingsFile, ColoursAreReadFromTheirSpaceAndComponents)
{
    SettingsUserDefaults settings(path());
    registerUserDefaults(settings, {true, "DejaVuSans", std::nullopt});
    auto black = std::dynamic_pointer_cast<const PlatformColourValue>(settings.platformColourForKey("DefaultTextColour"));
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->space->id(), "NSCalibratedWhiteColorSpace");
    // The white space takes one grey level and an alpha, so 0 and 1 are opaque black. The RGB
    // space below takes three levels and an alpha.
    EXPECT_EQ(black->components, (std::vector<double>{0, 1}));
    auto purple = std::dynamic_pointer_cast<const PlatformColourValue>(settings.platformColourForKey("DefaultLinkTextColour"));
    ASSERT_NE(purple, nullptr);
    EXPECT_EQ(purple->components, (std::vector<double>{0.5, 0, 0.5, 1}));

    // The count of numbers must fit the space exactly, the space must be known, and each number
    // must be finite.
    for (const char* bad : {"NSCalibratedRGBColorSpace 1 0 0", "NSCalibratedRGBColorSpace 1 0 0 1 1",
                            "NoSuchSpace 0 1", "NSCalibratedWhiteColorSpace nan 1", "NSCalibratedWhiteColorSpace x 1", ""}) {
        settings.setObject("DefaultTextColour", bad);
        // A colour that cannot be read gives null; the registered black does not step in for it.
        EXPECT_EQ(settings.platformColourForKey("DefaultTextColour"), nullptr) << bad;
    }
}

TEST_F(SettingsFile, UsageMetricsSurviveALaunch)
{
    // The metrics read this variable through the lambda, so moving it forward makes a session last
    // without waiting.
    auto now = std::chrono::steady_clock::time_point(std::chrono::hours(5));
    for (int launch = 1; launch <= 2; ++launch) {
        SettingsUserDefaults settings(path());
        registerUserDefaults(settings, {true, "DejaVuSans", std::string("1.2.3")});
        PWUserDefaultsManager defaults(settings, std::string("1.2.3"));
        PWUsageMetricsManager metrics(defaults, [&now] { return now; });
        metrics.appDidFinishLaunching();
        // The second launch can be numbered 2 only if the first one's session was read back from
        // the file.
        EXPECT_EQ(metrics.sessionNumber(), launch);
        // The sessions last 7 and 14 seconds, so the stored array shows both lengths and their
        // order.
        now += std::chrono::seconds(7 * launch);
        metrics.appWillTerminate(true);
    }
    SettingsUserDefaults settings(path());
    // The version becomes the key with two digits for each part: 1.2.3 is stored under 010203.
    EXPECT_EQ(settings.objectForKey("UsageMetrics"),
              PropertyValue(PropertyValue::Dictionary{
                  {"010203", PropertyValue::Dictionary{{"SessionDurations", PropertyValue::Array{7, 14}}}}}));
}

TEST_F(SettingsFile, ASettingsPathThatIsNoRegularFileIsNeverOpenedReadOrWrittenThrough)
{
    const QString target = folder.filePath("target");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The target holds ShowGrid=true, so a store that read through the link would answer true
        // below.
        file.write("[General]\nShowGrid=true\n");
    }
    const QByteArray targetBefore = [&] {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const struct {
        const char* what;
        // Puts the thing in question at the given path and tells whether that worked, so a failed
        // set-up is not taken for a result.
        std::function<bool(const QString&)> make;
    } cases[] = {
        {"a link", [&](const QString& at) { return QFile::link(target, at); }},
        {"a pipe", [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; }},
        {"a folder", [](const QString& at) { return QDir().mkpath(at); }},
    };
    int made = 0;
    for (const auto& c : cases) {
        const QString at = folder.filePath(QStringLiteral("settings-%1.ini").arg(made++));
        ASSERT_TRUE(c.make(at)) << c.what;
        // A pipe would block this read for good: the test ends by its time limit then.
        SettingsUserDefaults settings(at);
        EXPECT_FALSE(settings.usable()) << c.what;
        // The store turns to another file name, which lets it keep working without touching this
        // path.
        EXPECT_NE(settings.fileName(), at) << c.what;
        EXPECT_FALSE(settings.boolForKey("ShowGrid")) << c.what << ": nothing is read through it";
        settings.setObject("ShowRulers", false);
        settings.synchronize();
        EXPECT_TRUE(settings.objectForKey("ShowRulers").isBool()) << c.what << ": the run keeps its settings";
        const QFileInfo after(at);
        // isFile() follows links, so the link to the regular target counts as a file too;
        // isSymLink() tells it from a regular file put in its place.
        EXPECT_FALSE(after.isFile() && !after.isSymLink()) << c.what << ": it was replaced by a file";
    }
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), targetBefore) << "the link's target is untouched";

    SettingsUserDefaults regular(path());
    EXPECT_TRUE(regular.usable());
    EXPECT_EQ(regular.fileName(), path());
}

TEST_F(SettingsFile, AValueBeyondWhatAnySettingHoldsIsDroppedAndTheOthersStay)
{
    // Exactly kLargestValueBytes long, which is already too much: the limit itself is not allowed.
    const QByteArray huge(static_cast<qsizetype>(SettingsUserDefaults::kLargestValueBytes), 'x');
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The comma makes QSettings read RecentDocuments as a list. Its first entry is short, so
        // the list goes because of its whole size and not entry by entry.
        file.write("[General]\nWorkingUnits=3\nJunk=" + huge + "\nRecentDocuments=/a/One.pwd, " + huge +
                   "\nDefaultFontName=DejaVu Sans\n");
    }
    {
        SettingsUserDefaults settings(path());
        EXPECT_TRUE(settings.objectForKey("Junk").isNull());
        EXPECT_TRUE(settings.objectForKey("RecentDocuments").isNull()) << "a list is measured whole";
        EXPECT_EQ(settings.integerForKey("WorkingUnits"), 3);
        EXPECT_EQ(settings.stringForKey("DefaultFontName"), "DejaVu Sans");
        // A change gives the store a reason to write the file again, this time without the dropped
        // values.
        settings.setObject("ShowGrid", true);
        settings.synchronize();
    }
    EXPECT_LT(QFileInfo(path()).size(), 1024) << "the file is written without them";
    SettingsUserDefaults again(path());
    EXPECT_EQ(again.integerForKey("WorkingUnits"), 3);
    EXPECT_TRUE(again.boolForKey("ShowGrid"));
}

// Writing the file ends by flushing it to the disk, which may take long: the window's thread
// hands the settings over and goes on. Here the file is held locked as another program's write
// would hold it, and the changes wait for it without holding the caller; the newest values are
// what the file holds once it is free, and what is still pending when the store goes is written.
TEST_F(SettingsFile, ChangesAreWrittenOffTheCallersThreadNewestLast)
{
    auto held = std::make_unique<QLockFile>(path() + ".lock");
    ASSERT_TRUE(held->lock());
    // Reads the file with a QSettings of its own, past the store, whose answers come from memory.
    const auto fileHolds = [this](const char* key) {
        const QSettings file(path(), QSettings::IniFormat);
        return file.value(key).toString();
    };
    {
        SettingsUserDefaults settings(path());
        for (const char* units : {"1", "2", "3"}) {
            settings.setObject("WorkingUnits", units);
            settings.synchronize();
        }
        EXPECT_EQ(settings.stringForKey("WorkingUnits"), "3") << "read back at once, from memory";
        EXPECT_EQ(fileHolds("WorkingUnits"), "") << "nothing written while the file is held";
        // Destroying the QLockFile releases the lock; the waiting write can go on from here.
        held.reset();
        settings.waitUntilWritten();
        EXPECT_EQ(fileHolds("WorkingUnits"), "3");
        // Of three values, one may already be on its way and waiting for the lock when the next
        // arrive; the newest then needs one more write, and the one between is skipped.
        EXPECT_LE(settings.fileWrites(), 2u) << "values overtaken before they were written are passed over";

        // Deliberately not followed by synchronize(): the store's destructor has to write this
        // one.
        settings.setObject("ShowGrid", true);
    }
    EXPECT_EQ(fileHolds("ShowGrid"), "true") << "written as the store went";
    EXPECT_EQ(fileHolds("WorkingUnits"), "3");
}

namespace {

/// The child's run: a change handed to the settings while their file is held, as by a disk
/// that lags (let go after 0.3 s) or never answers, then the program's end at once.
[[noreturn]] void endAtOnceWithAChangeOnItsWay(const QString& path, bool letGo)
{
    using namespace std::chrono_literals;
    auto held = std::make_unique<QLockFile>(path + ".lock");
    // Exit code 2 differs from the 0 the test expects, so a child that never got the lock is not
    // taken for a success.
    if (!held->lock())
        std::_Exit(2);
    SettingsFileWriter writer(path);
    writer.write({{"WorkingUnits", "3"}});
    if (letGo)
        std::thread([&held] {
            // The detached thread uses the lock by reference. That holds because this function
            // does not return: its frame is still there when the process ends.
            std::this_thread::sleep_for(300ms);
            held->unlock();
        }).detach();
    // The patience differs by case: 10 s is ample for a lock let go after 0.3 s, while 500 ms
    // limits the wait for one that is never released.
    SettingsFileWriter::holdWritesForExit(letGo ? 10000ms : 500ms);
    // _Exit() runs no destructors, so the writer's own cannot finish the write; the call above is
    // the last chance for the change to reach the file.
    std::_Exit(0);
}

} // namespace

TEST_F(SettingsFile, AnEndAtOnceWaitsForTheChangesOnTheirWayButNotForADiskThatNeverAnswers)
{
    // In this style the child starts the test program anew instead of going on from a bare fork,
    // which suits code that works with threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        bool letGo;
    };
    // The child runs this test again from its start, with a folder of its own: it is told the
    // parent's.
    const char* kFolder = "PW_TEST_SETTINGS_FOLDER";
    // Set by the parent alone; the child inherits it and so uses the parent's folder, where the
    // parent looks for the file afterwards.
    if (!qEnvironmentVariableIsSet(kFolder))
        qputenv(kFolder, folder.path().toUtf8());
    const QDir shared(qEnvironmentVariable(kFolder));
    for (const Case& c : {Case{"the disk lags", true}, Case{"the disk never answers", false}}) {
        SCOPED_TRACE(c.name);
        // A bool is formatted as 1 or 0, so the cases use 1.ini and 0.ini and a lock left by one
        // does not hold up the other.
        const QString file = shared.filePath(QString("%1.ini").arg(c.letGo));
        const auto from = std::chrono::steady_clock::now();
        EXPECT_EXIT(endAtOnceWithAChangeOnItsWay(file, c.letGo), testing::ExitedWithCode(0), "");
        // Eight seconds is less than the 10 s of patience: waiting until the lock is free passes,
        // while sitting out the whole time fails.
        EXPECT_LT(std::chrono::steady_clock::now() - from, std::chrono::seconds(8)) << "the end waited past its patience";
        // With the lock never released the change cannot be written, so there the short wait and
        // the exit code are all that is checked.
        if (!c.letGo)
            continue;
        EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("WorkingUnits").toString(), "3")
            << "the change handed over before the end is not in the file";
        EXPECT_FALSE(QFileInfo::exists(file + ".lock")) << "the end left the settings' lock";
    }
    // Left set, it would send a repeated run in this process to a folder that has been removed.
    qunsetenv(kFolder);
}
