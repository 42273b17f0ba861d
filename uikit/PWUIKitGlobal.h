#pragma once

// Marks the classes that PW_UIKit exports; everything else in the library stays hidden.
#include <QtCore/qglobal.h>

#if defined(PW_UIKIT_LIBRARY)
#define PW_UIKIT_EXPORT Q_DECL_EXPORT
#else
#define PW_UIKIT_EXPORT Q_DECL_IMPORT
#endif
