/*
 * Checks that an autosave's origin and its removal note survive being written to bytes and read
 * back, and when a document's file counts as newer than the autosave. The two helpers build stamps
 * and origins that differ only in chosen fields, and tables of them are run through the code under
 * test. An unknown base, an empty optional, is kept apart from a stamp saying that no file was
 * there.
 */
#include "application/q7_autosave_origin.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Q7_NS;

FileStamp stamp(std::int64_t modified, std::int64_t changed)
{
    FileStamp made;
    made.exists = true;
    made.device = 2049;
    // This is 59 short of 2 to the 64th, so the round trip also covers inode numbers beyond the
    // signed 64-bit range.
    made.inode = 18446744073709551557ull;
    made.size = 40960;
    made.modifiedSeconds = modified;
    made.modifiedNanoseconds = 999999999;
    made.changedSeconds = changed;
    made.changedNanoseconds = 1;
    return made;
}

AutosaveOrigin origin(std::string path, std::optional<FileStamp> base, ContentDigest content = {})
{
    AutosaveOrigin made;
    made.documentPath = std::move(path);
    made.base = std::move(base);
    made.content = content;
    return made;
}

TEST(AutosaveOrigin, ReadsBackWhatItWroteAndWhatEarlierVersionsWrote)
{
    struct Case {
        const char* name;
        std::string bytes;
        AutosaveOrigin read;
    };
    const AutosaveOrigin saved = origin("/home/u/Report.pwd", stamp(1717000000, 1717000001));
    const AutosaveOrigin read = origin("/home/u/Read.pwd", stamp(5, 6), ContentDigest::ofBytes("the bytes read"));
    // The line break must not end the document field early, and the literal %41 must not come back
    // as A. The base is present but says the file does not exist, which has to stay different from
    // no base at all.
    const AutosaveOrigin awkward = origin("/home/u/line\nbreak %41 \xC3\xA9t\xC3\xA9.pwd", FileStamp());
    const Case cases[] = {
        {"a saved document", saved.toBytes(), saved},
        {"a document whose bytes were read whole", read.toBytes(), read},
        {"a path with a line break, a percent sign and UTF-8; its file not there", awkward.toBytes(), awkward},
        {"a document never saved", AutosaveOrigin().toBytes(), AutosaveOrigin()},
        {"an earlier version's companion: the path alone", "/home/u/Old report.pwd",
         origin("/home/u/Old report.pwd", std::nullopt)},
        {"an earlier version's companion of a document never saved", "", AutosaveOrigin()},
        {"a field added later is passed over", saved.toBytes() + "owner someone\n", saved},
        {"a base that cannot be read is unknown, and its digest with it",
         "pagewick-autosave-origin\ndocument /a.pwd\nbase 1 2 three 4 5 6 7\ndigest 0123456789abcdef\n",
         origin("/a.pwd", std::nullopt)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AutosaveOrigin found = AutosaveOrigin::fromBytes(c.bytes);
        // The parts are compared first so that a failure shows which one differs; the last line
        // also covers the stamp and digest values.
        EXPECT_EQ(found.documentPath, c.read.documentPath);
        EXPECT_EQ(found.base.has_value(), c.read.base.has_value());
        EXPECT_EQ(found.content.known, c.read.content.known);
        EXPECT_TRUE(found == c.read);
    }
}

TEST(AutosaveOrigin, AFileIsNewerOnlyWhenWrittenAfterTheAutosaveAndNoLongerItsBase)
{
    // The autosave at 2000 divides the cases: rewritten was modified at 3000 and counts as newer,
    // while rewrittenBefore was modified at 1500 and does not, although its change time is 3000. A
    // tie at 2000 counts as newer. The attributes stamp keeps its base's modification time of
    // 1000, so a later change time alone is not a save.
    const FileStamp base = stamp(1000, 1000);
    const FileStamp autosave = stamp(2000, 2000);
    FileStamp rewritten = stamp(3000, 3000);
    rewritten.inode = 7;
    FileStamp rewrittenBefore = stamp(1500, 3000);
    rewrittenBefore.size = 1;
    FileStamp attributes = base;
    attributes.changedSeconds = 3000;
    struct Case {
        const char* name;
        AutosaveOrigin origin;
        std::optional<FileStamp> now;
        bool newer;
    };
    const Case cases[] = {
        {"unchanged", origin("/a.pwd", base), base, false},
        {"saved after the autosave", origin("/a.pwd", base), rewritten, true},
        {"written in the autosave's instant", origin("/a.pwd", base), stamp(2000, 2000), true},
        {"changed before the autosave was made", origin("/a.pwd", base), rewrittenBefore, false},
        {"its attributes changed since", origin("/a.pwd", base), attributes, false},
        {"gone", origin("/a.pwd", base), FileStamp(), false},
        {"not looked at", origin("/a.pwd", base), std::nullopt, false},
        {"base unknown, written after", origin("/a.pwd", std::nullopt), rewritten, true},
        {"base unknown, written before", origin("/a.pwd", std::nullopt), base, false},
        {"never saved", origin("", std::nullopt), rewritten, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileSavedAfterAutosave(c.origin, autosave, c.now), c.newer);
    }
}

TEST(AutosaveRemovalNote, ReadsBackAndRefusesWhatIsNoNote)
{
    const AutosaveRemovalNote declined{"/data/autosave/A-1.xml", "", std::nullopt};
    const AutosaveRemovalNote saved{"/data/autosave/B-2.xml", "/home/u/100%\nsure.pwd", stamp(5, 6)};
    const AutosaveRemovalNote unstamped{"/data/autosave/C-3.xml", "/home/u/c.pwd", std::nullopt};
    for (const AutosaveRemovalNote& note : {declined, saved, unstamped}) {
        const auto read = AutosaveRemovalNote::fromBytes(note.toBytes());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->autosavePath, note.autosavePath);
        EXPECT_EQ(read->savedTo, note.savedTo);
        EXPECT_TRUE(read->saved == note.saved);
    }
    // Refused are empty bytes, a bare path without the heading line, a note that names no
    // autosave, and a path whose escape %4 breaks off after one digit. An origin may be a path
    // alone; a note may not.
    for (const std::string& bytes : {std::string(), std::string("/data/autosave/A-1.xml"),
                                    std::string("pagewick-autosave-removal\nsaved /x.pwd\n"),
                                    std::string("pagewick-autosave-removal\nautosave /a%4\n")})
        EXPECT_FALSE(AutosaveRemovalNote::fromBytes(bytes)) << bytes;
}

} // namespace
