/*
 * Builds an XMLElement tree from a string by running expat over it with three callbacks that share
 * one ParseState. A start tag places a new element in the tree and pushes it on the open stack,
 * text goes to the element on top, and an end tag pops it. The lookup methods then read the
 * finished tree by element name.
 */
#include "support/xml_elements.h"

#include <gtest/gtest.h>

#include <expat.h>

#include <memory>
#include <stdexcept>

namespace pw_test {

namespace {

struct ParseState {
    XMLElement root;
    std::vector<XMLElement*> open;
    bool started = false;
};

void XMLCALL startElement(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto* state = static_cast<ParseState*>(data);
    XMLElement element;
    element.name = name;
    // expat passes names and values in turn and ends the array with a null name, hence the step of
    // two.
    for (const XML_Char** a = attributes; *a != nullptr; a += 2)
        element.attributes.emplace_back(a[0], a[1]);
    XMLElement* placed = nullptr;
    if (state->open.empty()) {
        state->root = std::move(element);
        placed = &state->root;
    } else {
        state->open.back()->children.push_back(std::move(element));
        // The address is taken after push_back, because growth may have moved the vector's
        // elements.
        placed = &state->open.back()->children.back();
    }
    state->open.push_back(placed);
}

void XMLCALL endElement(void* data, const XML_Char*)
{
    static_cast<ParseState*>(data)->open.pop_back();
}

void XMLCALL characters(void* data, const XML_Char* text, int length)
{
    auto* state = static_cast<ParseState*>(data);
    if (state->open.empty())
        return;
    // expat may deliver one run of text in several calls, so characters are appended: "a", a line
    // feed and "b" end up as "ab".
    for (int i = 0; i < length; ++i)
        if (text[i] != '\n')
            state->open.back()->text.push_back(text[i]);
}

} // namespace

const XMLElement& XMLElement::child(const std::string& childName) const
{
    for (const XMLElement& c : children)
        if (c.name == childName)
            return c;
    ADD_FAILURE() << name << " has no child " << childName;
    // Static, because the reference returned must outlive the call.
    static const XMLElement none;
    return none;
}

bool XMLElement::hasChild(const std::string& childName) const
{
    for (const XMLElement& c : children)
        if (c.name == childName)
            return true;
    return false;
}

std::vector<std::string> XMLElement::childNames() const
{
    std::vector<std::string> names;
    for (const XMLElement& c : children)
        names.push_back(c.name);
    return names;
}

XMLElement parseXMLElement(const std::string& xml)
{
    // The open-element stack holds pointers into the children vectors. Only the innermost
    // open element gains children, and its earlier children are closed, so no pointer on the
    // stack is moved by a vector growing.
    ParseState state;
    // The deleter frees the parser also when the throw below leaves the function.
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"), XML_ParserFree);
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), startElement, endElement);
    XML_SetCharacterDataHandler(parser.get(), characters);
    if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), /*isFinal=*/1) == XML_STATUS_ERROR)
        throw std::runtime_error(std::string("XML does not parse: ") + XML_ErrorString(XML_GetErrorCode(parser.get())));
    return state.root;
}

} // namespace pw_test
