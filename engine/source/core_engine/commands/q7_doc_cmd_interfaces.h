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

/// A document command collecting the steps of one interactive change (a drag, a paste), run
/// as they come and entered in the history once, already executed.
class DocCMDStream_IF : public DocCMD_IF {
public:
    ~DocCMDStream_IF() override = default;

    /// Runs a step on the document now; with keep, the stream holds it for undo and redo.
    virtual void executeCommand(std::unique_ptr<DocCMD_IF> step, Document& document, bool keep) = 0;
    /// Takes a step that already ran; with keep, the stream holds it for undo and redo.
    virtual void addCommand(std::unique_ptr<DocCMD_IF> step, Document& document, bool keep) = 0;
    /// The interaction is over; the stream is complete.
    virtual void finish(Document& document) = 0;
};

} // namespace Q7_NS
