/*
 * Lets a set of elements act as one: the group owns its members, holds their locations relative to
 * itself, and passes operations on to them. Values such as style, image and saved path are read
 * from the first member, while the matching setters go to every member. Bounds and outline are
 * caches built from the members, and translate() and scale() leave them as they were until
 * update() runs. To form a group, addMember() takes the elements in first and updateGroup() then
 * turns their locations into group-relative ones.
 */
#include "core_engine/document/q7_de_grouper.h"

#include "core_engine/document/q7_element_layout_factory.h"
#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/render/q7_render_image_if.h"

#include <cmath>

namespace Q7_NS {

namespace {

PWPosition rotateUnlessTiny(const PWPosition& p, double angle)
{
    return std::fabs(angle) < kPWTolerance ? p : p.rotated(angle);
}

/// The inverse of a frame: maps the frame's parent coordinates back into the frame.
PWLocation inverseFrame(const PWLocation& frame)
{
    // A frame rotates and then shifts, so the inverse shifts back and then rotates back, which
    // puts the negated, turned position into the result. For a frame at (10, 0) with half a turn,
    // (-10, 0) turned back gives (10, 0).
    const double a = frame.orientation.angle;
    return PWLocation(rotateUnlessTiny(PWPosition(-frame.position.x, -frame.position.y), -a), PWOrientation(-a));
}

void transformPath(PWPathDef& path, const PWLocation& location)
{
    for (PWContour_IF& contour : path.contours())
        transformContourByLocation(location, contour);
    path.update();
}

/// The outline of the element placed in its parent's frame by its location, or null.
std::unique_ptr<PWPathDef> placedPath(const DE_IF& member)
{
    const PWPathDef* path = member.getPath();
    if (!path)
        return nullptr;
    auto placed = std::make_unique<PWPathDef>(*path);
    transformPath(*placed, member.getLocation());
    return placed;
}

void scaleElementInFrame(DE_IF& element, const PWLocation& frame, const std::pair<double, double>& factors);

void scaleGroupInFrame(DE_IF& group, const PWLocation& frame, const std::pair<double, double>& factors)
{
    Group_IF* members = asGroup(group);
    if (!members)
        return;
    for (DE_IF* member : members->getMembers()) {
        // The frames add up on the way down, so a nested member is scaled along the axes of the
        // outermost group and not along its own turned ones.
        const PWLocation composed = composeElementLocation(frame, member->getLocation());
        if (member->isGroup())
            scaleGroupInFrame(*member, composed, factors);
        else
            scaleElementInFrame(*member, composed, factors);
    }
}

void scaleElementInFrame(DE_IF& element, const PWLocation& frame, const std::pair<double, double>& factors)
{
    if (element.isGroup())
        return;
    PWShape_IF* shape = element.getShape();
    if (!shape)
        return;
    std::unique_ptr<PWShape_IF> scaled = shape->clone();
    // A shape without an editable path is replaced by a GenericShape of its path, so after scaling
    // the element no longer has its former kind of shape.
    if (!scaled->hasEditablePath())
        scaled = std::make_unique<GenericShape>(scaled->getPath(), /*constrained=*/false);
    PWPathDef* path = scaled->getEditablePath();
    if (!path)
        return;
    // Into the frame, scale, and back out: the scaling happens in the group's axes, while the
    // element's own location is left alone.
    transformPath(*path, frame);
    scaled->scale(factors);
    transformPath(*scaled->getEditablePath(), inverseFrame(frame));
    element.setShape(scaled->clone());
}

} // namespace

PWLocation composeElementLocation(const PWLocation& frame, const PWLocation& child)
{
    // The child's position is turned by the frame before the shift, and the angles add. A frame at
    // (10, 20) with half a turn and a child at (3, 4) give (7, 16); with no turn, (13, 24).
    return PWLocation(frame.position + rotateUnlessTiny(child.position, frame.orientation.angle),
                      PWOrientation(frame.orientation.angle + child.orientation.angle));
}

DEGrouper::DEGrouper(const DEGrouper& other)
    : DENodeBase(other), Group_IF(), m_location(other.m_location), m_bounds(other.m_bounds),
      m_outline(other.m_outline), m_hyperlink(other.m_hyperlink)
{
    // A constructor that throws runs no destructor: the members cloned so far go with it.
    try {
        for (const DE_IF* member : other.m_members)
            DEGrouper::addMember(member->clone());
    } catch (...) {
        for (DE_IF* member : m_members)
            delete member;
        throw;
    }
}

DEGrouper::~DEGrouper()
{
    // The list is emptied before any member is deleted, so code that reaches the group during a
    // deletion finds no dangling members.
    std::list<DE_IF*> members = std::move(m_members);
    m_members.clear();
    for (DE_IF* member : members)
        delete member;
}

std::unique_ptr<DE_IF> DEGrouper::clone() const
{
    return std::make_unique<DEGrouper>(*this);
}

const ObjectInterface_IF* DEGrouper::getInterface(int id) const
{
    return id == kGroupInterface ? static_cast<const Group_IF*>(this) : nullptr;
}

ObjectInterface_IF* DEGrouper::getInterface(int id)
{
    return id == kGroupInterface ? static_cast<Group_IF*>(this) : nullptr;
}

std::unique_ptr<LE_IF> DEGrouper::createLE()
{
    return elementLayoutFactory().createGroupNode(*this, /*buildChildren=*/true);
}

void DEGrouper::addMember(std::unique_ptr<DE_IF> member)
{
    if (!member)
        return;
    m_members.push_back(member.get());
    member.release()->setParent(this);
}

// Expects member locations in the same coordinates as the group's new location, and rebases them
// on it. Members at (10, 20) and (30, 40) whose united bounds begin at (10, 20) end up at (0, 0)
// and (20, 20), with the group at (10, 20). Without valid bounds the group goes to the origin.
void DEGrouper::updateGroup()
{
    PWBounds united;
    for (const DE_IF* member : m_members)
        united.unite(transformBounds(member->getBounds(), member->getLocation()));
    setLocation(PWLocation(united.valid ? united.origin : PWPosition(), PWOrientation(0.0)));
    const PWLocation group = getLocation();
    const double g = group.orientation.angle;
    for (DE_IF* member : m_members) {
        const PWLocation old = member->getLocation();
        const PWPosition offset(old.position.x - group.position.x, old.position.y - group.position.y);
        member->setLocation(PWLocation(rotateUnlessTiny(offset, -g), PWOrientation(old.orientation.angle - g)));
        member->locationChanged();
    }
    rebuildBoundsFromMembers();
    rebuildOutline();
}

// Ownership passes to the caller, and the members keep their group-relative locations. The group's
// own location is reset here, so a caller that needs it to place them again must read it
// beforehand.
DetachedElements DEGrouper::clearMembers()
{
    DetachedElements members;
    // Reserved up front so that emplace_back() need not reallocate, and so cannot throw, while
    // both the list and the result hold members.
    members.reserve(m_members.size());
    for (DE_IF* member : m_members)
        members.emplace_back(member);
    m_members.clear();
    m_location = PWLocation();
    m_bounds = PWBounds();
    return members;
}

void DEGrouper::forEachMember(void (DE_IF::*operation)())
{
    for (DE_IF* member : m_members)
        (member->*operation)();
}

void DEGrouper::joinedHierarchy()
{
    forEachMember(&DE_IF::joinedHierarchy);
}

void DEGrouper::leavingHierarchy()
{
    forEachMember(&DE_IF::leavingHierarchy);
}

void DEGrouper::shapeChanged()
{
    for (DE_IF* member : m_members) {
        member->shapeChanged();
        member->locationChanged();
    }
    notify(&DEObserver_IF::receiveShapeChanged);
}

void DEGrouper::styleChanged()
{
    forEachMember(&DE_IF::styleChanged);
}

void DEGrouper::locationChanged()
{
    // The members' own locations are unchanged, only their place on the spread, hence the global
    // notice. A nested group hands it on in turn.
    forEachMember(&DE_IF::globalLocationChanged);
    notify(&DEObserver_IF::receiveLocationChanged);
}

void DEGrouper::globalLocationChanged()
{
    forEachMember(&DE_IF::globalLocationChanged);
    notify(&DEObserver_IF::receiveGlobalLocationChanged);
}

void DEGrouper::translate(const PWPosition& offset)
{
    for (DE_IF* member : m_members) {
        PWLocation location = member->getLocation();
        location.position = location.position + offset;
        member->setLocation(location);
    }
}

void DEGrouper::scale(const std::pair<double, double>& factors)
{
    for (DE_IF* member : m_members) {
        if (member->isGroup())
            scaleGroupInFrame(*member, member->getLocation(), factors);
        else
            scaleElementInFrame(*member, member->getLocation(), factors);
    }
}

void DEGrouper::update()
{
    // Members first, as the bounds and outline below are made from their refreshed paths.
    forEachMember(&DE_IF::update);
    if (!m_members.empty())
        rebuildBoundsFromMembers();
    rebuildOutline();
}

void DEGrouper::rebuildBoundsFromMembers()
{
    PWBounds united;
    // Measures each placed path rather than a turned bounding box; members without a path add
    // nothing.
    for (const DE_IF* member : m_members)
        if (std::unique_ptr<PWPathDef> placed = placedPath(*member))
            united.unite(placed->bounds());
    m_bounds = united;
}

void DEGrouper::rebuildOutline()
{
    m_outline.clear();
    for (const DE_IF* member : m_members) {
        const PWPathDef* outline = member->getOutline();
        if (!outline)
            continue;
        PWPathDef placed(*outline);
        transformPath(placed, member->getLocation());
        // Contours go in without a refresh each, and the single update() after the loop covers
        // them all.
        for (const PWContour_IF& contour : placed.contours())
            m_outline.appendContour(contour, /*update=*/false);
    }
    m_outline.update();
}

void DEGrouper::saveGeometry()
{
    forEachMember(&DE_IF::saveGeometry);
}

void DEGrouper::discardSavedGeometry()
{
    forEachMember(&DE_IF::discardSavedGeometry);
}

bool DEGrouper::hasSavedGeometry() const
{
    // saveGeometry() goes to every member, so the first one's answer stands for the group.
    return firstMember() && firstMember()->hasSavedGeometry();
}

const PWPathDef* DEGrouper::getSavedPath() const
{
    return firstMember() ? firstMember()->getSavedPath() : nullptr;
}

void DEGrouper::restoreGeometry()
{
    forEachMember(&DE_IF::restoreGeometry);
}

GraphicStyle& DEGrouper::getGraphicStyle()
{
    // A group is never left empty; a fresh default answers rather than a null dereference.
    static GraphicStyle emptyGroupStyle;
    if (!firstMember()) {
        // Reset at each call, because the static object is shared by all empty groups and callers
        // can write to it through the reference.
        emptyGroupStyle = defaultGraphicStyle();
        return emptyGroupStyle;
    }
    // Writing through this reference changes the first member only; setGraphicStyle() reaches them
    // all.
    return firstMember()->getGraphicStyle();
}

void DEGrouper::setGraphicStyle(const GraphicStyle& style)
{
    for (DE_IF* member : m_members)
        member->setGraphicStyle(style);
}

bool DEGrouper::hasImage() const
{
    return firstMember() && firstMember()->hasImage();
}

RenderImage_IF* DEGrouper::getImage()
{
    return firstMember() ? firstMember()->getImage() : nullptr;
}

const RenderImage_IF* DEGrouper::getImage() const
{
    return firstMember() ? firstMember()->getImage() : nullptr;
}

void DEGrouper::setImage(std::unique_ptr<RenderImage_IF> image)
{
    // Each member gets its own clone, since an image has a single owner; a null image is passed on
    // as null.
    for (DE_IF* member : m_members)
        member->setImage(image ? image->clone() : nullptr);
}

const ImagePlacement& DEGrouper::getImagePlacement() const
{
    static const ImagePlacement none;
    return firstMember() ? firstMember()->getImagePlacement() : none;
}

void DEGrouper::setImageUserDPI(unsigned widthDPI, unsigned heightDPI)
{
    for (DE_IF* member : m_members)
        member->setImageUserDPI(widthDPI, heightDPI);
}

const PWAttribute_IF& DEGrouper::attributeSource() const
{
    return firstMember() ? static_cast<const PWAttribute_IF&>(*firstMember()) : defaultGraphicStyle();
}

void DEGrouper::applyAttribute(const std::function<void(PWAttribute_IF&)>& change)
{
    for (DE_IF* member : m_members)
        change(*member);
}

void DEGrouper::persist(Archiver_IF& archiver) const
{
    PlainAttributes attributes;
    addLocationAttributes(attributes, m_location);
    ArchiverElement element("DEGrouper", attributes, archiver);
    for (const DE_IF* member : m_members)
        element.writeChild(member->asPersist());
    if (m_hyperlink.hasURL())
        element.writeChild(m_hyperlink);
}

void DEGrouper::readAttributes(const AttributeList& attributes)
{
    m_location = readLocationAttributes(attributes);
}

bool DEGrouper::completeLoad()
{
    if (m_members.empty()) {
        q7Log("DEGrouper::completeLoad() empty \"DEGrouper\" dropped, line %d", __LINE__);
        return false;
    }
    // persist() writes neither bounds nor outline, so they are rebuilt here, once the members are
    // in.
    update();
    return true;
}

} // namespace Q7_NS
