#include "ui/palettes/PaletteController.h"

namespace Q7_NS {

PaletteController::PaletteController(std::unique_ptr<PWBackgroundView> paletteContents, QObject* parent)
    : QObject(parent)
    , m_PaletteContents(paletteContents.get())
    , m_PaletteView(std::make_unique<PaletteView>(paletteContents.release()))
{
    m_PaletteView->setDelegate(this);
}

PaletteController::PaletteController(MadeOnFirstNeed, QObject* parent)
    : QObject(parent)
    , m_BodyMade(false)
    , m_PaletteView(std::make_unique<PaletteView>(nullptr))
{
    // Collapsed before the delegate is set: no open state is written for it.
    m_PaletteView->collapse();
    m_PaletteView->setDelegate(this);
}

PaletteController::~PaletteController() = default;

void PaletteController::makePaletteBodyIfNeeded() const
{
    if (m_BodyMade)
        return;
    // The body is part of what the palette always had to give: asking for it makes it.
    const_cast<PaletteController*>(this)->makePaletteBodyNow();
}

void PaletteController::makePaletteBodyNow()
{
    // Marked first: the making and the loading ask for controls already made.
    m_BodyMade = true;
    std::unique_ptr<PWBackgroundView> body = makePaletteBody();
    if (body) {
        m_PaletteContents = body.get();
        m_PaletteView->setBodyView(std::move(body));
        emit paletteBodyMade(m_PaletteContents);
    }
    syncPaletteBody();
}

void PaletteController::setPaletteTitle(const QString& title) { m_PaletteView->setTitle(title); }

void PaletteController::expand() { m_PaletteView->expand(); }

void PaletteController::collapse() { m_PaletteView->collapse(); }

void PaletteController::selectTool(int /*toolId*/) {}

} // namespace Q7_NS
