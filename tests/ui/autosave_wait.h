#pragma once

#include "ui/documents/DocumentProxy.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace pw_test {

/// The document's autosave (a job committed on a worker), waited for: whether it was written;
/// false when none began (nothing to write, a drag, a conversion, a save under way).
inline bool autosaveAndWait(Q7_NS::DocumentProxy& proxy)
{
    auto written = std::make_shared<std::optional<bool>>();
    if (!proxy.autosave([written](bool ok) { *written = ok; }))
        return false;
    EXPECT_TRUE(QTest::qWaitFor([written] { return written->has_value(); }, 10000)) << "the autosave ended";
    return written->value_or(false);
}

} // namespace pw_test
