#pragma once
// Included into every test source (see tests/CMakeLists.txt), so that a failed expectation
// shows Qt texts as text rather than as bytes, the same way in every test.
#include <QByteArray>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << "bytes(" << b.size() << ") " << b.toHex(' ').toStdString();
}
