#include "integration/q7_platform_handles.h"

#include "core_engine/foundation/q7_exception.h"

namespace Q7_NS {

void FTFaceDeleter::operator()(FT_Face face) const
{
    FreeTypeLibrary& library = FreeTypeLibrary::instance();
    std::lock_guard<std::mutex> guard(library.lock());
    FT_Done_Face(face);
}

FreeTypeLibrary& FreeTypeLibrary::instance()
{
    // Leaked on purpose: fonts owned by exit-time singletons close their faces after any
    // function-local static here would already be gone.
    static FreeTypeLibrary* library = new FreeTypeLibrary();
    return *library;
}

FreeTypeLibrary::FreeTypeLibrary()
{
    if (FT_Init_FreeType(&m_library) != 0)
        throw Q7ProgramError("FreeTypeLibrary", "FreeTypeLibrary()", "FreeType could not be initialised");
}

FreeTypeLibrary::~FreeTypeLibrary()
{
    FT_Done_FreeType(m_library);
}

FTFacePtr FreeTypeLibrary::openFace(const char* file, long index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    FT_Face face = nullptr;
    if (FT_New_Face(m_library, file, index, &face) != 0)
        return FTFacePtr();
    return FTFacePtr(face);
}

} // namespace Q7_NS
