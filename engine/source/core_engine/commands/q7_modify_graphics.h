#pragma once

#include "core_engine/commands/q7_doc_cmd_bases.h"
#include "core_engine/commands/q7_presentation_context_if.h"
#include "core_engine/commands/q7_selection_command_base.h"
#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/document/q7_de_if.h"

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Q7_NS {

class Flow;

/// Calls visit with the element when it is a graphic, else with every graphic below the group
/// (nested groups included), in member order.
template <class Visit>
void forEachLeafGraphic(DE_IF& element, Visit&& visit)
{
    if (Group_IF* group = asGroup(element)) {
        for (DE_IF* member : group->getMembers())
            forEachLeafGraphic(*member, visit);
        return;
    }
    visit(element);
}

/// The flows that the element's text frames and text paths belong to (a group's members'
/// too), each once, in the order met.
std::vector<Flow*> collectFlowsOfDE(DE_IF& element);

/// Each flow forgets its laid-out lines and is laid out again, once.
void relayoutFlows(const std::vector<Flow*>& flows);

/// After the element's outline settings changed: its geometry is rebuilt (outline, containers,
/// runaround outline), its observers hear of the new shape and the flows are laid out again.
void rebuildOutline(DE_IF& element, const std::vector<Flow*>& flows);

/// The flows wrapped around the command's graphics are laid out again through the runaround
/// bookkeeping of the spread the command's record resolved to.
void reflowWrappedText(DocCMDGraphic_IF& command);

/// What a command keeps besides its mementos when its operation keeps none of its own.
struct NoMementoStore {};

/// An operation's store (Op::Store) where it has one: the old values of all graphics, held once
/// per command and shared by its mementos, which then only say how many values are theirs.
template <class Op>
struct MementoStoreOf {
    using type = NoMementoStore;
};
template <class Op>
    requires requires { typename Op::Store; }
struct MementoStoreOf<Op> {
    using type = typename Op::Store;
};

/// The command that changes one attribute of every graphic its record names and keeps, per
/// graphic, what undo needs. Op is a GraphicOp_ operation: its value type and name, apply and
/// restore (or, without mementos, one self-inverse apply) and whether the pass ends with the
/// runaround update. The i-th memento belongs to the i-th resolved graphic; an operation with a
/// store reads and writes its graphics' old values there, in the same order.
template <class Op, bool USE_MEMENTO = Op::kUseMemento>
class DocCMD_ModifyGraphics : public DocCMD_GraphicBase {
public:
    using Value = typename Op::Value;
    using Memento = typename Op::Memento;
    using Store = typename MementoStoreOf<Op>::type;
    static constexpr bool kHasStore = !std::is_same_v<Store, NoMementoStore>;

    /// Invalid when the operation refuses the value (one that no graphic can take).
    DocCMD_ModifyGraphics(const GraphicsRef& graphics, const Value& value)
        : DocCMD_GraphicBase(graphics, /*valid=*/true), m_Value(value)
    {
        m_Valid = Op::accept(m_Value);
    }
    DocCMD_ModifyGraphics(const DocCMD_ModifyGraphics&) = default;
    DocCMD_ModifyGraphics& operator=(const DocCMD_ModifyGraphics&) = delete;
    ~DocCMD_ModifyGraphics() override = default;

    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<DocCMD_ModifyGraphics>(*this); }
    std::string getName() const override
    {
        return std::string("DocCMD_ModifyGraphics<") + Op::kName + (USE_MEMENTO ? ", USE_MEMENTO>" : ">");
    }

    void execute(Document& document) override
    {
        m_GraphicsRef.resolve(document);
        if constexpr (USE_MEMENTO) {
            m_Mementos.clear();
            m_Mementos.shrink_to_fit();
            m_Mementos.reserve(m_GraphicsRef.m_Graphics.size());
            if constexpr (kHasStore) {
                m_Store.clear();
                for (DE_IF* graphic : m_GraphicsRef.m_Graphics)
                    m_Mementos.push_back(Op::apply(m_Value, *graphic, m_Store));
                m_Store.seal();
            } else {
                for (DE_IF* graphic : m_GraphicsRef.m_Graphics)
                    m_Mementos.push_back(Op::apply(m_Value, *graphic));
            }
        } else {
            for (DE_IF* graphic : m_GraphicsRef.m_Graphics)
                Op::apply(m_Value, *graphic);
        }
        if (endsWithRunaroundUpdate())
            reflowWrappedText(*this);
    }

    void undo(Document& document) override
    {
        m_GraphicsRef.resolve(document);
        if constexpr (USE_MEMENTO) {
            // In the order execute changed them, each with its own memento.
            const std::size_t count = std::min(m_Mementos.size(), m_GraphicsRef.m_Graphics.size());
            if constexpr (kHasStore) {
                m_Store.rewind();
                for (std::size_t i = 0; i < count; ++i)
                    Op::restore(m_Value, *m_GraphicsRef.m_Graphics[i], m_Mementos[i], m_Store);
            } else {
                for (std::size_t i = 0; i < count; ++i)
                    Op::restore(m_Value, *m_GraphicsRef.m_Graphics[i], m_Mementos[i]);
            }
        } else {
            for (DE_IF* graphic : m_GraphicsRef.m_Graphics)
                Op::apply(m_Value, *graphic);
        }
        if (endsWithRunaroundUpdate())
            reflowWrappedText(*this);
    }

    /// The common post step; then the resolved graphics are let go: they served this run and
    /// its view steps, and a history of many commands must not keep them.
    void afterExecute(Document& document) override
    {
        DocCMD_GraphicBase::afterExecute(document);
        m_GraphicsRef.releaseResolvedGraphics();
    }

    const Value& getValue() const { return m_Value; }
    const std::vector<Memento>& getMementos() const { return m_Mementos; }
    const Store& getMementoStore() const { return m_Store; }

private:
    /// An operation whose outline change depends on what it met answers per memento.
    bool endsWithRunaroundUpdate() const
    {
        if constexpr (requires(const Memento& memento) { Op::changedOutline(memento); })
            return std::any_of(m_Mementos.begin(), m_Mementos.end(),
                               [](const Memento& memento) { return Op::changedOutline(memento); });
        else
            return Op::kRunaroundUpdate;
    }

    Value m_Value;
    std::vector<Memento> m_Mementos;
    Store m_Store;
};

/// The selection command of one attribute change: built with the new value from the selected
/// graphics of the acting context; before execute and undo it clears the
/// selection, after them it shows the changed spread's first page and selects the graphics
/// again. Invalid (and never run) without a context, without a selected graphic, or when the
/// operation refuses the value.
template <class Op>
class SelectionCMD_ModifyGraphics : public SelectionCMD_GraphicBase {
public:
    using Value = typename Op::Value;
    using Command = DocCMD_ModifyGraphics<Op>;

    explicit SelectionCMD_ModifyGraphics(const Value& value) : SelectionCMD_GraphicBase(createDocCMD(value)) {}
    SelectionCMD_ModifyGraphics(const SelectionCMD_ModifyGraphics&) = default;
    ~SelectionCMD_ModifyGraphics() override = default;

    /// The document command for the selected graphics of the current spread, in selection
    /// order; null without a context, a selection or an acceptable value.
    static std::unique_ptr<Command> createDocCMD(const Value& value)
    {
        DocPresentationContext_IF* context = actingPresentationContext();
        if (context == nullptr || context->getSelectionManager().numSelectedGraphics() == 0)
            return nullptr;
        auto command = std::make_unique<Command>(context->makeSelectedGraphicsRef(), value);
        return command->isValid() ? std::move(command) : nullptr;
    }

    std::unique_ptr<DocCMD_IF> clone() const override { return std::make_unique<SelectionCMD_ModifyGraphics>(*this); }
    std::string getName() const override
    {
        return "SelectionCMD_ModifyGraphics<> " + (m_Command ? m_Command->getName() : std::string());
    }
    void beforeExecuteHook(Document&) override { clearSelection(/*notify=*/false); }
    void afterExecuteHook(Document&) override { showAndSelect(); }
    void beforeUndoHook(Document&) override { clearSelection(/*notify=*/false); }
    void afterUndoHook(Document&) override { showAndSelect(); }

    /// The inner document command; null when none could be built.
    Command* getDocCommand() const { return static_cast<Command*>(m_Command.get()); }

private:
    void showAndSelect()
    {
        gotoPageOfGraphics();
        selectGraphics(/*notify=*/true);
    }
};

} // namespace Q7_NS
