/*
 * Translates between command identifiers and their names. Two constant tables are built by
 * including the .def rows under a macro that turns each row into an identifier and its spelling.
 * The public functions pass their table to a shared linear search, one by number and one by name.
 */
#include "core_engine/commands/q7_command_ids.h"

namespace Q7_NS {

namespace {

template <class Id>
struct NamedId {
    Id id;
    std::string_view name;
};

constexpr NamedId<PresentationCommandId> kPresentationCommands[] = {
#define Q7_PRESENTATION_COMMAND(name, value) {PresentationCommandId::name, #name},
#include "core_engine/commands/q7_presentation_command_ids.def"
#undef Q7_PRESENTATION_COMMAND
};

// The macro ignores the value argument; the number comes from the enumerator, so table and enum
// cannot drift apart.
constexpr NamedId<DocumentCommandId> kDocumentCommands[] = {
#define Q7_DOCUMENT_COMMAND(name, value) {DocumentCommandId::name, #name},
#include "core_engine/commands/q7_document_command_ids.def"
#undef Q7_DOCUMENT_COMMAND
};

// If two rows share a value, the first one gives the name.
template <class Id, std::size_t N>
std::string_view nameOf(const NamedId<Id> (&rows)[N], long id)
{
    for (const NamedId<Id>& row : rows)
        if (static_cast<long>(row.id) == id)
            return row.name;
    return {};
}

// The match is exact, including case.
template <class Id, std::size_t N>
std::optional<Id> idNamed(const NamedId<Id> (&rows)[N], std::string_view name)
{
    for (const NamedId<Id>& row : rows)
        if (row.name == name)
            return row.id;
    return std::nullopt;
}

} // namespace

std::string_view presentationCommandName(long id) { return nameOf(kPresentationCommands, id); }
std::string_view documentCommandName(long id) { return nameOf(kDocumentCommands, id); }
std::optional<PresentationCommandId> presentationCommandNamed(std::string_view name)
{
    return idNamed(kPresentationCommands, name);
}
std::optional<DocumentCommandId> documentCommandNamed(std::string_view name) { return idNamed(kDocumentCommands, name); }

} // namespace Q7_NS
