/*
 * Gives the element classes their common half, in two parts. The tree part keeps a back pointer to
 * the parent and an owning list of raw child pointers, and changes both together when a single
 * child is attached or detached. The attribute part stores nothing: a getter asks
 * attributeSource() for the value, and a setter wraps its value in a small function that
 * applyAttribute() runs on the objects concerned. A derived class supplies those two methods and
 * finishes a copy of itself with cloneChildrenFrom.
 */
#pragma once

#include "core_engine/document/q7_de_if.h"
#include "core_engine/foundation/q7_archiver.h"

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace Q7_NS {

/// The child list of a document element, in stacking order (first = bottom); owning.
using DEChildList = std::list<DE_IF*>;

/// What every element class shares: the parent pointer and owning child list, the observer
/// list, the default interface look-up, and the attribute operations handed to the element's
/// attribute source (reads) and targets (changes).
class DENodeBase : public SubjectBaseImpl<DE_IF, DEObserver_IF> {
public:
    // Spelled out because declaring a copy constructor suppresses the implicit default one; the
    // member initialisers give a null parent and an empty list.
    DENodeBase() = default;
    /// Deletes every child, then the observers are told to forget the element.
    ~DENodeBase() override;
    // Member-wise assignment would copy the raw child pointers, and both nodes would then delete
    // the same children. Copies are made by construction instead.
    DENodeBase& operator=(const DENodeBase&) = delete;

    // Null for a root and for an element not yet attached. After detachAllChildren on the parent
    // it still names that former parent, so a non-null answer does not prove that the element is
    // in its list.
    const DE_IF* getParent() const override { return m_parent; }
    DE_IF* getParent() override { return m_parent; }
    // Records the pointer and nothing else: no child list is extended or shortened. Called alone
    // it leaves the two directions of the tree disagreeing, which is why appendChild, insertChild
    // and detachChild pair it with the list change.
    void setParent(DE_IF* parent) override { m_parent = parent; }
    /// A failure to grow the list comes out as Q7Exception("CompositeContextNode",
    /// "appendChild", what()), with the parent not set and the child deleted.
    void appendChild(std::unique_ptr<DE_IF> child) override;
    void insertChild(IterRWI_IF<DE_IF*>& position, std::unique_ptr<DE_IF> child) override;
    std::unique_ptr<DE_IF> detachChild(DE_IF* child) override;
    [[nodiscard]] DetachedElements detachAllChildren() override;
    // Sends no leavingHierarchy itself, and the child is gone on return, so a caller that wants
    // its observers told has to do that beforehand.
    bool deleteChild(DE_IF* child) override;
    void deleteAllChildren() override;
    bool hasChild(const DE_IF* child) const override;
    bool isComposite() const override { return true; }
    // Looks at this node's child list alone. A group keeps its members in a separate list, so they
    // do not show up here or in getChildCount.
    bool hasChildren() const override { return !m_children.empty(); }
    bool hasParent() const override { return m_parent != nullptr; }
    // Counts list entries, a null one included, whereas detachAllChildren and cloneChildrenFrom
    // skip nulls.
    std::size_t getChildCount() const override { return m_children.size(); }
    std::unique_ptr<IterRWI_IF<DE_IF*>> getChildIterator() override;
    std::unique_ptr<IterRO_IF<DE_IF*>> getChildIteratorRO() const override;
    // The bottom of the stacking order. The empty check is needed because front() on an empty list
    // is undefined behaviour.
    const DE_IF* getFirstChild() const override { return m_children.empty() ? nullptr : m_children.front(); }
    DE_IF* getFirstChild() override { return m_children.empty() ? nullptr : m_children.front(); }
    // The top of the stacking order, where appendChild puts a new child.
    const DE_IF* getLastChild() const override { return m_children.empty() ? nullptr : m_children.back(); }
    DE_IF* getLastChild() override { return m_children.empty() ? nullptr : m_children.back(); }

    std::string getDebugName() const override { return getClassName(); }
    // By default an element answers for no interface id. A class that offers one overrides this
    // and both getInterface overloads together, as DEGrouper does for kGroupInterface: asGroup
    // uses the const or the non-const overload depending on the element it is given.
    bool supports(int) const override { return false; }
    const ObjectInterface_IF* getInterface(int) const override { return nullptr; }
    ObjectInterface_IF* getInterface(int) override { return nullptr; }
    // Shared by every element whose class does not override this, so it cannot tell elements
    // apart.
    int getObjectID() const override { return -1; }

    // The list cannot be changed through this reference, but its entries are plain DE_IF pointers,
    // so the children can be, even from a const node. It is the live list: detaching the current
    // child inside a loop over it invalidates the loop's iterator.
    const DEChildList& childList() const { return m_children; }

    // Attribute reads go to attributeSource(), changes to every applyAttribute target.
    bool getHasFillets() const override { return attributeSource().getHasFillets(); }
    // The pattern of the setters below: the value is not kept here but passed to the setter of the
    // same name on each target. With two targets, setHasFillets(true) ends as two such calls.
    void setHasFillets(bool on) override
    {
        // The function captures the argument by reference, so it is valid only until this call
        // returns; applyAttribute has to run it at once and must not store it.
        applyAttribute([&](PWAttribute_IF& target) { target.setHasFillets(on); });
    }
    int getFilletType() const override { return attributeSource().getFilletType(); }
    void setFilletType(int type) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setFilletType(type); });
    }
    int getSmoothing() const override { return attributeSource().getSmoothing(); }
    void setSmoothing(int smoothing) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setSmoothing(smoothing); });
    }
    double getFilletSize() const override { return attributeSource().getFilletSize(); }
    void setFilletSize(double size) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setFilletSize(size); });
    }
    int getSizeUnits() const override { return attributeSource().getSizeUnits(); }
    void setSizeUnits(int units) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setSizeUnits(units); });
    }
    bool getMatchSmallest() const override { return attributeSource().getMatchSmallest(); }
    void setMatchSmallest(bool match) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setMatchSmallest(match); });
    }
    unsigned getFilletAngleRange() const override { return attributeSource().getFilletAngleRange(); }
    void setFilletAngleRange(unsigned ranges) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setFilletAngleRange(ranges); });
    }
    const PWContourFilletSpecification& getFilletSpecification() const override
    {
        return attributeSource().getFilletSpecification();
    }
    void setFilletSpecification(const PWContourFilletSpecification& corners) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setFilletSpecification(corners); });
    }
    bool getHasStroke() const override { return attributeSource().getHasStroke(); }
    void setHasStroke(bool on) override { applyAttribute([&](PWAttribute_IF& target) { target.setHasStroke(on); }); }
    // Returned by reference, so the answer lives only as long as the object behind
    // attributeSource(), and a later change may show through it. Copy the value when it has to
    // survive a setter call.
    const int& getStrokeType() const override { return attributeSource().getStrokeType(); }
    void setStrokeType(int type) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setStrokeType(type); });
    }
    const int& getCapStyle() const override { return attributeSource().getCapStyle(); }
    void setCapStyle(int cap) override { applyAttribute([&](PWAttribute_IF& target) { target.setCapStyle(cap); }); }
    const int& getJoinStyle() const override { return attributeSource().getJoinStyle(); }
    void setJoinStyle(int join) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setJoinStyle(join); });
    }
    const int& getFirstEndStyle() const override { return attributeSource().getFirstEndStyle(); }
    void setFirstEndStyle(int end) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setFirstEndStyle(end); });
    }
    const int& getLastEndStyle() const override { return attributeSource().getLastEndStyle(); }
    void setLastEndStyle(int end) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setLastEndStyle(end); });
    }
    const double& getStrokeWidth() const override { return attributeSource().getStrokeWidth(); }
    // Reads describe one source even when changes reach several targets. In a group whose members
    // have widths 1 and 3, getStrokeWidth() gives 1, the first member's; setting 2 makes both 2.
    void setStrokeWidth(double width) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setStrokeWidth(width); });
    }
    const ColourVal& getStrokeColour() const override { return attributeSource().getStrokeColour(); }
    void setStrokeColour(const ColourVal& colour) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setStrokeColour(colour); });
    }
    const double& getStrokeAlpha() const override { return attributeSource().getStrokeAlpha(); }
    void setStrokeAlpha(double alpha) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setStrokeAlpha(alpha); });
    }
    int getFirstCombinedEndStyle() const override { return attributeSource().getFirstCombinedEndStyle(); }
    void setFirstCombinedEndStyle(int style) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setFirstCombinedEndStyle(style); });
    }
    int getLastCombinedEndStyle() const override { return attributeSource().getLastCombinedEndStyle(); }
    void setLastCombinedEndStyle(int style) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setLastCombinedEndStyle(style); });
    }
    bool getHasFill() const override { return attributeSource().getHasFill(); }
    void setHasFill(bool on) override { applyAttribute([&](PWAttribute_IF& target) { target.setHasFill(on); }); }
    const int& getFillType() const override { return attributeSource().getFillType(); }
    void setFillType(int type) override { applyAttribute([&](PWAttribute_IF& target) { target.setFillType(type); }); }
    const ColourVal& getFlatFillColour() const override { return attributeSource().getFlatFillColour(); }
    void setFlatFillColour(const ColourVal& colour) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setFlatFillColour(colour); });
    }
    const double& getFlatFillAlpha() const override { return attributeSource().getFlatFillAlpha(); }
    void setFlatFillAlpha(double alpha) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setFlatFillAlpha(alpha); });
    }
    const ColourVal& getPrimaryFillColour() const override { return attributeSource().getPrimaryFillColour(); }
    // To swap the two fill colours, copy one first: getPrimaryFillColour() gives a reference,
    // which may already read as the new colour after this call, and the same colour would then be
    // written to both.
    void setPrimaryFillColour(const ColourVal& colour) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setPrimaryFillColour(colour); });
    }
    const double& getPrimaryFillAlpha() const override { return attributeSource().getPrimaryFillAlpha(); }
    void setPrimaryFillAlpha(double alpha) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setPrimaryFillAlpha(alpha); });
    }
    const ColourVal& getSecondaryFillColour() const override { return attributeSource().getSecondaryFillColour(); }
    void setSecondaryFillColour(const ColourVal& colour) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setSecondaryFillColour(colour); });
    }
    const double& getSecondaryFillAlpha() const override { return attributeSource().getSecondaryFillAlpha(); }
    void setSecondaryFillAlpha(double alpha) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setSecondaryFillAlpha(alpha); });
    }
    const int& getGradType() const override { return attributeSource().getGradType(); }
    void setGradType(int type) override { applyAttribute([&](PWAttribute_IF& target) { target.setGradType(type); }); }
    const double& getGradAngle() const override { return attributeSource().getGradAngle(); }
    void setGradAngle(double angle) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setGradAngle(angle); });
    }
    const int& getImageFillType() const override { return attributeSource().getImageFillType(); }
    void setImageFillType(int type) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setImageFillType(type); });
    }
    const int& getImageAlignType() const override { return attributeSource().getImageAlignType(); }
    void setImageAlignType(int type) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setImageAlignType(type); });
    }
    const double& getImageFillAlpha() const override { return attributeSource().getImageFillAlpha(); }
    void setImageFillAlpha(double alpha) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setImageFillAlpha(alpha); });
    }
    bool getImageHorizFlip() const override { return attributeSource().getImageHorizFlip(); }
    void setImageHorizFlip(bool flip) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setImageHorizFlip(flip); });
    }
    bool getImageVertFlip() const override { return attributeSource().getImageVertFlip(); }
    void setImageVertFlip(bool flip) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setImageVertFlip(flip); });
    }
    const PWLocation& getImageLocation() const override { return attributeSource().getImageLocation(); }
    void setImageLocation(const PWLocation& location) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setImageLocation(location); });
    }
    std::pair<double, double> getImageScaleFactors() const override
    {
        return attributeSource().getImageScaleFactors();
    }
    // Passes both factors on in one call per target, while the two setters below change one factor
    // each. None of them looks at the aspect lock here; any coupling of width and height is up to
    // the target.
    void setImageScaleFactors(const std::pair<double, double>& factors) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setImageScaleFactors(factors); });
    }
    void setImageWidthScaleFactor(double factor) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setImageWidthScaleFactor(factor); });
    }
    void setImageHeightScaleFactor(double factor) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setImageHeightScaleFactor(factor); });
    }
    bool getImageScaleAspectLocked() const override { return attributeSource().getImageScaleAspectLocked(); }
    void setImageScaleAspectLocked(bool locked) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setImageScaleAspectLocked(locked); });
    }
    bool isImageAtNaturalScale() const override { return attributeSource().isImageAtNaturalScale(); }
    bool getHasShadow() const override { return attributeSource().getHasShadow(); }
    void setHasShadow(bool on) override { applyAttribute([&](PWAttribute_IF& target) { target.setHasShadow(on); }); }
    const ColourVal& getShadowColour() const override { return attributeSource().getShadowColour(); }
    void setShadowColour(const ColourVal& colour) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setShadowColour(colour); });
    }
    const double& getShadowAngle() const override { return attributeSource().getShadowAngle(); }
    void setShadowAngle(double angle) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setShadowAngle(angle); });
    }
    const double& getShadowBlur() const override { return attributeSource().getShadowBlur(); }
    void setShadowBlur(double blur) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setShadowBlur(blur); });
    }
    const double& getShadowOffset() const override { return attributeSource().getShadowOffset(); }
    void setShadowOffset(double offset) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setShadowOffset(offset); });
    }
    const double& getShadowAlpha() const override { return attributeSource().getShadowAlpha(); }
    void setShadowAlpha(double alpha) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setShadowAlpha(alpha); });
    }
    // A pure virtual attribute added to PWAttribute_IF needs a forwarding pair like this one, or
    // the element classes stay abstract unless they define it themselves.
    const double& getOverallAlpha() const override { return attributeSource().getOverallAlpha(); }
    void setOverallAlpha(double alpha) override
    {
        applyAttribute([&](PWAttribute_IF& target) { target.setOverallAlpha(alpha); });
    }

protected:
    /// Starts with no parent, no children and no observers; the deep copy of the children is
    /// left to cloneChildrenFrom, once the derived part exists.
    DENodeBase(const DENodeBase&) : SubjectBaseImpl<DE_IF, DEObserver_IF>() {}

    /// Appends a clone of every child of the source, in order.
    void cloneChildrenFrom(const DENodeBase& source);
    /// Tells every observer, in attachment order, through the given operation.
    void notify(void (DEObserver_IF::*operation)(DE_IF*));
    /// Writes every child through its own persist, in order.
    void writeChildren(Archiver_IF& archiver) const;

    // The object that the attribute getters above ask. It must not be this node itself, whose
    // getters would come straight back here and recurse without end. It also has to outlive the
    // call, because many getters pass on references into it.
    virtual const PWAttribute_IF& attributeSource() const = 0;
    // Runs the change on each object that should take it. Handing it this node would loop, since
    // every setter calls applyAttribute again. A target may be another element, whose setter then
    // spreads the change to its own targets; that is how it can reach the contents of nested
    // groups.
    virtual void applyAttribute(const std::function<void(PWAttribute_IF&)>& change) = 0;

private:
    // Not owned. The destructor does not take this node out of the parent's list, so a child still
    // attached goes through deleteChild or detachChild rather than being deleted directly.
    DE_IF* m_parent = nullptr;
    // Owning although the pointers are raw: an entry removed without passing to an owner leaks,
    // and an element listed in two nodes is deleted twice.
    DEChildList m_children;
};

/// "x", "y" and "angle" of an element's location, fixed point with six decimals.
void addLocationAttributes(PlainAttributes& attributes, const PWLocation& location);
/// An element's location from "x", "y" and "angle", each narrowed to single precision; an
/// absent attribute gives 0.
PWLocation readLocationAttributes(const AttributeList& attributes);

/// The default graphic style, for elements that have no style of their own to answer with.
const GraphicStyle& defaultGraphicStyle();

} // namespace Q7_NS
