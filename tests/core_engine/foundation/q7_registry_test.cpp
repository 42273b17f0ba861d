/*
 * Checks a keyed registry that is filled by static Registration objects while the program starts.
 * The first entry under a key wins, and a later one is refused and its key remembered. The
 * registry also owns its values, releasing them when it is destroyed.
 */
#include "core_engine/foundation/q7_registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

using Makers = Registry<long, std::function<std::string()>>;

// Being a function-local static, the registry is built on the first call, so it exists before any
// registration uses it, whatever the order of initialisation.
Makers& makers()
{
    static Makers registry;
    return registry;
}

// Two parts registering themselves from their own files, and a third under a taken key.
const Registration<Makers> kSecond{makers(), 20L, [] { return std::string("second"); }};
const Registration<Makers> kFirst{makers(), 10L, [] { return std::string("first"); }};
// Within one file these objects are initialised from top to bottom, so key 20 already belongs to
// kSecond.
const Registration<Makers> kTaken{makers(), 20L, [] { return std::string("usurper"); }};

TEST(Registry, PartsAddThemselvesBeforeMainAndTheFirstUnderAKeyStays)
{
    EXPECT_TRUE(kFirst.added());
    EXPECT_TRUE(kSecond.added());
    EXPECT_FALSE(kTaken.added());
    EXPECT_EQ(makers().refusedKeys(), (std::vector<long>{20})) << "the clash is kept for the program to report";
    EXPECT_EQ(makers().keys(), (std::vector<long>{10, 20})) << "walked in key order, not registration order";
    EXPECT_EQ(makers().get(20)(), "second");
    EXPECT_EQ(makers().find(30), nullptr);
    try {
        makers().get(30);
        ADD_FAILURE() << "found";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "ObjectIndexMap::getObject(): Object not found with requested index");
    }

    EXPECT_TRUE(makers().add(30, [] { return std::string("late"); }));
    EXPECT_TRUE(makers().remove(30));
    EXPECT_FALSE(makers().remove(30));
    // The late entry is gone again, leaving keys 10 and 20.
    EXPECT_EQ(makers().size(), 2u);
}

TEST(Registry, HoldsOwnersThatGoWithIt)
{
    auto counter = std::make_shared<int>(0);
    {
        Registry<int, std::shared_ptr<int>> owners;
        owners.add(1, counter);
        EXPECT_FALSE(owners.add(1, std::make_shared<int>(5)));
        // One count is the local pointer and one the registry's copy, so the refused add did not
        // replace the value.
        EXPECT_EQ(counter.use_count(), 2);
    }
    EXPECT_EQ(counter.use_count(), 1);
}

} // namespace
} // namespace Q7_NS::test
