/*
 * Ties a graphic to its place in the document: keeps the runaround following the graphic's outline
 * and the element's position on the spread, and passes changes on to observers. The runaround
 * borrows its outline from the graphic, so replacing or destroying the graphic means clearing or
 * renewing that source. An element is either built whole from a graphic, or filled in by a reader
 * through the hooks and made ready by completeLoad().
 */
#include "core_engine/document/q7_de_graphic.h"

#include "core_engine/document/q7_element_layout_factory.h"
#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/layout/q7_le_if.h"

namespace Q7_NS {

DEGraphic::DEGraphic() = default;

DEGraphic::DEGraphic(std::unique_ptr<PWGraphic> graphic) : m_graphic(std::move(graphic))
{
    if (!m_graphic)
        throw Q7ProgramError("DEGraphic", "DEGraphic()", "null graphic");
    m_runaround.setSource(m_graphic->getOutline());
    listenToContainers();
}

// The runaround's settings are copied, but its source is set to the clone's own outline, since the
// original may be destroyed first. m_inHierarchy is left at its default, false.
DEGraphic::DEGraphic(const DEGraphic& other)
    : DENodeBase(other), FlowChangeNotification_IF(), m_runaround(other.m_runaround), m_location(other.m_location),
      m_graphic(other.m_graphic ? other.m_graphic->cloneGraphic() : nullptr), m_hyperlink(other.m_hyperlink)
{
    listenToContainers();
    m_runaround.setSource(m_graphic ? m_graphic->getOutline() : nullptr);
    cloneChildrenFrom(other);
}

DEGraphic::~DEGraphic()
{
    // Teardown order matters: the containers stop reporting to this element before they are
    // destroyed, and the runaround lets go of the outline before the graphic that owns it is
    // freed.
    if (m_graphic) {
        m_graphic->getBoundedLayoutContainer().setFlowChangeListener(nullptr, kBoundedContainer);
        m_graphic->getPathLayoutContainer().setFlowChangeListener(nullptr, kPathContainer);
    }
    m_runaround.setSource(nullptr);
    m_graphic.reset();
}

std::unique_ptr<DE_IF> DEGraphic::clone() const
{
    return std::make_unique<DEGraphic>(*this);
}

std::unique_ptr<LE_IF> DEGraphic::createLE()
{
    return elementLayoutFactory().createGraphicNode(*this);
}

PWGraphic& DEGraphic::graphic() const
{
    if (!m_graphic)
        throw Q7ProgramError("DEGraphic", "graphic()", "element has no graphic");
    return *m_graphic;
}

void DEGraphic::listenToContainers()
{
    if (!m_graphic)
        return;
    m_graphic->getBoundedLayoutContainer().setFlowChangeListener(this, kBoundedContainer);
    m_graphic->getPathLayoutContainer().setFlowChangeListener(this, kPathContainer);
}

PWLocation DEGraphic::spreadLocation() const
{
    // m_location is relative to the parent, so it is carried up to spread coordinates; without a
    // parent it is returned as it stands.
    PWLocation location = m_location;
    if (const DE_IF* parent = getParent())
        deLocationToGlobal(parent, location);
    return location;
}

void DEGraphic::joinedHierarchy()
{
    m_inHierarchy = true;
    m_runaround.setLocation(spreadLocation());
    m_runaround.update();
    notify(&DEObserver_IF::receiveJoinedHierarchy);
}

void DEGraphic::leavingHierarchy()
{
    m_inHierarchy = false;
    notify(&DEObserver_IF::receiveLeavingHierarchy);
}

void DEGraphic::locationChanged()
{
    updateRunaroundLocation();
    notify(&DEObserver_IF::receiveLocationChanged);
}

void DEGraphic::globalLocationChanged()
{
    updateRunaroundLocation();
    notify(&DEObserver_IF::receiveGlobalLocationChanged);
}

void DEGraphic::updateRunaroundLocation()
{
    if (!m_inHierarchy)
        return;
    // Bounds and angle are read before the move, for comparison afterwards. Shifting a bounding
    // box from (0, 0) to (5, 0) keeps its angle and sends nothing from here; turning it sends
    // receiveRunaroundChanged, provided it had valid bounds before.
    const PWBounds before = m_runaround.getBounds();
    const double angleBefore = m_runaround.getLocation().orientation.angle;
    m_runaround.setLocation(spreadLocation());
    // Only a bounding box whose angle changed is rebuilt rather than moved.
    if (m_runaround.isEnabled() && m_runaround.getType() == Runaround::kBoundingBox &&
        m_runaround.getLocation().orientation.angle != angleBefore && before.valid)
        runaroundChanged();
}

void DEGraphic::flowChanged(int kind)
{
    if (kind == kBoundedContainer)
        boundedLCChanged();
    else if (kind == kPathContainer)
        pathLCChanged();
}

void DEGraphic::update()
{
    // The graphic goes first, because its refresh may change the outline from which the runaround
    // is then rebuilt.
    graphic().update();
    m_runaround.setSource(m_graphic->getOutline());
    m_runaround.update();
}

void DEGraphic::setShape(std::unique_ptr<PWShape_IF> shape)
{
    graphic().setShape(std::move(shape));
    m_runaround.setSource(m_graphic->getOutline());
}

void DEGraphic::persist(Archiver_IF& archiver) const
{
    PlainAttributes attributes;
    addLocationAttributes(attributes, m_location);
    ArchiverElement element("DEGraphic", attributes, archiver);
    if (m_graphic)
        element.writeChild(*m_graphic);
    element.writeChild(m_runaround);
    if (m_hyperlink.hasURL())
        element.writeChild(m_hyperlink);
    writeChildren(archiver);
}

void DEGraphic::readAttributes(const AttributeList& attributes)
{
    m_location = readLocationAttributes(attributes);
}

void DEGraphic::setGraphic(std::unique_ptr<PWGraphic> graphic)
{
    // Cleared before the assignment frees the old graphic and its outline. The new graphic is
    // connected later, in completeLoad().
    m_runaround.setSource(nullptr);
    m_graphic = std::move(graphic);
}

void DEGraphic::assignRunaround(const Runaround& runaround)
{
    // The assignment overwrites the whole runaround, so the source is set again after it; without
    // a graphic yet it stays null until completeLoad().
    m_runaround = runaround;
    m_runaround.setSource(m_graphic ? m_graphic->getOutline() : nullptr);
}

bool DEGraphic::completeLoad()
{
    if (!m_graphic) {
        q7Log("DEGraphic::completeLoad() \"DEGraphic\" without \"Graphic\" dropped, line %d", __LINE__);
        return false;
    }
    m_runaround.setSource(m_graphic ? m_graphic->getOutline() : nullptr);
    m_runaround.update();
    listenToContainers();
    return true;
}

} // namespace Q7_NS
