// RTF as files and the clipboard bring it, through the tolerant reader, and the attributed
// text it makes written back as RTF and read once more.
#include "integration/text/q7_rtf_reader.h"
#include "integration/text/q7_rtf_writer.h"

#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

using namespace Q7_NS;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<QTextDocument> document =
        readRTF(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!document)
        return 0;
    // What the writer makes is always RTF to the reader.
    if (!readRTF(writeRTF(*document)))
        __builtin_trap();
    return 0;
}
