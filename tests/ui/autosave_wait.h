#pragma once

#include "ui/documents/DiskTask.h"
#include "ui/documents/DocumentProxy.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace pw_test {

/// The document's autosave (committed on a worker), waited for: whether it was written; false
/// when none began (nothing to write, a drag, a conversion, a save under way).
inline bool autosaveAndWait(Q7_NS::DocumentProxy& proxy)
{
    auto written = std::make_shared<std::optional<bool>>();
    if (!proxy.autosave([written](bool ok) { *written = ok; }))
        return false;
    EXPECT_TRUE(QTest::qWaitFor([written] { return written->has_value(); }, 10000)) << "the autosave ended";
    return written->value_or(false);
}

/// What the document's autosave still does on the disk (a commit, its removal after a save or a
/// close, its lock let go), waited for and its ends taken.
inline void autosaveDiskSettled(Q7_NS::DocumentProxy& proxy)
{
    EXPECT_TRUE(proxy.autosaves().waitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(10)))
        << "the autosave's work on the disk ended";
    QCoreApplication::sendPostedEvents(&proxy.autosaves(), QEvent::MetaCall);
}

/// What documents that went left on the disk (an autosave's lock, its removal), waited for.
inline void documentsDiskSettled()
{
    EXPECT_TRUE(Q7_NS::DiskTask::endAll(std::chrono::steady_clock::now() + std::chrono::seconds(10)))
        << "the documents' work on the disk ended";
}

} // namespace pw_test
