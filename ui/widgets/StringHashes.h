#pragma once

#include <QString>

namespace Q7_NS {

/// Digests of a string's UTF-8 bytes as lowercase hexadecimal, two digits a byte.
class StringHashes {
public:
    StringHashes() = delete;

    static QString md5(const QString& text);
    static QString sha1(const QString& text);
    static QString sha224(const QString& text);
    static QString sha256(const QString& text);
    static QString sha384(const QString& text);
    static QString sha512(const QString& text);
};

} // namespace Q7_NS
