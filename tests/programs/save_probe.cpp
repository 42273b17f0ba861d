// A program that starts a save of each file named and stops before committing it, as a save
// stands while its file is flushed to a slow disk, so that a test can kill it there and see
// what a later save or opening makes of what it left. A line "writing" says that every
// temporary file is written; once its standard input closes it commits them.
// usage: save_probe FILE...
#include "ui/documents/DocumentProxy.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace Q7_NS;
    if (argc < 2)
        return 2;
    std::vector<std::unique_ptr<SaveFileSink>> sinks;
    for (int i = 1; i < argc; ++i) {
        auto sink = std::make_unique<SaveFileSink>();
        const std::string text = std::string("the save of ") + argv[i] + "\n";
        if (!sink->open(argv[i]) || !sink->write(text.data(), text.size())) {
            std::cerr << "save_probe: " << argv[i] << ": " << sink->errorString() << std::endl;
            return 1;
        }
        sinks.push_back(std::move(sink));
    }
    std::cout << "writing" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
    for (const auto& sink : sinks) {
        if (!sink->commit())
            return 1;
    }
    return 0;
}
