#pragma once

#include "core_engine/commands/q7_doc_cmd_interfaces.h"
#include "core_engine/commands/q7_pres_cmd_if.h"
#include "core_engine/foundation/q7_exception.h"

#include <memory>
#include <string>
#include <utility>

namespace Q7_NS {

/// A new clone of the command as its own interface; null for null. Q7ProgramError when the
/// command's clone is of another interface (a clone that is not of the command's class).
template <class Interface, class Command>
std::unique_ptr<Interface> cloneCommandAs(const Command* command, const char* className)
{
    if (command == nullptr)
        return nullptr;
    auto copy = command->clone();
    if (auto* typed = dynamic_cast<Interface*>(copy.get())) {
        copy.release();
        return std::unique_ptr<Interface>(typed);
    }
    throw Q7ProgramError(className, "clone()", "the inner command cloned into another kind of command");
}

/// The owning handle that the document-command envelopes share: one inner command, owned,
/// copied by cloning, and the seven operations of a document command forwarded to it. An
/// envelope without an inner command (a clone of one without) answers isValid false, so the
/// Document deletes it unrun; asked to run, it throws Q7ProgramError rather than touch nothing.
template <class Interface, class Inner = Interface>
class DocCMDEnvelope : public Interface {
public:
    ~DocCMDEnvelope() override = default;

    std::string getName() const override { return m_Command ? m_Command->getName() : std::string(m_ClassName); }
    int getKind() const override { return inner("getKind()").getKind(); }
    bool isUndoable() const override { return inner("isUndoable()").isUndoable(); }
    bool isValid() const override { return m_Command && m_Command->isValid(); }
    void execute(Document& document) override { inner("execute()").execute(document); }
    void undo(Document& document) override { inner("undo()").undo(document); }
    void afterExecute(Document& document) override { inner("afterExecute()").afterExecute(document); }

    /// The wrapped command, still owned by the envelope; null when there is none.
    Inner* getCommand() const { return m_Command.get(); }

protected:
    DocCMDEnvelope(const char* className, std::unique_ptr<Inner> command)
        : m_Command(std::move(command)), m_ClassName(className)
    {
    }
    DocCMDEnvelope(const DocCMDEnvelope& other)
        : Interface(), m_Command(cloneCommandAs<Inner>(other.m_Command.get(), other.m_ClassName)),
          m_ClassName(other.m_ClassName)
    {
    }
    DocCMDEnvelope& operator=(const DocCMDEnvelope& other)
    {
        if (this != &other)
            m_Command = cloneCommandAs<Inner>(other.m_Command.get(), other.m_ClassName);
        return *this;
    }
    DocCMDEnvelope(DocCMDEnvelope&&) noexcept = default;
    DocCMDEnvelope& operator=(DocCMDEnvelope&&) noexcept = default;

    Inner& inner(const char* method) const
    {
        if (!m_Command)
            throw Q7ProgramError(m_ClassName, method, "no inner command");
        return *m_Command;
    }

    std::unique_ptr<Inner> m_Command;

private:
    const char* m_ClassName;
};

/// The value handle of a document command: the mapped value of the document-command prototype
/// table and a base of the selection commands.
class DocCMD : public DocCMDEnvelope<DocCMD_IF> {
public:
    explicit DocCMD(std::unique_ptr<DocCMD_IF> command = nullptr);
    DocCMD(const DocCMD&) = default;
    DocCMD& operator=(const DocCMD&) = default;
    DocCMD(DocCMD&&) noexcept = default;
    DocCMD& operator=(DocCMD&&) noexcept = default;
    ~DocCMD() override;

    std::unique_ptr<DocCMD_IF> clone() const override;
};

/// The value handle of a text command, forwarding its text range too.
class DocCMDText : public DocCMDEnvelope<DocCMDText_IF> {
public:
    explicit DocCMDText(std::unique_ptr<DocCMDText_IF> command = nullptr);
    DocCMDText(const DocCMDText&) = default;
    DocCMDText& operator=(const DocCMDText&) = default;
    DocCMDText(DocCMDText&&) noexcept = default;
    DocCMDText& operator=(DocCMDText&&) noexcept = default;
    ~DocCMDText() override;

    std::unique_ptr<DocCMD_IF> clone() const override;
    TextRangeRef& getTextRange() override;
    const TextRangeRef& getTextRange() const override;
};

/// The value handle of a graphic command, forwarding its graphics record and spread layout too.
class DocCMDGraphic : public DocCMDEnvelope<DocCMDGraphic_IF> {
public:
    explicit DocCMDGraphic(std::unique_ptr<DocCMDGraphic_IF> command = nullptr);
    DocCMDGraphic(const DocCMDGraphic&) = default;
    DocCMDGraphic& operator=(const DocCMDGraphic&) = default;
    DocCMDGraphic(DocCMDGraphic&&) noexcept = default;
    DocCMDGraphic& operator=(DocCMDGraphic&&) noexcept = default;
    ~DocCMDGraphic() override;

    std::unique_ptr<DocCMD_IF> clone() const override;
    GraphicsRef& getGraphicsRef() override;
    const GraphicsRef& getGraphicsRef() const override;
    RunaroundTracker* getSpreadLayout() override;
};

/// The value handle of a presentation command: the mapped value of the presentation-command
/// prototype table. Copying clones the inner command. Without one it throws Q7ProgramError when
/// run.
class PresCMD : public PresCMD_IF {
public:
    explicit PresCMD(std::unique_ptr<PresCMD_IF> command = nullptr);
    PresCMD(const PresCMD& other);
    PresCMD& operator=(const PresCMD& other);
    PresCMD(PresCMD&&) noexcept = default;
    PresCMD& operator=(PresCMD&&) noexcept = default;
    ~PresCMD() override;

    std::unique_ptr<PresCMD_IF> clone() const override;
    std::string getName() const override;
    void execute(DocPresentationContext_IF& context) override;
    void afterExecute(DocPresentationContext_IF& context) override;

    PresCMD_IF* getCommand() const { return m_Command.get(); }

private:
    PresCMD_IF& inner(const char* method) const;

    std::unique_ptr<PresCMD_IF> m_Command;
};

} // namespace Q7_NS
