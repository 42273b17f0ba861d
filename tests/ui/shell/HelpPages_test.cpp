/*
 * Gives HelpPages an opener that only records each URL, so nothing is really opened, and checks
 * which numeric tags lead to a local help file, which to a web address and which to nothing. The
 * first two tests compare return values and recorded URLs. The last one needs no opener: it holds
 * the table's help entries against the files on disk and depends on PW_BUILD_DIR being set.
 */
#include "ui/shell/HelpPages.h"

#include "support/qt_test_application.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

using namespace Q7_NS;

namespace {

struct Recorder {
    HelpPages::Opener opener()
    {
        // The lambda captures this, so the Recorder must outlive each HelpPages that holds the
        // opener.
        return [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
    }
    std::vector<QUrl> opened;
};

} // namespace

TEST(HelpPages, HelpPagesOpenAsFileURLsEvenUnderNonASCIIFolders)
{
    pw_test::qtTestApplication();
    QTemporaryDir root;
    // The name holds a non-ASCII letter, a space and a '#'. Left unescaped, the '#' would begin a
    // URL fragment and cut the path short; the encoded form expected below is %C3%BC, %20 and %23
    // followed by the 1.
    const QString folder = root.filePath(QString::fromUtf8("Hilfe \xC3\xBC #1"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Recorder recorder;
    const HelpPages pages(std::filesystem::path(folder.toStdString()), recorder.opener());

    EXPECT_TRUE(pages.openHelpPageForTag(2100));
    ASSERT_EQ(recorder.opened.size(), 1u);
    const QUrl url = recorder.opened.front();
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.toLocalFile(), folder + "/document-file-size.html");
    EXPECT_TRUE(url.toString(QUrl::FullyEncoded).contains("%C3%BC%20%231")) << url.toString(QUrl::FullyEncoded).toStdString();

    EXPECT_FALSE(pages.openHelpPageForTag(3004));
    EXPECT_FALSE(pages.openHelpPageForTag(3001)) << "a web page is not a help page";
    EXPECT_FALSE(HelpPages(std::filesystem::path(), recorder.opener()).openHelpPageForTag(2100))
        << "without installed help pages none opens";
    // Still one, so the refused calls above returned false without reaching the opener.
    EXPECT_EQ(recorder.opened.size(), 1u);
}

TEST(HelpPages, WebPagesComeFromTheProgramsAddressResource)
{
    pw_test::qtTestApplication();
    Recorder recorder;
    const HelpPages pages(std::filesystem::path(), recorder.opener());
    EXPECT_TRUE(pages.gotoVideos());
    EXPECT_TRUE(pages.gotoTemplates());
    EXPECT_FALSE(pages.dispatchURLWithTag(3004));
    EXPECT_FALSE(pages.dispatchURLWithTag(2000));
    ASSERT_EQ(recorder.opened.size(), 2u);
    EXPECT_EQ(recorder.opened[0].path(), "/video-tutorials/");
    EXPECT_EQ(recorder.opened[1].path(), "/templates/");
    const std::pair<int, const char*> paths[] = {{3000, "/"}, {3002, "/support/contact-support/"}, {3003, "/store/"}};
    for (const auto& [tag, path] : paths) {
        const std::optional<std::string> address = pages.table().entryForTag(tag);
        ASSERT_TRUE(address) << tag;
        EXPECT_EQ(QUrl(QString::fromStdString(*address)).path().toStdString(), path);
    }
    for (int tag : {3006, 3007, 3008})
        EXPECT_TRUE(pages.table().entryForTag(tag)) << tag;
}

TEST(HelpPages, EveryHelpPageIsInstalledInTheBuildTree)
{
    const char* build = std::getenv("PW_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "PW_BUILD_DIR names the build folder (ctest sets it)";
    const std::filesystem::path folder = std::filesystem::path(build) / "resources" / "help";
    const HelpAndWebPages table("");
    int pages = 0;
    for (const auto& [tag, page] : table.entries()) {
        if (!HelpAndWebPages::isHelpTag(tag))
            continue;
        ++pages;
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / page)) << page;
    }
    // The exact count keeps the loop from passing when no entry is a help tag, and it must change
    // whenever a help page is added or removed.
    EXPECT_EQ(pages, 26);
}
