#pragma once

#include <optional>
#include <string_view>

namespace Q7_NS {

/// The identifiers of the presentation commands (zoom, pages, tools, selections), by name.
enum class PresentationCommandId : long {
#define Q7_PRESENTATION_COMMAND(name, value) name = value,
#include "core_engine/commands/q7_presentation_command_ids.def"
#undef Q7_PRESENTATION_COMMAND
};

/// The identifiers of the document commands the menus send (text sizes, justification).
enum class DocumentCommandId : long {
#define Q7_DOCUMENT_COMMAND(name, value) name = value,
#include "core_engine/commands/q7_document_command_ids.def"
#undef Q7_DOCUMENT_COMMAND
};

constexpr long toLong(PresentationCommandId id) { return static_cast<long>(id); }
constexpr long toLong(DocumentCommandId id) { return static_cast<long>(id); }

/// The name of an identifier ("ZoomIn"); empty for a value no row names.
std::string_view presentationCommandName(long id);
std::string_view documentCommandName(long id);
/// The identifier of a name, as the rows spell it.
std::optional<PresentationCommandId> presentationCommandNamed(std::string_view name);
std::optional<DocumentCommandId> documentCommandNamed(std::string_view name);

} // namespace Q7_NS
