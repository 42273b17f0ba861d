#pragma once

#include <memory>
#include <string>

namespace Q7_NS {

class DocPresentationContext_IF;

/// A change of a view only (zoom, page and spread navigation, tool choice, selection, caret):
/// run once on a presentation context, then deleted; never recorded for undo.
class PresCMD_IF {
public:
    virtual ~PresCMD_IF() = default;

    /// A new command of the same class with the same parameters.
    virtual std::unique_ptr<PresCMD_IF> clone() const = 0;
    /// The class name, for logs; nothing depends on it.
    virtual std::string getName() const = 0;
    virtual void execute(DocPresentationContext_IF& context) = 0;
    /// Run after execute; every presentation command leaves it empty.
    virtual void afterExecute(DocPresentationContext_IF& context) = 0;
};

} // namespace Q7_NS
