/*
 * Turns text into hexadecimal digests: the public functions differ only in the algorithm they pass
 * to one shared helper.
 */
#include "ui/widgets/StringHashes.h"

#include <QCryptographicHash>

namespace Q7_NS {

namespace {

QString digest(const QString& text, QCryptographicHash::Algorithm algorithm)
{
    // Hexadecimal digits are plain ASCII, so the Latin-1 conversion loses nothing; the 16 bytes of
    // an MD5 become 32 characters.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), algorithm).toHex());
}

} // namespace

QString StringHashes::md5(const QString& text) { return digest(text, QCryptographicHash::Md5); }
QString StringHashes::sha1(const QString& text) { return digest(text, QCryptographicHash::Sha1); }
QString StringHashes::sha224(const QString& text) { return digest(text, QCryptographicHash::Sha224); }
QString StringHashes::sha256(const QString& text) { return digest(text, QCryptographicHash::Sha256); }
QString StringHashes::sha384(const QString& text) { return digest(text, QCryptographicHash::Sha384); }
QString StringHashes::sha512(const QString& text) { return digest(text, QCryptographicHash::Sha512); }

} // namespace Q7_NS
