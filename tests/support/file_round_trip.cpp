/*
 * Writes documents or loose graphics to a string in the file format and reads graphics back, so
 * tests can compare both ends of a round trip.
 */
#include "support/file_round_trip.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_graphic.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/file/q7_document_writer.h"
#include "core_engine/file/q7_xml_reader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace pw_test {

using namespace Q7_NS;

namespace {

/// Writes the graphics it holds as the body of a file.
class Graphics : public Persist_IF {
public:
    // Borrowed pointers: the graphics must outlive the write.
    std::vector<const PWGraphic*> graphics;
    void persist(Archiver_IF& archiver) const override
    {
        for (const PWGraphic* graphic : graphics)
            graphic->persist(archiver);
    }
};

} // namespace

std::string writtenDocument(const Document& document)
{
    std::ostringstream out;
    writeDocument(out, document);
    return out.str();
}

std::string writtenGraphics(const std::vector<const PWGraphic*>& graphics)
{
    StylesInUse inUse;
    Graphics body;
    // Styles and body are gathered in one pass, because writeDocumentFile needs both complete.
    for (const PWGraphic* graphic : graphics) {
        inUse.addGraphicStyle(graphic->getGraphicStyle());
        body.graphics.push_back(graphic);
    }
    std::ostringstream out;
    writeDocumentFile(out, inUse, body);
    return out.str();
}

std::vector<std::unique_ptr<PWGraphic>> readGraphics(const std::string& file, XMLLoadContext& context)
{
    // Set before parsing, since the loop below takes its graphics from the context's
    // detachedObjects.
    context.keepDetachedObjects = true;
    // EXPECT_TRUE records a failure but does not stop, so whatever was read before the error is
    // still returned.
    EXPECT_TRUE(parseXMLData(file, context)) << context.message << "\n" << file;
    std::vector<std::unique_ptr<PWGraphic>> graphics;
    // Objects of other types are skipped. release hands each graphic over to the returned list, so
    // the context no longer owns it.
    for (auto& [name, object] : context.detachedObjects)
        if (auto* held = dynamic_cast<HeldObject<PWGraphic>*>(object.get()))
            graphics.push_back(held->release());
    return graphics;
}

} // namespace pw_test
