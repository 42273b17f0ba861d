#include "ui/palettes/PaletteController.h"

namespace Q7_NS {

PaletteController::PaletteController(std::unique_ptr<PWBackgroundView> paletteContents, QObject* parent)
    : QObject(parent)
    , m_PaletteContents(paletteContents.get())
    , m_PaletteView(std::make_unique<PaletteView>(paletteContents.release()))
{
    m_PaletteView->setDelegate(this);
}

PaletteController::~PaletteController() = default;

void PaletteController::setPaletteTitle(const QString& title) { m_PaletteView->setTitle(title); }

void PaletteController::expand() { m_PaletteView->expand(); }

void PaletteController::collapse() { m_PaletteView->collapse(); }

void PaletteController::selectTool(int /*toolId*/) {}

} // namespace Q7_NS
