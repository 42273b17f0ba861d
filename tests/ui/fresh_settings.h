#pragma once

#include "application/memory_defaults_store.h"
#include "ui/services/ViewChoiceSettings.h"

#include "application/q7_user_defaults.h"

#include <string>

namespace pw_test {

/// The program's settings in memory as a fresh installation registers them, used by every
/// window while they live.
struct FreshSettings {
    static Q7_NS::test::MemoryDefaultsStore registered()
    {
        Q7_NS::test::MemoryDefaultsStore store;
        Q7_NS::registerUserDefaults(store, Q7_NS::UserDefaultsEnvironment{true, "Sans", std::string("1.0")});
        return store;
    }
    Q7_NS::test::MemoryDefaultsStore store = registered();
    Q7_NS::PWUserDefaultsManager manager{store, std::string("1.0")};
    Q7_NS::ScopedViewChoiceSettings installed{&manager};
};

} // namespace pw_test
