#include "integration/images/q7_eps_image.h"

#include "integration/images/q7_child_process.h"
#include "integration/images/q7_image_data.h"

#include "core_engine/foundation/q7_log.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace Q7_NS {

namespace {

namespace fs = std::filesystem;

/// Ghostscript's address space: ample for converting any sensible picture, and a bound on
/// what a hostile one can take from the machine.
constexpr std::uint64_t kGhostscriptAddressSpace = std::uint64_t(512) << 20;
const std::string kFolderPrefix = "pw-eps-";

fs::path temporaryBase()
{
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    return error ? fs::path("/tmp") : base;
}

/// The process id in a conversion folder's name ("pw-eps-<pid>-XXXXXX"); 0 for another name.
pid_t ownerOfFolder(const std::string& name)
{
    if (!name.starts_with(kFolderPrefix))
        return 0;
    const std::size_t dash = name.find('-', kFolderPrefix.size());
    if (dash == std::string::npos || dash == kFolderPrefix.size())
        return 0;
    pid_t pid = 0;
    for (std::size_t i = kFolderPrefix.size(); i < dash; ++i) {
        if (name[i] < '0' || name[i] > '9' || pid > 100000000)
            return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

/// Removes the conversion folders of processes that died before they could (killed while gs
/// ran); folders of live processes and of other users stay.
void removeFoldersOfEndedRuns(const fs::path& base)
{
    std::error_code error;
    for (fs::directory_iterator entry(base, error), end; !error && entry != end; entry.increment(error)) {
        const pid_t owner = ownerOfFolder(entry->path().filename().string());
        if (owner <= 0 || owner == getpid())
            continue;
        struct stat status {};
        if (lstat(entry->path().c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid())
            continue;
        if (kill(owner, 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove_all(entry->path(), ignored);
        }
    }
}

/// A private temporary folder, removed with everything in it when the scope ends. Its name
/// carries the process id, so that a later run can tell the folder of a killed process.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        const fs::path base = temporaryBase();
        removeFoldersOfEndedRuns(base);
        std::string pattern = (base / (kFolderPrefix + std::to_string(getpid()) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TemporaryFolder()
    {
        if (m_path.empty())
            return;
        std::error_code error;
        fs::remove_all(m_path, error);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool isValid() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    std::string file(const char* name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

} // namespace

std::optional<std::vector<uint8_t>> convertEPSToPDF(const std::vector<uint8_t>& eps, std::chrono::milliseconds limit)
{
    if (eps.empty())
        return std::nullopt;
    TemporaryFolder folder;
    if (!folder.isValid())
        return std::nullopt;
    const std::string input = folder.file("in.eps");
    const std::string output = folder.file("out.pdf");
    if (!writeFile(input, eps))
        return std::nullopt;
    // -dSAFER confines the PostScript program to the paths gs permits, which include the
    // temporary folder: gs gets a private one as its TMPDIR, so that it can reach no file
    // of ours or of anyone else's. -dEPSCrop sizes the page by the picture's bounding box.
    const ChildOutcome outcome =
        runConfinedProgram("gs",
                           {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=pdfwrite",
                            "-sOutputFile=" + output, input},
                           environmentWithTemporaryFolder(folder.path()), ChildLimits{limit, kGhostscriptAddressSpace});
    switch (outcome) {
    case ChildOutcome::Succeeded:
        break;
    case ChildOutcome::TimedOut:
        q7Log("EPSImage::convertEPSToPDF() gs took longer than %lld ms and was stopped, line %d",
              static_cast<long long>(limit.count()), __LINE__);
        return std::nullopt;
    case ChildOutcome::NotStarted:
        q7Log("EPSImage::convertEPSToPDF() gs could not be started, line %d", __LINE__);
        return std::nullopt;
    case ChildOutcome::Failed:
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> pdf = readFileBytes(output);
    if (!pdf || pdf->empty())
        return std::nullopt;
    return pdf;
}

EPSImage::EPSImage(const std::string& path) : EPSImage(readFileBytes(path).value_or(std::vector<uint8_t>())) {}

EPSImage::EPSImage(const std::vector<uint8_t>& bytes)
{
    if (std::optional<std::vector<uint8_t>> pdf = convertEPSToPDF(bytes))
        m_pdf.setDocumentFromProvider(std::move(*pdf));
}

EPSImage::~EPSImage() = default;

std::unique_ptr<RenderImage_IF> EPSImage::clone() const
{
    return std::make_unique<EPSImage>(*this);
}

} // namespace Q7_NS
