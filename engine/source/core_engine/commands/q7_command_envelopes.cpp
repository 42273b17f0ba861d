/*
 * Wraps a command in an envelope that owns it, forwards each call to it and copies it by cloning.
 * The document-command envelopes take ownership, copying and the common operations from
 * DocCMDEnvelope and add the accessors of their own interface, while PresCMD does the same work by
 * itself. A forwarded call goes through inner(), which throws when the envelope is empty.
 */
#include "core_engine/commands/q7_command_envelopes.h"

namespace Q7_NS {

DocCMD::DocCMD(std::unique_ptr<DocCMD_IF> command) : DocCMDEnvelope("DocCMD", std::move(command)) {}

DocCMD::~DocCMD() = default;

std::unique_ptr<DocCMD_IF> DocCMD::clone() const
{
    return std::make_unique<DocCMD>(*this);
}

DocCMDText::DocCMDText(std::unique_ptr<DocCMDText_IF> command) : DocCMDEnvelope("DocCMDText", std::move(command)) {}

DocCMDText::~DocCMDText() = default;

std::unique_ptr<DocCMD_IF> DocCMDText::clone() const
{
    return std::make_unique<DocCMDText>(*this);
}

// The reference points into the inner command, so it dangles once the envelope is destroyed or
// assigned another command.
TextRangeRef& DocCMDText::getTextRange()
{
    return inner("getTextRange()").getTextRange();
}

const TextRangeRef& DocCMDText::getTextRange() const
{
    return inner("getTextRange()").getTextRange();
}

DocCMDGraphic::DocCMDGraphic(std::unique_ptr<DocCMDGraphic_IF> command)
    : DocCMDEnvelope("DocCMDGraphic", std::move(command))
{
}

DocCMDGraphic::~DocCMDGraphic() = default;

std::unique_ptr<DocCMD_IF> DocCMDGraphic::clone() const
{
    return std::make_unique<DocCMDGraphic>(*this);
}

GraphicsRef& DocCMDGraphic::getGraphicsRef()
{
    return inner("getGraphicsRef()").getGraphicsRef();
}

const GraphicsRef& DocCMDGraphic::getGraphicsRef() const
{
    return inner("getGraphicsRef()").getGraphicsRef();
}

RunaroundTracker* DocCMDGraphic::getSpreadLayout()
{
    return inner("getSpreadLayout()").getSpreadLayout();
}

PresCMD::PresCMD(std::unique_ptr<PresCMD_IF> command) : m_Command(std::move(command)) {}

PresCMD::PresCMD(const PresCMD& other) : PresCMD_IF(), m_Command(other.m_Command ? other.m_Command->clone() : nullptr)
{
}

// The clone is made before the old command is released, so if cloning throws, the envelope keeps
// the command it had.
PresCMD& PresCMD::operator=(const PresCMD& other)
{
    if (this != &other)
        m_Command = other.m_Command ? other.m_Command->clone() : nullptr;
    return *this;
}

PresCMD::~PresCMD() = default;

std::unique_ptr<PresCMD_IF> PresCMD::clone() const
{
    return std::make_unique<PresCMD>(*this);
}

// Works without an inner command, unlike the run methods, so an empty envelope can still be named.
std::string PresCMD::getName() const
{
    return m_Command ? m_Command->getName() : std::string("PresCMD");
}

void PresCMD::execute(DocPresentationContext_IF& context)
{
    inner("execute()").execute(context);
}

void PresCMD::afterExecute(DocPresentationContext_IF& context)
{
    inner("afterExecute()").afterExecute(context);
}

PresCMD_IF& PresCMD::inner(const char* method) const
{
    if (!m_Command)
        throw Q7ProgramError("PresCMD", method, "no inner command");
    return *m_Command;
}

} // namespace Q7_NS
