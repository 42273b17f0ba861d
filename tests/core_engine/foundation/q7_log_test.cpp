/*
 * Checks that log lines are formatted like printf, reach the sink in force, and are not shortened.
 * ScopedLogCapture takes the sink's place for its lifetime and then puts back the one it found.
 */
#include "core_engine/foundation/q7_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Q7_NS;

TEST(Q7Log, CaptureCollectsFormattedLinesAndRestoresTheSinkAfterwards)
{
    std::vector<std::string> outer;
    const LogSink previous = setLogSink([&outer](const std::string& line) { outer.push_back(line); });
    {
        ScopedLogCapture capture;
        q7Log("ColourManagerBody::getColourspaceIndex() zero sized colour profile, line %d", 42);
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0], "ColourManagerBody::getColourspaceIndex() zero sized colour profile, line 42");
        EXPECT_TRUE(capture.contains("zero sized colour profile"));
        EXPECT_FALSE(capture.contains("line 43"));
    }
    q7Log("after, line %d", 1);
    // The sink refers to the local vector, so the previous one must be back before the test ends.
    setLogSink(previous);
    // The captured line is absent here: a capture does not pass lines on.
    EXPECT_EQ(outer, (std::vector<std::string>{"after, line 1"}));
}

TEST(Q7Log, LongLinesAreNotCut)
{
    ScopedLogCapture capture;
    const std::string reason(3000, 'x');
    q7Log("Flow::relayout() %s, line %d", reason.c_str(), 7);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "Flow::relayout() " + reason + ", line 7");
}
