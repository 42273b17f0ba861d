#pragma once

#include "application/q7_new_document.h"
#include "ui/documents/DocumentProxy.h"

#include <gtest/gtest.h>

#include <memory>

namespace pw_test {

/// A new untitled document of one page, as File > New makes it; a test that cannot make it
/// fails.
inline std::unique_ptr<Q7_NS::DocumentProxy> onePageDocument(Q7_NS::ApplicationManagerImpl& manager)
{
    Q7_NS::NewDocumentSettings settings;
    settings.pageCount = 1;
    QString error;
    auto proxy = Q7_NS::DocumentProxy::createNew(settings, manager, error);
    EXPECT_TRUE(proxy) << error.toStdString();
    return proxy;
}

} // namespace pw_test
