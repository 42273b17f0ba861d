#pragma once

// The presentation commands of the menus, the tool bar and the keys: zoom and fit, page and
// spread navigation, tool choice, graphic selection, text selection and caret movement.

#include "core_engine/commands/q7_pres_cmd_if.h"

#include <memory>
#include <string>

namespace Q7_NS {

/// A presentation command without data, given by its class name and what its execute does.
class StatelessPresCMD final : public PresCMD_IF {
public:
    using Action = void (*)(DocPresentationContext_IF&);

    StatelessPresCMD(const char* name, Action action) : m_Name(name), m_Action(action) {}

    std::unique_ptr<PresCMD_IF> clone() const override { return std::make_unique<StatelessPresCMD>(*this); }
    std::string getName() const override { return m_Name; }
    void execute(DocPresentationContext_IF& context) override { m_Action(context); }
    void afterExecute(DocPresentationContext_IF&) override {}

private:
    const char* m_Name;
    Action m_Action;
};

/// Sets the zoom to a percentage, within the application's limits.
class PresCMD_ZoomToValue final : public PresCMD_IF {
public:
    explicit PresCMD_ZoomToValue(double percent) : m_Value(percent) {}
    std::unique_ptr<PresCMD_IF> clone() const override { return std::make_unique<PresCMD_ZoomToValue>(*this); }
    std::string getName() const override { return "PresCMD_ZoomToValue"; }
    void execute(DocPresentationContext_IF& context) override;
    void afterExecute(DocPresentationContext_IF&) override {}

    double m_Value;
};

/// Multiplies the zoom by a factor, within the application's limits.
class PresCMD_ZoomByValue final : public PresCMD_IF {
public:
    explicit PresCMD_ZoomByValue(double factor) : m_Value(factor) {}
    std::unique_ptr<PresCMD_IF> clone() const override { return std::make_unique<PresCMD_ZoomByValue>(*this); }
    std::string getName() const override { return "PresCMD_ZoomByValue"; }
    void execute(DocPresentationContext_IF& context) override;
    void afterExecute(DocPresentationContext_IF&) override {}

    double m_Value;
};

/// Makes a page of the current page manager current and scrolls it into view at the present
/// zoom; an index past the last page shows the last page.
class PresCMD_GotoPage final : public PresCMD_IF {
public:
    explicit PresCMD_GotoPage(long pageIndex) : m_PageIndex(pageIndex) {}
    std::unique_ptr<PresCMD_IF> clone() const override { return std::make_unique<PresCMD_GotoPage>(*this); }
    std::string getName() const override { return "PresCMD_GotoPage"; }
    void execute(DocPresentationContext_IF& context) override;
    void afterExecute(DocPresentationContext_IF&) override {}

    long m_PageIndex;
};

/// Makes a registered tool current.
class PresCMD_SelectTool final : public PresCMD_IF {
public:
    explicit PresCMD_SelectTool(long toolId) : m_ToolID(toolId) {}
    std::unique_ptr<PresCMD_IF> clone() const override { return std::make_unique<PresCMD_SelectTool>(*this); }
    std::string getName() const override { return "PresCMD_SelectTool"; }
    void execute(DocPresentationContext_IF& context) override;
    void afterExecute(DocPresentationContext_IF&) override {}

    long m_ToolID;
};

/// A new command of the registered prototype's class; null for an identifier not registered.
std::unique_ptr<PresCMD_IF> makePresentationCommand(long commandId);

/// Adds the prototypes of every presentation command under its identifier (4001-4092,
/// 5000-5004, 5030-5065, 5100-5111). Start-up calls it; later calls add nothing.
void registerPresentationCommands();

} // namespace Q7_NS
