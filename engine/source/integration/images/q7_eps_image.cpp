#include "integration/images/q7_eps_image.h"

#include "integration/images/q7_child_process.h"
#include "integration/images/q7_image_data.h"

#include "core_engine/foundation/q7_log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <locale>
#include <sstream>
#include <string>

namespace Q7_NS {

namespace {

/// Ghostscript's address space: ample for converting any sensible picture, and a bound on
/// what a hostile one can take from the machine.
constexpr std::uint64_t kGhostscriptAddressSpace = std::uint64_t(512) << 20;
/// The conversion folders' names: "pw-eps-<pid>-XXXXXX".
const std::string kFolderPrefix = "pw-eps-";

} // namespace

std::optional<std::vector<uint8_t>> convertEPSToPDF(const std::vector<uint8_t>& eps, std::chrono::milliseconds limit,
                                                   const std::atomic<bool>* cancelled)
{
    if (eps.empty())
        return std::nullopt;
    const PrivateTemporaryFolder folder(kFolderPrefix);
    if (!folder.isValid())
        return std::nullopt;
    const std::string input = folder.file("in.eps");
    const std::string output = folder.file("out.pdf");
    if (!folder.write("in.eps", eps))
        return std::nullopt;
    // -dSAFER confines the PostScript program to the paths gs permits, which include the
    // temporary folder: gs gets a private one as its TMPDIR, so that it can reach no file
    // of ours or of anyone else's. -dEPSCrop sizes the page by the picture's bounding box.
    const ChildOutcome outcome =
        runConfinedProgram("gs",
                           {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=pdfwrite",
                            "-sOutputFile=" + output, input},
                           environmentWithTemporaryFolder(folder.path()),
                           ChildLimits{limit, kGhostscriptAddressSpace, cancelled});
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
    case ChildOutcome::Cancelled:
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> pdf = readFileBytes(output);
    if (!pdf || pdf->empty())
        return std::nullopt;
    return pdf;
}

std::optional<std::pair<double, double>> epsBoundingBoxSize(const std::vector<uint8_t>& eps)
{
    // A DOS EPS file starts with a header that says where its PostScript section lies.
    std::size_t start = 0;
    std::size_t length = eps.size();
    if (eps.size() >= 12 && eps[0] == 0xC5 && eps[1] == 0xD0 && eps[2] == 0xD3 && eps[3] == 0xC6) {
        const auto word = [&eps](std::size_t at) {
            return std::size_t(eps[at]) | std::size_t(eps[at + 1]) << 8 | std::size_t(eps[at + 2]) << 16 |
                   std::size_t(eps[at + 3]) << 24;
        };
        start = word(4);
        length = word(8);
        if (start >= eps.size())
            return std::nullopt;
        length = std::min(length, eps.size() - start);
    }
    // The comments sit in the header; a bounded look keeps a huge file cheap to measure.
    constexpr std::size_t kHeaderBytes = 256 * 1024;
    const std::string header(reinterpret_cast<const char*>(eps.data() + start), std::min(length, kHeaderBytes));
    const auto boxOf = [&header](const std::string& key) -> std::optional<std::pair<double, double>> {
        std::size_t at = 0;
        while ((at = header.find(key, at)) != std::string::npos) {
            at += key.size();
            if (at >= header.size() || header[at] != ':')
                continue;
            std::istringstream fields(header.substr(at + 1, header.find_first_of("\r\n", at) - at - 1));
            fields.imbue(std::locale::classic());
            double llx = 0, lly = 0, urx = 0, ury = 0;
            if (!(fields >> llx >> lly >> urx >> ury))
                continue; // "(atend)", or damaged: a later one may serve
            const double width = urx - llx;
            const double height = ury - lly;
            if (std::isfinite(width) && std::isfinite(height) && width >= 1 && height >= 1 && width <= 1e6 &&
                height <= 1e6)
                return std::pair(width, height);
        }
        return std::nullopt;
    };
    if (std::optional<std::pair<double, double>> box = boxOf("%%HiResBoundingBox"))
        return box;
    return boxOf("%%BoundingBox");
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
