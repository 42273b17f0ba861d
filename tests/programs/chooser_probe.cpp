// chooser_probe [--record=FILE] [--choose=PATH]... [--wait] [--crash] [--end-unanswered] -- QUESTION...
//
// Stands in for the file chooser program in the desktop tests, speaking its language: it writes
// {"shown":0} once started, then answers with the files given by --choose ({"files":[]} with
// none), or with --wait answers nothing and reads its input until it ends, or aborts (--crash),
// or ends without an answer (--end-unanswered). With --record, it adds the question's
// arguments to FILE, one a line, then each line it reads as "< line".

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

void say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    std::string record;
    std::vector<std::string> chosen;
    bool wait = false;
    bool crash = false;
    bool unanswered = false;
    int first = 1;
    for (; first < argc && std::string(argv[first]) != "--"; ++first) {
        const std::string option = argv[first];
        if (option.rfind("--record=", 0) == 0)
            record = option.substr(9);
        else if (option.rfind("--choose=", 0) == 0)
            chosen.push_back(option.substr(9));
        else if (option == "--wait")
            wait = true;
        else if (option == "--crash")
            crash = true;
        else if (option == "--end-unanswered")
            unanswered = true;
    }
    FILE* noted = record.empty() ? nullptr : std::fopen(record.c_str(), "a");
    for (int i = first + 1; i < argc && noted != nullptr; ++i)
        std::fprintf(noted, "%s\n", argv[i]);
    if (noted != nullptr)
        std::fflush(noted);
    say("{\"shown\":0}");
    if (crash)
        std::abort();
    if (unanswered)
        return 0;
    if (wait) {
        for (std::string line; std::getline(std::cin, line);) {
            if (noted != nullptr) {
                std::fprintf(noted, "< %s\n", line.c_str());
                std::fflush(noted);
            }
        }
        return 0;
    }
    std::string files;
    for (const std::string& file : chosen)
        files += (files.empty() ? "" : ",") + quoted(file);
    say("{\"files\":[" + files + "]}");
    return 0;
}
