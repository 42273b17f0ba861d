// Pictures from strangers: the Ghostscript run that converts EPS is confined, and a PDF page
// that never finishes drawing costs a time budget and then shows as a placeholder. Converted
// off the main thread, a picture is there at once with its size, and its conversion can be
// cancelled, started again, and fail without losing the bytes.

#include "integration/images/q7_display_image.h"
#include "integration/images/q7_eps_image.h"
#include "integration/images/q7_image_conversion.h"
#include "integration/images/q7_pdf_image.h"
#include "integration/images/q7_render_images.h"

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_xml_archiver.h"
#include "integration/render_test_support.h"
#include "integration/conversion_scopes.h"
#include "support/commands.h"
#include "support/persisted.h"
#include "support/scoped_variable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace Q7_NS;
using namespace pw_test;

namespace {

namespace fs = std::filesystem;

// Goes by the string's length, so zero bytes inside it survive, as in the DOS header of the
// bounding-box test.
std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string readText(const fs::path& path)
{
    // Reads to the end of the stream instead of asking for a size, since files under /proc report
    // a size of zero. A file that cannot be opened gives an empty string, which is how a process
    // that has just ended shows up in the search below.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using pw_test::ScopedVariable;

/// The processes whose command line holds the text, with their process groups.
std::vector<std::pair<pid_t, pid_t>> processesMentioning(const std::string& text)
{
    std::vector<std::pair<pid_t, pid_t>> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Process folders in /proc are named by number alone; other entries are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string commandLine = readText(entry.path() / "cmdline");
        if (commandLine.find(text) == std::string::npos)
            continue;
        // The fields after the command name's closing parenthesis: state, parent, group.
        const std::string stat = readText(entry.path() / "stat");
        // A process that ended since its command line was read has no status left to read.
        const std::size_t nameEnd = stat.rfind(')');
        // The command name may hold spaces and parentheses, so the last closing one ends it. In
        // "42 (gs) S 7 42" it is at index 6 and the state at 8; the size check keeps substr() from
        // throwing on a shorter text.
        if (nameEnd == std::string::npos || nameEnd + 2 > stat.size())
            continue;
        std::istringstream fields(stat.substr(nameEnd + 2));
        char state = 0;
        pid_t parent = 0;
        pid_t group = 0;
        fields >> state >> parent >> group;
        // Z is a zombie and X a dead process. Both have stopped running, so a caller waiting for a
        // program to go need not wait for its parent to reap it.
        if (state != 'Z' && state != 'X')
            found.emplace_back(static_cast<pid_t>(std::stoi(name)), group);
    }
    return found;
}

/// A one-page PDF whose page draws form 1, which draws form 2 `fan` times, and so on down
/// `depth` forms; the last fills a small square. Drawing it costs fan^depth squares.
std::vector<uint8_t> fanOutPDF(int depth, int fan)
{
    // Object n of the file is objects[n - 1]: 1 the catalogue, 2 the page list, 3 the page, 4 its
    // content, and the forms from 5 on. fanOutPDF(3, 4) writes forms 5, 6 and 7; 5 draws 6 four
    // times and 6 draws 7 four times, so 16 squares are filled, and a further level would multiply
    // that by four.
    std::vector<std::string> objects;
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /XObject << /F 5 0 R >> >> "
                      "/Contents 4 0 R >>");
    // /Length must match the content between the stream keywords, so it is computed from it; the
    // newline before endstream is not counted.
    const auto stream = [](const std::string& dictionary, const std::string& content) {
        return "<< " + dictionary + " /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
               "\nendstream";
    };
    objects.push_back(stream("", "/F Do"));
    for (int level = 0; level < depth; ++level) {
        const bool last = level + 1 == depth;
        std::string content;
        for (int i = 0; i < fan && !last; ++i)
            content += "/F Do ";
        if (last)
            content = "0 0 1 1 re f";
        // The form at this level is object 5 + level and the next one 6 + level. A form looks up
        // /F in its own resources, so the same content string draws a different form at each
        // depth.
        const std::string resources =
            last ? "" : " /Resources << /XObject << /F " + std::to_string(6 + level) + " 0 R >> >>";
        objects.push_back(stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]" + resources, content));
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended: the cross-reference table needs the byte at which
        // it starts. The first is 9, the length of the header line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t table = pdf.size();
    // The count is one more than the objects because entry 0, the head of the free list, is part
    // of the table.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        const std::string number = std::to_string(offset);
        // Entries are exactly 20 bytes, with the offset padded to ten digits: 9 becomes
        // 0000000009. Readers find an entry by its position, so the padding and the space before
        // the newline matter.
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
    return bytesOf(pdf);
}

// The trial program of a sanitizer build starts and draws a few times slower than the one users
// get, more so on a busy machine: a budget set here allows it that much more, as the window's
// pause checks do. A page that never finishes still exceeds every budget.
#include "support/sanitized.h"
#ifdef PW_TEST_SANITIZED
constexpr int kSanitizerSlowdown = 3;
#else
constexpr int kSanitizerSlowdown = 1;
#endif

/// Sets the PDF drawing budget for the scope: the given one, times the sanitizers' slowdown.
class ScopedDrawingBudget {
public:
    // The old budget is read before the new one is set and comes back in the destructor, so scopes
    // may be nested, as in the verdict test. Because of the slowdown factor, pdfDrawingBudget()
    // can differ from the number passed in; a check that needs the value in force asks for it.
    explicit ScopedDrawingBudget(std::chrono::milliseconds budget) : m_old(pdfDrawingBudget())
    {
        setPDFDrawingBudget(budget * kSanitizerSlowdown);
    }
    ~ScopedDrawingBudget() { setPDFDrawingBudget(m_old); }
    ScopedDrawingBudget(const ScopedDrawingBudget&) = delete;
    ScopedDrawingBudget& operator=(const ScopedDrawingBudget&) = delete;

private:
    std::chrono::milliseconds m_old;
};

class ImageConfinement : public ::testing::Test {
protected:
    void SetUp() override
    {
        PW_REQUIRE_TOOL("gs");
        folder = fs::path(temporaryPath("confinement"));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
};

TEST_F(ImageConfinement, GhostscriptReachesNoFileInTheSharedTemporaryFolder)
{
    // The shared temporary folder is what the program's own TMPDIR names.
    const fs::path shared = folder / "shared";
    fs::create_directories(shared);
    ScopedVariable tmpdir("TMPDIR", shared.string());
    // The file exists before the run, so a refusal to open, delete or list it cannot be put down
    // to its absence.
    const fs::path secret = shared / "secret.txt";
    std::ofstream(secret) << "a user's text";
    const fs::path planted = shared / "planted.txt";
    // Any file the program could read, write, delete or list there stops it with an error of
    // PostScript's own (an undefined name), and so fails the conversion.
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n"
                            "{ (" + secret.string() + ") (r) file } stopped not { readsharedfile } if\n"
                            "{ (" + planted.string() + ") (w) file } stopped not { wrotesharedfile } if\n"
                            "{ (" + secret.string() + ") deletefile } stopped not { deletedsharedfile } if\n"
                            "/listed false def\n"
                            "{ (" + shared.string() + "/secret*) { pop /listed true def } 1024 string filenameforall } "
                            "stopped pop listed { listedsharedfolder } if\n"
                            "0 0 10 10 rectfill showpage\n%%EOF\n";
    // For the first three attempts, stopped leaves true on failure, so the undefined name is
    // reached just when the access worked; for the listing, the listed flag leads to it. A
    // conversion that succeeds has therefore managed none of the four.
    EXPECT_TRUE(convertEPSToPDF(bytesOf(eps)));
    EXPECT_EQ(readText(secret), "a user's text");
    EXPECT_FALSE(fs::exists(planted));
    // The private folder went with the conversion.
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), {}), 1);
}

TEST_F(ImageConfinement, GhostscriptGetsNoMoreThanItsMemory)
{
    // A gigabyte in strings of a megabyte, four times its address space.
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n"
                            "/hoard 1000 array def 0 1 999 { hoard exch 1048576 string put } for\n"
                            "0 0 10 10 rectfill showpage\n%%EOF\n";
    // The program asks for 1000 strings of 1,048,576 bytes, and the array holds on to them so that
    // they cannot be reclaimed. The failure comes back as a false result, not as an exception.
    EXPECT_FALSE(convertEPSToPDF(bytesOf(eps)));
}

TEST_F(ImageConfinement, GhostscriptDiesWithTheProgramAndItsFolderGoesOnTheNextRun)
{
    const fs::path shared = folder / "shared";
    fs::create_directories(shared);
    ScopedVariable tmpdir("TMPDIR", shared.string());
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    // The child stands in for the program. It gives the conversion five minutes, far beyond the
    // waits below, so that the time limit is not what ends gs. Leaving by _exit() would skip the
    // clean-up that belongs to the parent's copy of the test.
    if (program == 0) {
        const std::string endless = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n{} loop\n";
        convertEPSToPDF(bytesOf(endless), std::chrono::minutes(5));
        ::_exit(0);
    }
    std::vector<std::pair<pid_t, pid_t>> running;
    for (int tries = 0; tries < 1000 && running.empty(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        running = processesMentioning(shared.string());
    }
    ASSERT_EQ(running.size(), 1u) << "gs did not start";
    const auto [gs, group] = running.front();
    EXPECT_EQ(group, gs) << "gs leads a process group of its own";
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    // SIGKILL cannot be handled, so the killed program did nothing to stop gs. It has about five
    // seconds, 500 waits of 10 ms, to disappear without help from the test.
    bool gone = false;
    for (int tries = 0; tries < 500 && !gone; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        gone = processesMentioning(shared.string()).empty();
    }
    EXPECT_TRUE(gone) << "gs outlived the program that started it";
    // Clears up after a failed check, since the endless program would otherwise run on after the
    // test.
    if (!gone)
        ::kill(gs, SIGKILL);
    // Private folders carry the process number of the program that made them, which tells the
    // killed program's folder from those of this process.
    const std::string leftover = "pw-eps-" + std::to_string(program) + "-";
    const auto leftovers = [&] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(shared))
            count += entry.path().filename().string().starts_with(leftover) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(leftovers(), 1) << "the killed program could not remove its folder itself";
    const std::string box = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n0 0 10 10 rectfill showpage\n";
    EXPECT_TRUE(convertEPSToPDF(bytesOf(box)));
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(ImageConfinement, PDFPageThatNeverFinishesDrawingBecomesAPlaceholderThatKeepsItsBytes)
{
    const ScopedDrawingBudget budget(std::chrono::milliseconds(1000));
    // Small fan-outs draw as any picture does; 8^30 squares never finish.
    PDFImage modest(fanOutPDF(3, 4));
    EXPECT_TRUE(modest.isValid());
    EXPECT_FALSE(modest.isPlaceholder());

    const std::vector<uint8_t> hostile = fanOutPDF(30, 8);
    ScopedLogCapture log;
    // The clock covers the trial drawing, the canvas and the PDF export together, so slow drawing
    // of the placeholder would count towards the twenty seconds as well.
    const auto start = std::chrono::steady_clock::now();
    PDFImage image(hostile);
    EXPECT_FALSE(image.isValid());
    EXPECT_TRUE(image.isPlaceholder());
    EXPECT_TRUE(log.contains("drawing the page took longer than " + std::to_string(pdfDrawingBudget().count())
                             + " ms; the image shows as a placeholder"));
    // Drawn on a page and exported: the placeholder's cross, at once.
    ImageCanvas canvas(100, 100);
    // The canvas takes 2.835 pixels to the millimetre, so 100 pixels are about 35.27 mm and the
    // middle, pixel 50, is at 17.64 mm.
    const double side = 100 / 2.835; // the whole canvas, in millimetres
    canvas.canvas().portray(image, 0, PWLocation(PWPosition(0, 0), PWOrientation(0)), PWExtents(side, side), false,
                            false, 1.0);
    EXPECT_GT(canvas.at(50 / 2.835, 50 / 2.835).alpha, 0) << "the cross passes through the middle";
    const std::string pdf = temporaryPath("placeholder.pdf");
    {
        CairoPDFFileRenderContext context(pdf);
        PWCairoCanvas output(context);
        ASSERT_TRUE(output.prepare());
        output.activate();
        output.portray(image, 0, PWLocation(PWPosition(20, 20), PWOrientation(0)), PWExtents(50, 50), false, false,
                       1.0);
        context.endPage();
        ASSERT_TRUE(context.finish());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // Saved, its bytes are the file's own, and read back it is a placeholder again.
    EXPECT_EQ(image.persistedBytes(), hostile);
    PDFImage read;
    read.setData(image.persistedBytes());
    EXPECT_TRUE(read.isPlaceholder());
    EXPECT_FALSE(read.isValid());
}

} // namespace

namespace {

TEST(PDFDrawingVerdicts, IdenticalBytesAreTriedOnceForEachBudget)
{
    // Verdicts outlast the test that caused them, so those of earlier tests are dropped to make
    // the counts below exact.
    forgetPDFDrawingVerdicts();
    const ScopedDrawingBudget budget(std::chrono::milliseconds(700));
    const std::vector<uint8_t> hostile = fanOutPDF(30, 8);
    const std::vector<uint8_t> modest = fanOutPDF(3, 4);
    // The counter is a running total; the checks use differences from here.
    const std::uint64_t before = pdfDrawingTrialsRun();
    // A document holding the same difficult picture five times, and a good one twice.
    for (int i = 0; i < 5; ++i) {
        PDFImage image(hostile);
        EXPECT_TRUE(image.isPlaceholder()) << i;
        EXPECT_FALSE(image.isValid()) << i;
    }
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(PDFImage(modest).isValid()) << i;
    // Seven images were made from two sets of bytes, hence two trials.
    EXPECT_EQ(pdfDrawingTrialsRun() - before, 2u);

    // Other bytes, or another budget, are tried anew.
    std::vector<uint8_t> other = modest;
    // A newline after the end marker leaves the page as it was but makes the bytes different,
    // which is enough for a new trial.
    other.push_back('\n');
    EXPECT_TRUE(PDFImage(other).isValid());
    EXPECT_EQ(pdfDrawingTrialsRun() - before, 3u);
    const ScopedDrawingBudget longer(std::chrono::milliseconds(900));
    EXPECT_TRUE(PDFImage(modest).isValid());
    // The same bytes as before, under 900 ms instead of 700: the budget is part of what a verdict
    // is kept for.
    EXPECT_EQ(pdfDrawingTrialsRun() - before, 4u);
}

TEST(PDFDrawingTrial, RunsInAProgramOfItsOwnStartedFreshAndConfined)
{
    forgetPDFDrawingVerdicts();
    const fs::path shared = fs::path(temporaryPath("pdf-trial"));
    fs::create_directories(shared);
    // The trial's private folder is made below TMPDIR, which lets the test find the process by
    // this path and see afterwards that nothing is left.
    ScopedVariable tmpdir("TMPDIR", shared.string());
    // Long enough for the search below, at most 200 waits of 10 ms, to meet the trial while it is
    // still drawing.
    const ScopedDrawingBudget budget(std::chrono::milliseconds(3000));
    const std::uint64_t before = pdfDrawingTrialsRun();
    // The trial runs from a worker thread, as the window's conversions do.
    std::optional<PDFImage> hostile;
    // The worker fills hostile; this thread does not read it until join() has returned.
    std::thread worker([&hostile] { hostile.emplace(fanOutPDF(30, 8)); });
    std::vector<std::pair<pid_t, pid_t>> running;
    for (int tries = 0; tries < 200 && running.empty(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        running = processesMentioning(shared.string());
    }
    ASSERT_EQ(running.size(), 1u) << "no trial drawing ran on a file of its own folder";
    const auto [trial, group] = running.front();
    EXPECT_EQ(group, trial) << "the trial leads a process group of its own";
    std::error_code error;
    // The exe link names the program being run. A process that had merely been forked would still
    // show the test's own.
    const fs::path program = fs::read_symlink("/proc/" + std::to_string(trial) + "/exe", error);
    EXPECT_EQ(program.filename(), "pw_pdf_trial") << "a copy of this process rather than a program of its own";
    // Holds the environment the program was started with, so the private TMPDIR must have been set
    // before it began.
    const std::string environment = readText("/proc/" + std::to_string(trial) + "/environ");
    EXPECT_NE(environment.find("TMPDIR=" + shared.string() + "/pw-pdf-"), std::string::npos)
        << "the trial's temporary folder is a private one";
    worker.join();
    ASSERT_TRUE(hostile.has_value());
    EXPECT_TRUE(hostile->isPlaceholder()) << "the difficult page still gets its verdict";
    EXPECT_FALSE(hostile->isValid());
    // An ordinary page draws; neither trial leaves a process or a file behind.
    EXPECT_TRUE(PDFImage(fanOutPDF(3, 4)).isValid());
    EXPECT_EQ(pdfDrawingTrialsRun() - before, 2u);
    EXPECT_TRUE(processesMentioning(shared.string()).empty());
    EXPECT_TRUE(fs::is_empty(shared));
    fs::remove_all(shared, error);
}

} // namespace

namespace {

using pw_test::CountingListener;
using pw_test::ScopedAsynchronousConversions;

const std::string kEndlessEPS = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n{} loop\n";
// 72 by 36 points are one inch by half an inch, 25.4 by 12.7 mm.
const std::string kBoxEPS = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n0 0 72 36 rectfill showpage\n%%EOF\n";

// The reference lasts as long as an image still holds the conversion; it does not keep it alive.
// An image made without asynchronous conversions is not a ConvertingImage and throws here.
ImageConversion& conversionOf(const std::unique_ptr<RenderImage_IF>& image)
{
    auto* converting = dynamic_cast<ConvertingImage*>(image.get());
    if (converting == nullptr)
        throw std::runtime_error("not a converting image");
    return *converting->conversion();
}

TEST(EPSBoundingBox, ThePictureSizeComesFromTheHeaderAsGhostscriptCropsIt)
{
    // A DOS EPS file: a binary preview, a misleading box in it, then the PostScript section.
    std::string dos = "\xC5\xD0\xD3\xC6";
    const std::string section = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 5 5 45 25\n";
    // Four bytes, lowest first, as DOS EPS headers store numbers: 64 becomes 40 00 00 00 in
    // hexadecimal.
    const auto word = [](std::size_t value) {
        return std::string{char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                           char((value >> 24) & 0xFF)};
    };
    // The header gives the PostScript section's start and length. Padding the preview to 64 bytes
    // puts the section at the stated start, and the misleading box before it must not be found.
    dos += word(64) + word(section.size());
    dos += "%%BoundingBox: 0 0 999 999\n";
    dos.resize(64, ' ');
    dos += section;
    struct Case {
        const char* what;
        std::string eps;
        std::optional<std::pair<double, double>> size;
    };
    // A size is the upper right corner less the lower left: 10 20 110 70 gives 100 by 50. A box
    // without width has no size, and neither has a header whose section would start at 4096 in a
    // file of 12 bytes.
    const std::vector<Case> cases = {
        {"the box", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 20 110 70\n", std::pair(100.0, 50.0)},
        {"the finer box first", "%%BoundingBox: 0 0 11 10\n%%HiResBoundingBox: 0 0 10.5 9.25\n", std::pair(10.5, 9.25)},
        {"a box left to the end", "%%BoundingBox: (atend)\nshowpage\n%%BoundingBox: 0 0 30 40\n", std::pair(30.0, 40.0)},
        {"carriage returns", "%%BoundingBox: 0 0 12 8\r%%EndComments\r", std::pair(12.0, 8.0)},
        {"a DOS file's own section", dos, std::pair(40.0, 20.0)},
        {"an empty box", "%%BoundingBox: 0 0 0 10\n", std::nullopt},
        {"another comment", "%%BoundingBoxes: 0 0 10 10\n", std::nullopt},
        {"no box", "%!PS\n0 0 10 10 rectfill\n", std::nullopt},
        {"a DOS header pointing past the end", std::string("\xC5\xD0\xD3\xC6", 4) + word(4096) + word(10), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(epsBoundingBoxSize(bytesOf(c.eps)), c.size) << c.what;
}

TEST(ImageConversionModes, OnlyAsynchronousConversionsLeaveTheWorkToAThread)
{
    const std::vector<uint8_t> pdf = fanOutPDF(1, 1);
    std::unique_ptr<RenderImage_IF> atOnce = makeVectorImage(ImageConversion::Kind::PDF, pdf);
    ASSERT_NE(atOnce, nullptr);
    EXPECT_EQ(dynamic_cast<ConvertingImage*>(atOnce.get()), nullptr);
    EXPECT_TRUE(atOnce->isValid());

    // From here to the end of the test, conversions go to a thread; the image above was made
    // before and is a plain one.
    const ScopedAsynchronousConversions asynchronous;
    EXPECT_EQ(makeVectorImage(ImageConversion::Kind::PDF, bytesOf("not a PDF at all")), nullptr)
        << "bytes without a page give no placeholder to wait for";
    EXPECT_EQ(makeVectorImage(ImageConversion::Kind::EPS, {}), nullptr);
    std::unique_ptr<RenderImage_IF> later = makeVectorImage(ImageConversion::Kind::PDF, pdf);
    ASSERT_NE(later, nullptr);
    conversionOf(later).wait();
    EXPECT_EQ(conversionOf(later).state(), ImageConversion::State::Finished);
    EXPECT_FALSE(later->isPlaceholder());
    EXPECT_NEAR(later->getExtents().width, 100 / 2.835, 0.01) << "the page's size from the start";

    // A document being read: the picture's size at once, the picture when its conversion ends;
    // bytes without a page are kept, invalid, as a PDFImage keeps them.
    std::unique_ptr<RenderImage_IF> read = createRenderImageForType(kPDFTypeIdentifier);
    ASSERT_NE(dynamic_cast<ConvertingImage*>(read.get()), nullptr);
    EXPECT_FALSE(read->isValid());
    read->setData(pdf);
    EXPECT_TRUE(read->isValid());
    EXPECT_NEAR(read->getExtents().height, 100 / 2.835, 0.01);
    conversionOf(read).wait();
    EXPECT_FALSE(read->isPlaceholder());
    EXPECT_EQ(persisted(*read), persisted(PDFImage(pdf)));
    std::unique_ptr<RenderImage_IF> damaged = createRenderImageForType(kPDFTypeIdentifier);
    damaged->setData(bytesOf("%PDF-1.4 cut short"));
    EXPECT_FALSE(damaged->isValid());
    EXPECT_TRUE(damaged->isPlaceholder());
    PDFImage kept;
    kept.setData(bytesOf("%PDF-1.4 cut short"));
    EXPECT_EQ(persisted(*damaged), persisted(kept));
}

class ImageConversionTest : public ::testing::Test {
protected:
    void SetUp() override { PW_REQUIRE_TOOL("gs"); }

    // Members are built in this order, so conversions are asynchronous by the time the listener is
    // there, and the listener goes first at the end.
    ScopedAsynchronousConversions asynchronous;
    CountingListener listener;
};

TEST_F(ImageConversionTest, APictureIsPlacedAtOnceWithItsSizeAndDrawnWhenItsConversionEnds)
{
    std::unique_ptr<RenderImage_IF> image = makeVectorImage(ImageConversion::Kind::EPS, bytesOf(kBoxEPS));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(listener.started, 1);
    EXPECT_TRUE(image->isValid());
    EXPECT_EQ(image->getImageType(), kPDFImage);
    EXPECT_NEAR(image->getExtents().width, 25.4, 1e-9);
    EXPECT_NEAR(image->getExtents().height, 12.7, 1e-9);
    std::unique_ptr<RenderImage_IF> copy = image->clone();
    // Saving waits for the picture: the file never holds the placeholder.
    const std::string saved = persisted(*copy);
    // No wait() was called: saving the copy made this thread wait, and the original sees the end
    // because the two share one conversion.
    EXPECT_EQ(conversionOf(image).state(), ImageConversion::State::Finished);
    EXPECT_FALSE(image->isPlaceholder());
    EXPECT_FALSE(copy->isPlaceholder()) << "copies share the conversion";
    const DisplayImage* vector = image->getDisplayImage(0);
    ASSERT_NE(vector, nullptr);
    EXPECT_TRUE(vector->isVector());
    EXPECT_EQ(saved, persisted(*conversionOf(image).result()));
    EXPECT_NE(saved.find("com.adobe.pdf"), std::string::npos);
}

TEST_F(ImageConversionTest, CancellingStopsGhostscriptAtOnceAndARestartRunsItAgain)
{
    const fs::path folder(temporaryPath("cancelled-conversion"));
    fs::create_directories(folder);
    ScopedVariable tmpdir("TMPDIR", folder.string());
    std::unique_ptr<RenderImage_IF> image = makeVectorImage(ImageConversion::Kind::EPS, bytesOf(kEndlessEPS));
    ASSERT_NE(image, nullptr);
    // Not to be used after image.reset() below, which lets the conversion go.
    ImageConversion& conversion = conversionOf(image);
    EXPECT_EQ(conversion.state(), ImageConversion::State::Running);
    const DisplayImage* placeholder = image->getDisplayImage(4);
    ASSERT_NE(placeholder, nullptr) << "the placeholder draws while gs runs";
    EXPECT_FALSE(placeholder->isVector());
    const auto gsRunning = [&folder](bool wanted) {
        for (int tries = 0; tries < 1000; ++tries) {
            // True once the search finds a process when one is wanted, or none when none is; after
            // about ten seconds without that, the answer is false.
            if (processesMentioning(folder.string()).empty() != wanted)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    ASSERT_TRUE(gsRunning(true)) << "gs did not start";

    conversion.cancel();
    EXPECT_EQ(conversion.state(), ImageConversion::State::Cancelled);
    EXPECT_EQ(listener.ended, 1);
    // The state has changed by the time cancel() returns, whereas the process may take a moment to
    // vanish, so that part is polled.
    EXPECT_TRUE(gsRunning(false)) << "gs outlived the cancel";
    EXPECT_TRUE(image->isPlaceholder());

    conversion.restart();
    EXPECT_EQ(conversion.state(), ImageConversion::State::Running);
    EXPECT_EQ(listener.started, 2);
    ASSERT_TRUE(gsRunning(true)) << "gs did not start again";
    // The last image going cancels what it waited for.
    image.reset();
    EXPECT_TRUE(gsRunning(false)) << "gs outlived the picture";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

TEST_F(ImageConversionTest, AFailedConversionSaysWhyAndKeepsTheBytes)
{
    const ScopedDrawingBudget budget(std::chrono::milliseconds(700));
    struct Case {
        const char* what;
        ImageConversion::Kind kind;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // The first input has a readable box and the second a readable page, so both get a placeholder
    // and fail later, during the conversion.
    const std::vector<Case> cases = {
        {"PostScript that stops with an error", ImageConversion::Kind::EPS,
         bytesOf("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nnosuchoperator\n"), "Ghostscript"},
        {"a page that never finishes drawing", ImageConversion::Kind::PDF, fanOutPDF(30, 8), "to draw"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RenderImage_IF> image = makeVectorImage(c.kind, c.bytes);
        ASSERT_NE(image, nullptr) << c.what;
        conversionOf(image).wait();
        EXPECT_EQ(conversionOf(image).state(), ImageConversion::State::Failed) << c.what;
        EXPECT_NE(conversionOf(image).failureReason().find(c.reason), std::string::npos) << c.what;
        EXPECT_TRUE(image->isPlaceholder()) << c.what;
        EXPECT_NE(image->getDisplayImage(4), nullptr) << c.what << ": the failed placeholder still draws";
        // Saved as any picture that cannot be decoded here: its own bytes, for a later reading.
        EXPECT_EQ(persisted(*image), persisted([&c](XMLArchiver& archiver) {
                      // The expected archive is written by hand from the input bytes. It carries
                      // the PDF type for the EPS input as well.
                      ArchiverElement element = archiver.beginElement("Image", {{"uti", kPDFTypeIdentifier}});
                      archiver.writeBytes(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
                  })) << c.what;
    }
}

} // namespace
