// Scopes the picture-conversion tests share: conversions off the calling thread, and a listener
// that counts what the conversions tell.
#pragma once

#include "integration/images/q7_image_conversion.h"

#include <memory>

namespace pw_test {

/// Converts pictures off the calling thread for the scope, as the desktop program does.
class ScopedAsynchronousConversions {
public:
    ScopedAsynchronousConversions() { Q7_NS::ImageConversions::setAsynchronous(true); }
    ~ScopedAsynchronousConversions() { Q7_NS::ImageConversions::setAsynchronous(false); }
    ScopedAsynchronousConversions(const ScopedAsynchronousConversions&) = delete;
    ScopedAsynchronousConversions& operator=(const ScopedAsynchronousConversions&) = delete;
};

/// Counts the conversions started and ended while it listens.
class CountingListener : public Q7_NS::ImageConversionListener_IF {
public:
    CountingListener() { Q7_NS::ImageConversions::addListener(this); }
    ~CountingListener() override { Q7_NS::ImageConversions::removeListener(this); }
    CountingListener(const CountingListener&) = delete;
    CountingListener& operator=(const CountingListener&) = delete;
    void conversionStarted(const std::shared_ptr<Q7_NS::ImageConversion>&) override { ++started; }
    void conversionEnded(const std::shared_ptr<Q7_NS::ImageConversion>&) override { ++ended; }
    int started = 0;
    int ended = 0;
};

} // namespace pw_test
