#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <lcms2.h>

#include <memory>
#include <mutex>

namespace Q7_NS {

// One owner for each C resource of the platform libraries, so that no error path leaks one.

struct FTFaceDeleter {
    void operator()(FT_Face face) const;
};
/// An open FreeType face; closing it takes the library lock, as FreeType requires.
using FTFacePtr = std::unique_ptr<FT_FaceRec_, FTFaceDeleter>;

struct FcPatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

struct FcFontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using FcFontSetPtr = std::unique_ptr<FcFontSet, FcFontSetDeleter>;

struct FcObjectSetDeleter {
    void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
using FcObjectSetPtr = std::unique_ptr<FcObjectSet, FcObjectSetDeleter>;

struct CmsProfileDeleter {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
/// An lcms2 profile (cmsHPROFILE is a void pointer).
using CmsProfilePtr = std::unique_ptr<void, CmsProfileDeleter>;

struct CmsTransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
/// An lcms2 transform (cmsHTRANSFORM is a void pointer).
using CmsTransformPtr = std::unique_ptr<void, CmsTransformDeleter>;

/// The process's FreeType library, made on first use and kept to exit. FreeType lets faces
/// of one library be used on different threads, but opening and closing faces must be
/// serialised: hold lock() around FT_New_Face and FT_Done_Face.
class FreeTypeLibrary {
public:
    static FreeTypeLibrary& instance();

    FT_Library get() const { return m_library; }
    std::mutex& lock() { return m_lock; }

    /// Opens face `index` of a font file; null when FreeType cannot read it.
    FTFacePtr openFace(const char* file, long index);

    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

private:
    FreeTypeLibrary();
    ~FreeTypeLibrary();

    FT_Library m_library = nullptr;
    std::mutex m_lock;
};

} // namespace Q7_NS
