// The engine driver: runs engine operations from the command line for tests and benchmarks.

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/foundation/q7_xml_archiver.h"
#include "pw_canvas_demo.h"
#include "pw_text_commands.h"

#include <cstring>
#include <iostream>

using namespace Q7_NS;

namespace {

int usage()
{
    std::cerr << "usage: pw_driver <command>\n"
                 "  values   write sample value types through the XML archiver\n"
                 "  canvas-demo OUT.pdf OUT.png   draw the canvas demonstration page\n"
                 "  text-to-rtf IN OUT.rtf [--flow N]   write a flow (Flow XML, or a text or RTF file) as RTF\n"
                 "  import-text IN.txt|IN.rtf OUT   import a text file into a flow, written as Flow XML\n";
    return 2;
}

int writeValues()
{
    XMLArchiver archiver(std::cout);
    ArchiverElement root = archiver.beginElement("Values");
    root.writeChild(PWPosition(12.5, -0.25));
    root.writeChild(PWExtents(210, 297));
    root.writeChild(PWLocation(PWPosition(10, 20), PWOrientation(0.5)));
    root.writeChild(PWBounds(PWPosition(0, 0), PWPosition(10, 5)));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    try {
        if (std::strcmp(argv[1], "values") == 0)
            return writeValues();
        if (std::strcmp(argv[1], "canvas-demo") == 0 && argc == 4)
            return pw_tools::canvasDemo(argv[2], argv[3]);
        if (std::strcmp(argv[1], "text-to-rtf") == 0) {
            const int result = pw_tools::textToRTF(argc, argv);
            return result == 2 ? usage() : result;
        }
        if (std::strcmp(argv[1], "import-text") == 0) {
            const int result = pw_tools::importText(argc, argv);
            return result == 2 ? usage() : result;
        }
    } catch (const Q7Exception& e) {
        std::cerr << e.what();
        return 1;
    }
    return usage();
}
