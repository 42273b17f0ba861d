#pragma once

#include "application/q7_document_saving.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Q7_NS {

/// A document file written as a temporary file beside the target, renamed over it on commit;
/// the temporary of a save killed meanwhile is removed by a later save or start.
class SaveFileSink : public DocumentFileSink_IF {
public:
    SaveFileSink();
    ~SaveFileSink() override;
    bool open(const std::string& path) override;
    bool write(const char* data, std::size_t size) override;
    uint64_t size() const override;
    bool commit() override;
    void cancel() override;
    /// The first failure's reason in the system's words ("No space left on device"), kept
    /// past the cancel that follows it.
    std::string errorString() const override;

private:
    void noteFailure(const std::string& reason);

    struct File;
    std::unique_ptr<File> m_file;
    std::string m_error;
};

} // namespace Q7_NS
