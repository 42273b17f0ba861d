#pragma once

#include "core_engine/selection/q7_platform_clipboard_if.h"
#include "core_engine/styles/q7_font_platform_if.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace Q7_NS {

/// One place that typed data goes to and comes from: the desktop's clipboard, or the data of
/// one drag.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    /// What the pasteboard holds now; null when it holds nothing.
    virtual const QMimeData* contents() const = 0;
    /// Replaces everything the pasteboard holds.
    virtual void setContents(std::unique_ptr<QMimeData> data) = 0;
    /// Grows with every change of the content.
    virtual uint64_t changeCount() const = 0;
};

/// The desktop's clipboard. Without a running Qt GUI application it holds nothing and
/// whatever is put on it is dropped.
class SystemPasteboard : public Pasteboard {
public:
    SystemPasteboard();
    ~SystemPasteboard() override;
    SystemPasteboard(const SystemPasteboard&) = delete;
    SystemPasteboard& operator=(const SystemPasteboard&) = delete;
    const QMimeData* contents() const override;
    void setContents(std::unique_ptr<QMimeData> data) override;
    /// The changes seen since the desktop's clipboard was first watched (from the first
    /// question asked once a GUI application runs).
    uint64_t changeCount() const override;

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

/// Data held by the pasteboard itself: what a drag carries.
class DataPasteboard : public Pasteboard {
public:
    DataPasteboard();
    ~DataPasteboard() override;
    const QMimeData* contents() const override { return m_data.get(); }
    void setContents(std::unique_ptr<QMimeData> data) override;
    uint64_t changeCount() const override { return m_changes; }

private:
    std::unique_ptr<QMimeData> m_data;
    uint64_t m_changes = 0;
};

/// The MIME types the clipboard writes and reads.
namespace ClipboardTypes {
inline constexpr const char* kFileList = "text/uri-list";
inline constexpr const char* kPDF = "application/pdf";
inline constexpr const char* kPostScript = "application/postscript";
inline constexpr const char* kTIFF = "image/tiff";
inline constexpr const char* kPNG = "image/png";
inline constexpr const char* kRTF = "text/rtf";
inline constexpr const char* kPlainText = "text/plain";
} // namespace ClipboardTypes

/// The engine's clipboard over a Qt pasteboard. Text goes out as RTF and UTF-8 plain text; a
/// picture as PDF (vector images) or TIFF (bitmaps), each with a PNG beside it for programs
/// that read only that. Local file lists take precedence when reading: their image and text
/// files are read, and the user is told of each file that cannot be used, or, beyond a few
/// such files, of all of them in one alert.
class PlatformClipboard : public PlatformClipboard_IF {
public:
    /// Alerts may be null: the problems are then only logged.
    explicit PlatformClipboard(std::shared_ptr<AlertPresenter_IF> alerts = nullptr);
    ~PlatformClipboard() override;

    /// Binds the clipboard to a pasteboard, releasing the one held before.
    void setPasteboard(std::shared_ptr<Pasteboard> pasteboard);
    const std::shared_ptr<Pasteboard>& pasteboard() const { return m_Pasteboard; }

    void updateAvailableDataTypes() override;
    void clear() override;
    bool hasFiles() const override { return m_HasFiles; }
    uint64_t getTextCount() const override { return m_TextCount; }
    uint64_t getImageCount() const override { return m_ImageCount; }
    void setText(const ContentStream_IF& stream, ContentItemPosition first, ContentItemPosition end) override;
    void setImages(const std::vector<RenderImage_IF*>& images) override;
    /// PDF, and PNG at twice the point size, of the graphics as they print.
    void setGraphicsPicture(const std::vector<LE_IF*>& graphics) override;
    void getData(ClipboardTexts& streams, ClipboardImages& images) override;
    uint64_t changeCount() const override { return m_Pasteboard ? m_Pasteboard->changeCount() : 0; }

private:
    /// Logs the failed precondition; true when it holds.
    bool requireSetup(const char* function, int line) const;
    void alert(const std::string& title, const std::string& message) const;
    /// The alert a file that cannot be used would show.
    struct FileProblem {
        std::string title;
        std::string message;
    };
    /// Up to this many unusable files of one list get an alert each; more get one summary
    /// alert naming the first kFilesNamedInSummary of them.
    static constexpr std::size_t kFileAlertsShownOneByOne = 3;
    static constexpr std::size_t kFilesNamedInSummary = 10;
    /// Reads the file into the lists; what the user is to be told when it cannot be used.
    std::optional<FileProblem> readFile(const std::string& path, ClipboardTexts& streams,
                                        ClipboardImages& images) const;
    /// Tells the user, and is true, when text of that many bytes is more than may be inserted.
    bool refuseOversizedText(std::uint64_t bytes) const;
    void reportFileProblems(const std::vector<std::string>& paths, const std::vector<FileProblem>& problems,
                            std::size_t fileCount) const;

    bool m_IsSetup = false;
    bool m_HasFiles = false;
    std::shared_ptr<Pasteboard> m_Pasteboard;
    uint64_t m_TextCount = 0;
    uint64_t m_ImageCount = 0;
    std::shared_ptr<AlertPresenter_IF> m_Alerts;
};

/// The factory the engine's start-up installs: the general pasteboard is the desktop's
/// clipboard, a drag pasteboard holds its own data.
PlatformClipboardFactory platformClipboardFactory(std::shared_ptr<AlertPresenter_IF> alerts);

} // namespace Q7_NS
