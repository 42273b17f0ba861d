/*
 * Converts lengths in the chosen working unit to millimetres by table lookup, so 36 points give 36
 * × 25.4 / 72 = 12.7, and relays unit changes to observers.
 */
#include "core_engine/document/q7_app_runtime_config.h"

#include <array>

namespace Q7_NS {

double millimetresPerUnit(int units)
{
    static constexpr std::array<double, 5> kMillimetres{1.0, 25.4, 25.4, 25.4 / 72.0, 25.4 / 6.0};
    return units >= 0 && units < static_cast<int>(kMillimetres.size()) ? kMillimetres[units] : 1.0;
}

void AppRuntimeConfig::notifyUnitChange()
{
    notifyObservers([this](AppRuntimeConfigObserver_IF& observer) { observer.receiveUnitChange(*this); });
}

} // namespace Q7_NS
