/*
 * Gives both styler handles value semantics: each owns one polymorphic styler and copies it
 * through that styler's own clone, so no two handles share one. The check at construction is what
 * lets apply, getName and the copies dereference the pointer untested.
 */
#include "core_engine/commands/q7_stylers.h"

#include "core_engine/foundation/q7_exception.h"

#include <string>
#include <utility>

namespace Q7_NS {

namespace {

/// The styler itself; a handle is never left without one.
template <class Styler>
std::unique_ptr<Styler> required(std::unique_ptr<Styler> styler, const char* className)
{
    if (!styler)
        throw Q7ProgramError(className, std::string(className) + "()", "no styler");
    return styler;
}

} // namespace

CSItemStyler::CSItemStyler(std::unique_ptr<CSItemStyler_IF> styler)
    : m_Styler(required(std::move(styler), "CSItemStyler"))
{
}

// The declared copy operations suppress implicit moves, so std::move on a handle still clones and
// leaves the source with its styler.
CSItemStyler::CSItemStyler(const CSItemStyler& other) : CSItemStyler_IF(), m_Styler(other.m_Styler->clone()) {}

CSItemStyler& CSItemStyler::operator=(const CSItemStyler& other)
{
    // The clone is complete before the old styler is released, so a throwing clone leaves this
    // handle unchanged.
    if (this != &other)
        m_Styler = other.m_Styler->clone();
    return *this;
}

CSItemStyler::~CSItemStyler() = default;

std::unique_ptr<CSItemStyler_IF> CSItemStyler::clone() const
{
    return std::make_unique<CSItemStyler>(*this);
}

CSParaStyler::CSParaStyler(std::unique_ptr<CSParaStyler_IF> styler)
    : m_Styler(required(std::move(styler), "CSParaStyler"))
{
}

CSParaStyler::CSParaStyler(const CSParaStyler& other) : CSParaStyler_IF(), m_Styler(other.m_Styler->clone()) {}

CSParaStyler& CSParaStyler::operator=(const CSParaStyler& other)
{
    if (this != &other)
        m_Styler = other.m_Styler->clone();
    return *this;
}

CSParaStyler::~CSParaStyler() = default;

std::unique_ptr<CSParaStyler_IF> CSParaStyler::clone() const
{
    return std::make_unique<CSParaStyler>(*this);
}

} // namespace Q7_NS
