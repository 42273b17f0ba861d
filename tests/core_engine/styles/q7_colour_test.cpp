/*
 * Checks how colours are made, compared, stored and read by ColourManagerBody, a singleton that
 * numbers colour spaces and gives each ColourVal the index of its space. Space 1 is calibrated
 * RGB, which the stock colours use; further spaces get later numbers when a colour or a stored
 * definition first brings them in. Tests that expect exact numbers depend on the fixture
 * installing a fresh fake platform beforehand. Reading takes the space from the index passed in
 * and the components from attributes, with black as the answer to input that can't be used.
 */
#include "core_engine/styles/q7_colour.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "support/fake_colours.h"
#include "support/persisted.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace Q7_NS::test {
namespace {

class ColourTest : public ::testing::Test {
protected:
    // Starts the space numbering over. Without it, a space met in an earlier test would keep its
    // index, and the tests that expect 2 for the first new one would depend on their order.
    void SetUp() override { FakeColourManager::install(); }
    ColourManagerBody& body() { return ColourManagerBody::instance(); }

    // The platform colour is a local that ends with this call, while the tests go on using the
    // result, so the ColourVal has to stand without it.
    ColourVal colourIn(const char* name, const char* id, std::vector<double> components)
    {
        FakePlatformColour value{name, id, std::move(components)};
        return body().colourFromPlatformColour(&value);
    }
};

TEST_F(ColourTest, StockColourTableMatchesTheThirtyColours)
{
    struct Row { int id; double r, g, b; };
    // Ids 2 to 20 are greys falling by 0.05, that is 1.05 - 0.05 * id: id 2 gives 0.95, id 11
    // gives 0.5 and id 20 gives 0.05. Other tests lean on 1 as black, 21 as red and 29 for its
    // full green component.
    const Row kRows[] = {
        {0, 1, 1, 1}, {1, 0, 0, 0}, {2, 0.95, 0.95, 0.95}, {3, 0.9, 0.9, 0.9}, {4, 0.85, 0.85, 0.85},
        {5, 0.8, 0.8, 0.8}, {6, 0.75, 0.75, 0.75}, {7, 0.7, 0.7, 0.7}, {8, 0.65, 0.65, 0.65},
        {9, 0.6, 0.6, 0.6}, {10, 0.55, 0.55, 0.55}, {11, 0.5, 0.5, 0.5}, {12, 0.45, 0.45, 0.45},
        {13, 0.4, 0.4, 0.4}, {14, 0.35, 0.35, 0.35}, {15, 0.3, 0.3, 0.3}, {16, 0.25, 0.25, 0.25},
        {17, 0.2, 0.2, 0.2}, {18, 0.15, 0.15, 0.15}, {19, 0.1, 0.1, 0.1}, {20, 0.05, 0.05, 0.05},
        {21, 1, 0, 0}, {22, 0, 1, 0}, {23, 0, 0, 1}, {24, 0, 1, 1}, {25, 1, 0, 1}, {26, 1, 1, 0},
        {27, 0.5, 0, 0.5}, {28, 1, 0.5, 0}, {29, 0.5, 1, 0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.id);
        const ColourVal& colour = body().getStockColour(row.id);
        ASSERT_EQ(colour.getComponentCount(), 3u);
        // The comparison is exact, so the stored component must be the same double as the literal.
        // Greys computed by repeated subtraction could miss it in the last bits.
        EXPECT_EQ(colour.getComponent(0), row.r);
        EXPECT_EQ(colour.getComponent(1), row.g);
        EXPECT_EQ(colour.getComponent(2), row.b);
        EXPECT_EQ(colour.colourspaceIndex, 1);
        EXPECT_EQ(colour.get()->getColourSpaceId(), kCalibratedRGBColourSpaceId);
    }
    // Valid ids run from 0 to 29; these are the first values outside at either end.
    EXPECT_THROW(body().getStockColour(30), std::out_of_range);
    EXPECT_THROW(body().getStockColour(-1), std::out_of_range);
}

TEST_F(ColourTest, FirstNewColourSpaceAfterStockColoursIsTwoAndNamesIdentifySpaces)
{
    // Index 1 is already taken by calibrated RGB, so the first other space gets 2. The second CMYK
    // colour has other components but the same space name, and finds 2 again instead of adding a
    // 3.
    const ColourVal cmyk = colourIn(FakeColourManager::kDeviceCMYK, kDeviceCMYKColourSpaceId, {0, 1, 0, 0});
    EXPECT_EQ(cmyk.colourspaceIndex, 2);
    const ColourVal again = colourIn(FakeColourManager::kDeviceCMYK, kDeviceCMYKColourSpaceId, {1, 0, 0, 0});
    EXPECT_EQ(again.colourspaceIndex, 2);
    // A new space doesn't disturb the RGB index, even when the RGB colour is made afterwards.
    EXPECT_EQ(body().makeRGBColour(0.1, 0.2, 0.3).colourspaceIndex, 1);

    const ColourspaceDef def = body().getColourspaceDef(2);
    EXPECT_EQ(def.name, FakeColourManager::kDeviceCMYK);
    EXPECT_EQ(def.context, "osx");
    EXPECT_EQ(def.id, kDeviceCMYKColourSpaceId);
    // This fake space brings no profile data, and the definition records that as size 0 rather
    // than failing.
    EXPECT_EQ(def.profileSize, 0u);
    EXPECT_THROW(body().getColourspaceDef(99), std::out_of_range);
}

TEST_F(ColourTest, ColourSpaceWithoutProfileIsLoggedAsZeroSized)
{
    // The capture must exist before the colour is made, because the message is written while its
    // space is being entered. The expected text stops at "line ", so the number after it may
    // change freely.
    ScopedLogCapture log;
    colourIn(FakeColourManager::kDeviceRGB, kDeviceRGBColourSpaceId, {1, 0, 0});
    EXPECT_TRUE(log.contains("ColourManagerBody::getColourspaceIndex() zero sized colour profile, line "));
}

TEST_F(ColourTest, UnusablePlatformColourGivesBlack)
{
    // Null is accepted and answered with stock colour 1, so callers get a usable colour and no
    // exception.
    const ColourVal colour = body().colourFromPlatformColour(nullptr);
    EXPECT_EQ(colour, body().getStockColour(1));
}

TEST_F(ColourTest, EqualityAndOrderUseTheTolerance)
{
    struct Case { const char* name; ColourVal a; ColourVal b; bool equal; bool less; };
    const ColourVal half = body().makeRGBColour(0.5, 0.5, 0.5);
    // A difference of 5e-7 counts as equal, one of 0.002 does not. The space index is compared
    // before the components: half, in space 1, sorts before the same numbers in device RGB, which
    // has a later index. Within one space, a colour that runs out of components first sorts first.
    const Case kCases[] = {
        {"within 1e-6", half, body().makeRGBColour(0.5 + 5e-7, 0.5, 0.5), true, false},
        {"differs in the third component", half, body().makeRGBColour(0.5, 0.5, 0.502), false, true},
        {"larger first component", body().makeRGBColour(0.6, 0, 0), half, false, false},
        {"smaller index decides",
         half, colourIn(FakeColourManager::kDeviceRGB, kDeviceRGBColourSpaceId, {0.5, 0.5, 0.5}), false, true},
        {"fewer components in the same space",
         colourIn(FakeColourManager::kGenericRGB, kCalibratedRGBColourSpaceId, {0.5}), half, false, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a < c.b, c.less);
        // Equal colours must not sort before one another in either direction, or an ordered
        // container would keep them as two entries.
        if (c.equal) {
            EXPECT_FALSE(c.b < c.a);
        }
    }
}

TEST_F(ColourTest, CopiesShareTheColourAndKeepItAfterTheOriginalGoes)
{
    // Declared outside the block so that it outlives the original. Both hold the same object, and
    // reading it after the block shows that the copy keeps it alive.
    ColourVal copy;
    {
        const ColourVal original = body().makeRGBColour(0.25, 0.5, 0.75);
        copy = original;
        EXPECT_EQ(copy.get(), original.get());
    }
    EXPECT_EQ(copy.getComponent(2), 0.75);
}

TEST_F(ColourTest, AStoredColourReadAgainIsTheColourReadBefore)
{
    const AttributeList grey = {{"comp0", "0.5"}, {"comp1", "0.5"}, {"comp2", "0.5"}};
    const ColourVal first = body().deserialiseColour(grey, -1);
    const ColourVal again = body().deserialiseColour(grey, -1);
    // Compares the pointers: a second object with equal components would fail. Attributes that
    // match an earlier read give back the object made then.
    EXPECT_EQ(again.get(), first.get());
    EXPECT_EQ(again.colourspaceIndex, first.colourspaceIndex);

    // Another component, or the same components in another space, is a colour of its own.
    const ColourVal other = body().deserialiseColour({{"comp0", "0.5"}, {"comp1", "0.5"}, {"comp2", "0.25"}}, -1);
    // The components and the space both decide whether a colour is shared; leaving either out
    // would hand back a wrong colour.
    EXPECT_NE(other.get(), first.get());
    EXPECT_EQ(other.getComponent(2), 0.25);
    // Made for its space index, which the next read passes in. The three grey components are then
    // read in the CMYK space.
    const ColourVal cmyk = colourIn(FakeColourManager::kDeviceCMYK, kDeviceCMYKColourSpaceId, {0.5, 0.5, 0.5, 0.0});
    const ColourVal inSpace = body().deserialiseColour(grey, cmyk.colourspaceIndex);
    EXPECT_NE(inSpace.get(), first.get());
    EXPECT_EQ(inSpace.colourspaceIndex, cmyk.colourspaceIndex);

    // Reading many colours keeps a bounded number, and each still reads as stored.
    for (int step = 0; step < 600; ++step) {
        const double red = step / 1000.0;
        const ColourVal read = body().deserialiseColour({{"comp0", std::to_string(red)}}, -1);
        ASSERT_FLOAT_EQ(static_cast<float>(read.getComponent(0)), static_cast<float>(red)) << step;
    }
    // Grey must read correctly whether its object is still kept or has to be made again, so here
    // the value is compared and not the pointer.
    EXPECT_EQ(body().deserialiseColour(grey, -1).getComponent(1), double(0.5f));
}

TEST_F(ColourTest, ReadingComponentsClampsIgnoresExtrasAndDefaultsToZero)
{
    // The index argument decides the space, not the "space" attribute: -1 gives space 1 although 7
    // is stored. 1.5 is clamped to 1 and -0.25 to 0, and the absent comp2 reads as 0. The entries
    // for comp3, comp8 and compX lie outside the three RGB components, so even "nan" does no harm
    // to the result.
    const AttributeList attributes = {{"space", "7"}, {"comp0", "1.5"}, {"comp1", "-0.25"},
                                      {"comp8", "0.9"}, {"comp3", "nan"}, {"compX", "0.5"}};
    const ColourVal colour = body().deserialiseColour(attributes, -1);
    EXPECT_EQ(colour.colourspaceIndex, 1);
    EXPECT_EQ(colour.getComponent(0), 1.0);
    EXPECT_EQ(colour.getComponent(1), 0.0);
    EXPECT_EQ(colour.getComponent(2), 0.0);
}

TEST_F(ColourTest, RgbWordReadsSinglePrecisionComponents)
{
    const ColourVal colour = body().deserialiseColour({{"comp0", "0.2"}, {"comp1", "0.4"}, {"comp2", "0.6"}}, -1);
    EXPECT_EQ(colour.get()->getColourSpaceId(), kCalibratedRGBColourSpaceId);
    // The text is read as a float and then widened, which gives about 0.200000003. A comparison
    // with the double 0.2 would fail.
    EXPECT_EQ(colour.getComponent(0), double(0.2f));
    EXPECT_EQ(colour.getComponent(1), double(0.4f));
    EXPECT_EQ(colour.getComponent(2), double(0.6f));
}

TEST_F(ColourTest, UnknownIndexLogsTwiceAndGivesBlack)
{
    ScopedLogCapture log;
    // No space has index 0, since numbering begins at 1. The stored component is dropped too: the
    // result is black, not a dark red.
    const ColourVal colour = body().deserialiseColour({{"comp0", "0.5"}}, 0);
    EXPECT_TRUE(log.contains("ColourManagerBody::deserialiseColour() INVALID COLOURSPACE INDEX: 0, line "));
    EXPECT_TRUE(log.contains("ColourManagerBody::deserialiseColour() PROBLEM LOADING: USING DEFAULT BLACK COLOUR, line "));
    EXPECT_EQ(colour, body().getStockColour(1));
}

TEST_F(ColourTest, WriteThenReadReproducesIndexAndComponents)
{
    const ColourVal cmyk = colourIn(FakeColourManager::kDeviceCMYK, kDeviceCMYKColourSpaceId, {0.1, 0.2, 0.3, 0.4});
    AttributeList attributes;
    body().serialiseColour(cmyk, attributes);
    // One entry for the space and one for each of the four CMYK components, in that order and with
    // six decimals. The space is written as its index in this session's table.
    ASSERT_EQ(attributes.size(), 5u);
    EXPECT_EQ(attributes[0], (Attribute{"space", "2"}));
    EXPECT_EQ(attributes[1], (Attribute{"comp0", "0.100000"}));
    EXPECT_EQ(attributes[4], (Attribute{"comp3", "0.400000"}));

    const ColourVal back = body().deserialiseColour(attributes, cmyk.colourspaceIndex);
    EXPECT_EQ(back.colourspaceIndex, cmyk.colourspaceIndex);
    // This equality has a tolerance, which absorbs the small rounding of a trip through text.
    EXPECT_EQ(back, cmyk);
}

TEST_F(ColourTest, RegisteringStoredSpacesFindsThemByName)
{
    const std::string profile = fakeProfile("Scanner RGB", 3);
    // The context names a different platform on purpose; the table stores its own "osx" in its
    // place but keeps the id.
    ColourspaceDef stored("some-other-platform", "NSCustomColorSpace",
                          reinterpret_cast<const uint8_t*>(profile.data()), profile.size());
    const int64_t first = body().registerColourspace(stored);
    // Registering the same definition again finds the existing entry, so loading a document twice
    // doesn't lengthen the table.
    EXPECT_EQ(body().registerColourspace(stored), first);
    const ColourspaceDef def = body().getColourspaceDef(first);
    EXPECT_EQ(def.name, "Scanner RGB");
    EXPECT_EQ(def.context, "osx");
    EXPECT_EQ(def.id, "NSCustomColorSpace");
    // The table keeps the platform's copy of the profile, not the document's bytes.
    EXPECT_NE(def.profile, stored.profile);
    // Built with an explicit size, because profile bytes need not end in a zero. The contents
    // match although the pointers differ.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(def.profile), def.profileSize), profile);

    const ColourVal colour = body().deserialiseColour({{"comp0", "0.5"}, {"comp1", "0.25"}, {"comp2", "1"}}, first);
    EXPECT_EQ(colour.colourspaceIndex, first);
    EXPECT_EQ(colour.getComponentCount(), 3u);

    // With no profile bytes the space is found from its id alone.
    ColourspaceDef standard("osx", kDeviceCMYKColourSpaceId, nullptr, 0);
    EXPECT_EQ(body().getColourspaceDef(body().registerColourspace(standard)).name, FakeColourManager::kDeviceCMYK);
}

TEST_F(ColourTest, DamagedProfileFallsBackToTheStandardSpaceOfItsId)
{
    const std::string junk = "not a profile";
    // The id is a valid one, so the space can still be settled once the bytes are rejected. The
    // rejection is logged, and the index returned leads to the standard space.
    ColourspaceDef stored("osx", kDeviceRGBColourSpaceId, reinterpret_cast<const uint8_t*>(junk.data()), junk.size());
    ScopedLogCapture log;
    const int64_t index = body().registerColourspace(stored);
    EXPECT_EQ(body().getColourspaceDef(index).name, FakeColourManager::kDeviceRGB);
    EXPECT_TRUE(log.contains("ColourManagerBody::registerColourspace() unusable colour profile"));
}

TEST_F(ColourTest, ColourspaceDefPersistsAndReads)
{
    // A fresh definition carries the word "unset" as its name and also as its profile bytes, so
    // its profile is not empty.
    ColourspaceDef unset;
    EXPECT_EQ(unset.name, "unset");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(unset.profile), unset.profileSize), "unset");

    const uint8_t bytes[] = {'a', 'b', 'c'};
    ColourspaceDef def("osx", kDeviceRGBColourSpaceId, bytes, 3);
    const std::string xml = persisted(def);
    // The id is spelled out here instead of taken from the constant, which pins the stored text: a
    // changed constant would show up as a failure. Attributes after the id are left open.
    EXPECT_NE(xml.find("<Colourspace context=\"osx\" id=\"NSDeviceRGBColorSpace\""), std::string::npos);
    EXPECT_NE(xml.find("</Colourspace>"), std::string::npos);

    ColourspaceDef read;
    // An unknown attribute is passed over, and reading attributes leaves the name as it was.
    read.readAttributes({{"context", "osx"}, {"id", "NSDeviceCMYKColorSpace"}, {"other", "x"}});
    EXPECT_EQ(read.context, "osx");
    EXPECT_EQ(read.id, "NSDeviceCMYKColorSpace");
    EXPECT_EQ(read.name, "unset");
}

TEST_F(ColourTest, ConvertColourGivesCalibratedRgb)
{
    // One grey component becomes three RGB ones, and the result moves to space 1.
    const ColourVal grey = colourIn(FakeColourManager::kDeviceGrey, kDeviceWhiteColourSpaceId, {0.5});
    const ColourVal rgb = body().convertColour(grey);
    EXPECT_EQ(rgb.colourspaceIndex, 1);
    EXPECT_EQ(rgb.getComponentCount(), 3u);
    EXPECT_EQ(rgb.getComponent(1), 0.5);
}

} // namespace
} // namespace Q7_NS::test

namespace Q7_NS::test {
namespace {

// Uses no fixture, so the test installs the fake platform itself.
TEST(ColourManagerBodyReset, WithoutAFactoryFailsAndKeepsTheRegistryUsable)
{
    FakeColourManager::install();
    {
        // With no factory to build from, reset has to throw before it gives up the old table; the
        // stock colour read next depends on that table still being there.
        const ColourPlatformSeam::Scoped none(nullptr);
        EXPECT_THROW(ColourManagerBody::instance().reset(), Q7ProgramError);
        EXPECT_EQ(ColourManagerBody::instance().getStockColour(1).colourspaceIndex, 1);
    }
    // Leaves the singleton built on a working platform again, for this check and for the tests
    // that follow.
    FakeColourManager::install();
    EXPECT_EQ(ColourManagerBody::instance().getStockColour(29).getComponent(1), 1.0);
}

} // namespace
} // namespace Q7_NS::test
