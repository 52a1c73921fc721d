#pragma once
// SHA-256 digest of a text (FIPS 180-2), as the key digest of the users' passwords needs it.
#include <QString>

class clsSHA256 {
public:
    // The digest of sMessage as 64 lower-case hexadecimal digits. Each character (UTF-16
    // code unit) gives one message byte, its low byte: characters above 255 lose their high
    // byte. The instance keeps nothing between calls.
    QString SHA256(const QString& sMessage) const;
};
