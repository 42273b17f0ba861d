/*
 * Passes the parent to QWidget and leaves painting and events to it.
 */
#include "uikit/PWNonVibrantView.h"

PWNonVibrantView::PWNonVibrantView(QWidget* parent)
    : QWidget(parent)
{
}

PWNonVibrantView::~PWNonVibrantView() = default;
