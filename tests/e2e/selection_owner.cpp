// Another program holding the X clipboard, for the checks of pasting from one: owns the
// clipboard with a file's text as UTF-8, sent in pieces, and can stop answering or go away
// partway through. Says "owning" once it holds the clipboard, then runs until stopped.
//
// usage: pw_e2e_selection_owner FILE PIECE_BYTES [stall|vanish PIECES]
#include "integration/conversions/x_selection_owner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s FILE PIECE_BYTES [stall|vanish PIECES]\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    pw_test::XSelectionOwner::Behaviour behaviour;
    behaviour.text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    behaviour.piece = std::strtoull(argv[2], nullptr, 10);
    if (argc == 5) {
        const std::size_t pieces = std::strtoull(argv[4], nullptr, 10);
        if (std::string(argv[3]) == "stall")
            behaviour.stallAfter = pieces;
        else
            behaviour.vanishAfter = pieces;
    }
    pw_test::XSelectionOwner owner(std::move(behaviour));
    if (!owner.owns()) {
        std::fprintf(stderr, "could not take the clipboard\n");
        return 1;
    }
    std::printf("owning\n");
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}
