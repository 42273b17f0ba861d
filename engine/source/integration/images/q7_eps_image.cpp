#include "integration/images/q7_eps_image.h"

#include "integration/images/q7_image_data.h"

#include "core_engine/foundation/q7_log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Q7_NS {

namespace {

/// A private temporary folder, removed with everything in it when the scope ends.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error)
            base = "/tmp";
        std::string pattern = (base / "pw-eps-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TemporaryFolder()
    {
        if (m_path.empty())
            return;
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool isValid() const { return !m_path.empty(); }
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

/// Runs the program, its standard streams on /dev/null, and waits at most `limit`; a run
/// still going then is killed. True when it exited with status 0.
bool runWithTimeLimit(std::vector<std::string> arguments, std::chrono::milliseconds limit)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;

    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            q7Log("EPSImage::convertEPSToPDF() gs took longer than %lld ms and was stopped, line %d",
                  static_cast<long long>(limit.count()), __LINE__);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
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
    // -dSAFER keeps the PostScript program away from files and devices; -dEPSCrop sizes
    // the page by the picture's bounding box.
    const bool converted = runWithTimeLimit({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop",
                                             "-sDEVICE=pdfwrite", "-sOutputFile=" + output, input},
                                            limit);
    if (!converted)
        return std::nullopt;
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
