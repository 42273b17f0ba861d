#pragma once

// The benchmark book as a file, for the benchmarks that open documents as the program does.

#include "book/pw_book.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/file/q7_document_file.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace pw_bench {

/// Writes the benchmark book of the given pages and graphics to the file as the program saves
/// documents; std::runtime_error when it cannot be written.
inline void saveBenchmarkBook(const std::string& file, int pages, int graphics)
{
    const std::unique_ptr<Q7_NS::Document> book = pw_book::makeBenchmarkBook(pages, graphics);
    std::string error;
    if (!Q7_NS::saveDocument(*book, file, error))
        throw std::runtime_error(error);
}

} // namespace pw_bench
