/*
 * Turns a path into a device and inode pair with a fresh stat on each call, any failure giving no
 * identity.
 */
#include "ui/services/FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

namespace Q7_NS {

std::optional<FileIdentity> FileIdentity::of(const QString& path)
{
    struct stat status {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity(static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino));
}

bool FileIdentity::sameFile(const QString& first, const QString& second)
{
    const std::optional<FileIdentity> one = of(first);
    // Two empty optionals compare equal, so without the has_value check two missing files would
    // count as one.
    return one.has_value() && one == of(second);
}

} // namespace Q7_NS
