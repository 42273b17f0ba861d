#pragma once

#include "ui/palettes/PaletteView.h"

#include <QObject>

#include <memory>

namespace Q7_NS {

/// The owner of one palette: its body, the collapsible pane around it, its title, and the
/// hooks for tool selection and for expand and collapse.
class PaletteController : public QObject, public PWPaletteViewDelegate {
    Q_OBJECT
public:
    /// Names the constructor of a palette whose body is made the first time it is needed.
    struct MadeOnFirstNeed {};

    /// Takes the palette's body (its layout's root view; may be null) and makes the pane
    /// around it, with this controller as the pane's delegate.
    explicit PaletteController(std::unique_ptr<PWBackgroundView> paletteContents, QObject* parent = nullptr);
    ~PaletteController() override;

    PaletteView& paletteView() { return *m_PaletteView; }
    /// The palette's body, made now when it was not yet.
    PWBackgroundView* paletteContents() const
    {
        makePaletteBodyIfNeeded();
        return m_PaletteContents;
    }
    /// Whether the body has been made; a palette given its body at construction always has.
    bool isPaletteBodyMade() const { return m_BodyMade; }
    /// Makes the body once: puts it into the pane, tells paletteBodyMade and loads it from the
    /// state now. Nothing once made.
    void makePaletteBodyIfNeeded() const;
    void setPaletteTitle(const QString& title);
    void expand();
    void collapse();
    /// Empty; the shape-library palettes mark the chosen tool's button.
    virtual void selectTool(int toolId);

    void willExpandPaletteView() final { makePaletteBodyIfNeeded(); }
    void didExpandPaletteView() override {}
    void didCollapsePaletteView() override {}

signals:
    /// The body was made and put into its pane (the inspector panel gives it its colours).
    void paletteBodyMade(PWBackgroundView* body);

protected:
    /// Makes a collapsed pane with no body: makePaletteBody is called the first time the pane
    /// expands or the body or one of its controls is asked for.
    PaletteController(MadeOnFirstNeed, QObject* parent);

    /// The body with its controls made and connected, the controller keeping its pointers to
    /// them. Called once.
    virtual std::unique_ptr<PWBackgroundView> makePaletteBody() { return nullptr; }
    /// Shows in a body just made what it would show had it been made at the start: the
    /// notifications it missed were not heard.
    virtual void syncPaletteBody() {}

    /// The control, its body made first: the palettes' accessors hand out their controls so.
    template <class Control>
    Control& madeControl(Control* const& control) const
    {
        makePaletteBodyIfNeeded();
        return *control;
    }
    /// A value the body's making or loading sets, the body made first.
    template <class Value>
    const Value& made(const Value& value) const
    {
        makePaletteBodyIfNeeded();
        return value;
    }

private:
    void makePaletteBodyNow();

    PWBackgroundView* m_PaletteContents = nullptr;
    bool m_BodyMade = true;
    // The pane is the controller's; its parent (the stack's holder) only shows it. The stack
    // destroys its controllers before its own children, so the pane is deleted once.
    std::unique_ptr<PaletteView> m_PaletteView;
};

} // namespace Q7_NS
