#pragma once

#include "core_engine/foundation/q7_subject_observer.h"

namespace Q7_NS {

/// The working units a user can choose, by their stored index.
enum WorkingUnits : int {
    kUnitsMillimetres = 0,
    kUnitsInches = 1,
    kUnitsInchesFractions = 2,
    kUnitsPoints = 3,
    kUnitsPicas = 4,
};

/// Millimetres in one of the working units (1, 25.4, 25.4, 25.4 / 72, 25.4 / 6); 1 for an index
/// outside the table, so that a stored index no unit has reads as millimetres.
double millimetresPerUnit(int units);

class AppRuntimeConfigObserver_IF;

/// The subject side of the run-time configuration's notifications.
class AppRuntimeConfigSubject_IF : public SubjectBase_IF<AppRuntimeConfigObserver_IF> {
public:
    ~AppRuntimeConfigSubject_IF() override = default;
};

/// Told when the working units change (rulers, palettes, the window's unit chooser).
class AppRuntimeConfigObserver_IF : public ObserverBase_IF<AppRuntimeConfigSubject_IF> {
public:
    ~AppRuntimeConfigObserver_IF() override = default;

    /// The configuration passes only itself; the observer reads the units back.
    virtual void receiveUnitChange(AppRuntimeConfigSubject_IF&) {}
};

/// The application's run-time configuration: the working units, with observers, and the zoom
/// limits and fit factors of document views.
class AppRuntimeConfig : public SubjectBaseImpl<AppRuntimeConfigSubject_IF, AppRuntimeConfigObserver_IF> {
public:
    /// Zoom limits in per cent.
    static constexpr double kMaximumZoom = 10000.0;
    static constexpr double kMinimumZoom = 1.0;
    /// What is fitted into a view takes this share less of it.
    static constexpr double kFitFactor = 1.05;
    static constexpr double kPageWidthFitFactor = 1.05 * 1.1;
    /// Millimetres of pasteboard shown around the document's spreads.
    static constexpr double kViewMargin = 10.0;

    /// 0 millimetres, 1 inches, 2 decimal inches, 3 points, 4 picas.
    int getWorkingUnits() const { return m_WorkingUnits; }
    /// Stores the units and tells nobody: whoever changes them asks for notifyUnitChange after.
    void setWorkingUnits(int units) { m_WorkingUnits = units; }
    /// Tells every observer receiveUnitChange.
    void notifyUnitChange();

private:
    int m_WorkingUnits = kUnitsMillimetres;
};

} // namespace Q7_NS
