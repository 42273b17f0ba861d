// The main of every test suite: GoogleTest's, in a run that owns the process's copy and drag
// managers as the program's does, from before the first test to after the last, so that what
// their clipboards hold goes before main returns.

#include "support/test_main.h"

#include "application/q7_process_managers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

/// main's own owners, while main runs; a process that leaves through exit() (a death test's)
/// takes nothing of them apart.
std::unique_ptr<Q7_NS::ProcessManagers>* g_managers = nullptr;

} // namespace

namespace pw_test {

ProcessManagersAside::ProcessManagersAside()
{
    if (g_managers != nullptr)
        g_managers->reset();
}

ProcessManagersAside::~ProcessManagersAside()
{
    if (g_managers != nullptr)
        *g_managers = std::make_unique<Q7_NS::ProcessManagers>();
}

} // namespace pw_test

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    auto managers = std::make_unique<Q7_NS::ProcessManagers>();
    g_managers = &managers;
    const int result = RUN_ALL_TESTS();
    managers.reset();
    g_managers = nullptr;
    return result;
}
