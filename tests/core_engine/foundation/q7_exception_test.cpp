/*
 * Pins down the report text of the exception classes: its layout, its stability when asked for
 * twice, and what survives copying and catching through a base. The dynamic type's name appears in
 * the report, so a handler for a base type still shows which subclass was thrown.
 */
#include "core_engine/foundation/q7_exception.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <typeinfo>

using namespace Q7_NS;

TEST(Q7Exception, ReportHasFiveAlignedLinesNamingTheSubclass)
{
    const Q7DomainError error("PWExtents", "aspectRatio()", "Invalid width or height");
    const std::string expected = std::string("[EXCEPTION RAISED]:\n")
        + "   [EXCEPTION NAME]: " + typeid(Q7DomainError).name() + "\n"
        + "   [CLASS NAME]:     PWExtents\n"
        + "   [METHOD NAME]:    aspectRatio()\n"
        + "   [FURTHER INFO]:   Invalid width or height\n";
    EXPECT_EQ(error.what(), expected);
    // This literal is the Itanium C++ ABI spelling, each name preceded by its length (5 for Q7_NS,
    // 13 for Q7DomainError), so it holds only for compilers using that ABI.
    EXPECT_STREQ(typeid(Q7DomainError).name(), "N5Q7_NS13Q7DomainErrorE");
}

TEST(Q7Exception, WhatRebuildsRatherThanAppends)
{
    const Q7Exception error("Class", "", "reason");
    const std::string first = error.what();
    EXPECT_EQ(std::string(error.what()), first);
    // An empty method name keeps its line, label and padding.
    EXPECT_NE(first.find("\n   [METHOD NAME]:    \n"), std::string::npos);
}

TEST(Q7Exception, CopyKeepsTheTextsAndCatchingAsABaseKeepsTheSubclassName)
{
    const auto raise = [] { throw Q7RangeError("ArraySequence", "checkRange()", rangeErrorText(5, 3)); };
    try {
        raise();
    } catch (const Q7Exception& e) {
        const Q7Exception copy(e);
        EXPECT_EQ(copy.furtherInfo(), "index out of range: 5, current size: 3");
        EXPECT_NE(std::string(e.what()).find(typeid(Q7RangeError).name()), std::string::npos);
    }
    try {
        raise();
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("[CLASS NAME]:     ArraySequence\n"), std::string::npos);
    }
}
