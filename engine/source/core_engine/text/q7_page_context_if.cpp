#include "core_engine/text/q7_page_context_if.h"

namespace Q7_NS {
namespace {

std::shared_ptr<PageContext_IF>& installedContext()
{
    static std::shared_ptr<PageContext_IF> context;
    return context;
}

} // namespace

bool PageContext_IF::portrayWithBodyPageNumber(LEFlowContainer_IF&, StyledView_IF&, const PWLocation&,
                                               const PortrayContext&, bool)
{
    return false;
}

void PageContext_IF::install(std::shared_ptr<PageContext_IF> context)
{
    installedContext() = std::move(context);
}

PageContext_IF* PageContext_IF::installed()
{
    return installedContext().get();
}

} // namespace Q7_NS
