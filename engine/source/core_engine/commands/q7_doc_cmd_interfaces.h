#pragma once

#include "core_engine/document/q7_doc_cmd_if.h"

#include <memory>

namespace Q7_NS {

class Document;
class GraphicsRef;
class RunaroundTracker;
class TextRangeRef;

/// A document command over a range of text, named by page set, flow id and item indices.
class DocCMDText_IF : public DocCMD_IF {
public:
    ~DocCMDText_IF() override = default;

    virtual TextRangeRef& getTextRange() = 0;
    virtual const TextRangeRef& getTextRange() const = 0;
};

/// A document command over graphics, named by page set, spread index and stacking indices.
class DocCMDGraphic_IF : public DocCMD_IF {
public:
    ~DocCMDGraphic_IF() override = default;

    virtual GraphicsRef& getGraphicsRef() = 0;
    virtual const GraphicsRef& getGraphicsRef() const = 0;
    /// The runaround bookkeeping of the spread the record resolved to, through which a command
    /// re-lays out the flows wrapped around the graphics it changed; null before the record
    /// was resolved.
    virtual RunaroundTracker* getSpreadLayout() = 0;
};

} // namespace Q7_NS
