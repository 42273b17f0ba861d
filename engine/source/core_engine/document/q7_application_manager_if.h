#pragma once

#include "core_engine/foundation/q7_seam.h"

#include <memory>

namespace Q7_NS {

class RenderImage_IF;

/// The application's image resources by id.
enum ApplicationImageId : int {
    kImageToolIconImage = 0,
    kPointerIconImage = 1,
    kBrokenImagePlaceholderImage = 2,
};

/// The working units a user can choose, by their stored index.
enum WorkingUnits : int {
    kUnitsMillimetres = 0,
    kUnitsInches = 1,
    kUnitsInchesFractions = 2,
    kUnitsPoints = 3,
    kUnitsPicas = 4,
};

/// The application-wide settings that the document model reads. The application shell's
/// manager implements it and hands it to the engine's start-up; with none installed the
/// document model works in millimetres.
class ApplicationManager_IF {
public:
    virtual ~ApplicationManager_IF() = default;

    /// 0 millimetres, 1 and 2 inches, 3 points, 4 picas.
    virtual int getWorkingUnits() const = 0;
    /// The image resource registered under an id (ApplicationImageId), not owned; null when
    /// none is. A manager without image resources keeps this answer.
    virtual const RenderImage_IF* getImage(int id) const
    {
        (void)id;
        return nullptr;
    }
};

using ApplicationManagerSeam = Seam<std::shared_ptr<ApplicationManager_IF>>;

/// The installed application manager; null when none is.
ApplicationManager_IF* applicationManager();

/// The installed manager's image under the id; null when no manager is installed or it has
/// no such image.
const RenderImage_IF* applicationImage(int id);

/// The installed manager's working units, millimetres when none is installed.
int currentWorkingUnits();

} // namespace Q7_NS
