#pragma once

namespace Q7_NS {

/// How a view draws a placed picture: the picture itself, one of the cached display bitmaps
/// (capped near the size given), or nothing. The values are kept in the settings; never change one.
enum ImageDisplayQuality : int {
    kImageQualityFull = 0,        ///< the picture itself
    kImageQualityThumbnail = 4,   ///< a bitmap of at most 400 on its larger side
    kImageQualityMedium = 5,      ///< a bitmap of about 1000
    kImageQualityFast = 6,        ///< a bitmap of about 200
    kImageQualityNone = 7,        ///< nothing: the frame alone
    kImageQualityMoving = 8,      ///< a bitmap of about 50, while a view moves
    kImageQualitySmall = 9,       ///< a bitmap of at most 120
};

} // namespace Q7_NS
