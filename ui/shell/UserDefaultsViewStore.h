#pragma once

#include "core_engine/presentation/q7_view_defaults.h"

namespace Q7_NS {

class PWUserDefaultsManager;

/// The view settings new document windows start from, read from and written to the user
/// defaults, so that the view options window and the windows agree.
class UserDefaultsViewStore final : public ViewDefaultsStore_IF {
public:
    /// The manager (not owned) outlives the store.
    explicit UserDefaultsViewStore(PWUserDefaultsManager& defaults) : m_defaults(&defaults) {}

    ViewDefaults read() const override;
    void setSnapToGridOn(bool on) override;
    void setSnapToMarginsOn(bool on) override;

private:
    PWUserDefaultsManager* m_defaults;
};

} // namespace Q7_NS
