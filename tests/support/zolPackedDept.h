#pragma once
// A packed department record (93 bytes) built from the layout, not by the code under
// test: code 11, name 20, tax 1, margin (Single), discount 3, poll 1, verify 1, spare 10,
// check 2, commission 5, spare 33, printer (Integer). Texts are Windows-1252 bytes,
// blank-padded or cut to their width; numbers little-endian.
#include <QByteArray>
#include <QtEndian>

namespace zolTest {

struct PackedDept {
    QByteArray code, name;
    QByteArray tax = " ";
    float margin = 0.0f;
    QByteArray discount, poll, verify, check, commission;
    qint16 printer = 0;

    QByteArray bytes() const {
        auto text = [](const QByteArray& s, int width) { return s.leftJustified(width, ' ', true); };
        char m[4];
        qToLittleEndian(margin, m);
        char p[2];
        qToLittleEndian(printer, p);
        return text(code, 11) + text(name, 20) + text(tax, 1) + QByteArray(m, 4) + text(discount, 3) + text(poll, 1) +
               text(verify, 1) + text({}, 10) + text(check, 2) + text(commission, 5) + text({}, 33) + QByteArray(p, 2);
    }
};

}  // namespace zolTest
