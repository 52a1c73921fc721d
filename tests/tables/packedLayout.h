#pragma once
// Golden packed records built from a written layout (field name, offset, kind, width), not
// from the record writer: each field gets a value of its own, the bytes are laid down at the
// layout's offsets, and the module's packed record must match them byte for byte and read
// back into the same values.
#include "records/zolDBRK_Frame.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <vector>

namespace packedLayout {

// VarText holds its 16-bit length then the bytes; its layout value is empty (two zero bytes)
// so the offsets after it stay fixed; a test that needs a filled one builds it apart.
enum class K { Text, Int16, Int32, Cur, Single, Double, Date, Bool, VarText };

// Bytes a slot takes in the golden record.
inline int bytesOf(K k, int width) {
    switch (k) {
    case K::Text: return width;
    case K::Int16: case K::Bool: case K::VarText: return 2;
    case K::Int32: case K::Single: return 4;
    case K::Cur: case K::Double: case K::Date: return 8;
    }
    return 0;
}

struct Slot {
    const char* name;
    int offset;
    K kind;
    int width = 0;  // text n
};

// A value of each field's own (distinct per offset; texts use most of their width and hold
// a character of the Windows-1252 upper half).
inline QVariant valueFor(const Slot& s) {
    switch (s.kind) {
    case K::Text: {
        QString v = QString::fromLatin1(s.name).left(std::max(1, s.width - 1));
        if (s.width >= 4) v = v.left(s.width - 3) + QChar(0xE9) + QString::number(s.offset % 10);
        return v;
    }
    case K::Int16: return QVariant::fromValue<qint16>(static_cast<qint16>(-(s.offset * 7 + 1)));
    case K::Int32: return QVariant::fromValue<qint32>(100000 + s.offset * 13);
    case K::Cur: return QVariant::fromValue<qint64>(-123456789012LL + s.offset * 10000LL + s.offset);
    // Exact in binary, so the float and double bytes are known without rounding.
    case K::Single: return QVariant::fromValue<float>(static_cast<float>(s.offset) + 0.25f);
    case K::Double: return QVariant::fromValue<double>(-(s.offset + 0.5));
    case K::Date: return QVariant::fromValue<double>(46000.0 + s.offset + 0.375);  // an OLE day and 09:00
    case K::Bool: return QVariant::fromValue<bool>(s.offset % 2 == 0);
    case K::VarText: return QVariant::fromValue(QString());
    }
    return {};
}

inline QByteArray golden(const std::vector<Slot>& layout, int size) {
    QByteArray b(size, '\0');
    for (const Slot& s : layout) {
        const QVariant v = valueFor(s);
        char* p = b.data() + s.offset;
        switch (s.kind) {
        case K::Text: {
            QByteArray t = v.toString().toLatin1();  // the values are Latin-1, alike in Windows-1252
            t = t.leftJustified(s.width, ' ', true);
            memcpy(p, t.constData(), s.width);
            break;
        }
        case K::Int16: qToLittleEndian<qint16>(v.value<qint16>(), p); break;
        case K::Int32: qToLittleEndian<qint32>(v.value<qint32>(), p); break;
        case K::Cur: qToLittleEndian<qint64>(v.value<qint64>(), p); break;
        case K::Single: qToLittleEndian<float>(v.value<float>(), p); break;
        case K::Double: case K::Date: qToLittleEndian<double>(v.value<double>(), p); break;
        case K::Bool: qToLittleEndian<qint16>(v.toBool() ? qint16(-1) : qint16(0), p); break;
        case K::VarText: qToLittleEndian<quint16>(0, p); break;
        }
    }
    return b;
}

// Fills the module's record (field i from slot i) from the layout's values, packs it against the golden bytes,
// then clears the record and reads the golden bytes back.
inline void expectRoundTrip(zolDBRK_Frame::TableModule& m, const std::vector<Slot>& layout, int size) {
    // A field a table keeps for itself, outside the packed order, has none.
    const int packed = m.packedOrder.empty() ? m.fieldCount() : static_cast<int>(m.packedOrder.size());
    ASSERT_EQ(static_cast<int>(layout.size()), packed) << "every packed field has a slot";
    const QByteArray want = golden(layout, size);
    m.ClearRecord();
    // Slots stand in field order (column order for these tables).
    for (size_t i = 0; i < layout.size(); ++i) m.set(static_cast<int>(i), valueFor(layout[i]));
    const QByteArray got = m.Pack();
    ASSERT_EQ(got.size(), size);
    for (const Slot& s : layout) {
        const int w = bytesOf(s.kind, s.width);
        EXPECT_EQ(got.mid(s.offset, w).toHex(), want.mid(s.offset, w).toHex()) << s.name << " at " << s.offset;
    }
    EXPECT_EQ(got, want);
    m.ClearRecord();
    rk_Packed::Reader r(want.constData(), want.size());
    ASSERT_TRUE(m.Unpack(r));
    for (size_t i = 0; i < layout.size(); ++i) {
        const Slot& s = layout[i];
        const QVariant v = valueFor(s);
        const QVariant back = m.get(static_cast<int>(i));
        if (s.kind == K::Text)
            EXPECT_EQ(back.toString(), v.toString().leftJustified(s.width, QLatin1Char(' '), true)) << s.name;
        else if (s.kind == K::VarText)
            EXPECT_EQ(back.toString(), QString()) << s.name;
        else if (s.kind == K::Single || s.kind == K::Double || s.kind == K::Date)
            EXPECT_EQ(back.toDouble(), v.toDouble()) << s.name;
        else if (s.kind == K::Bool)
            EXPECT_EQ(back.toBool(), v.toBool()) << s.name;
        else
            EXPECT_EQ(back.toLongLong(), v.toLongLong()) << s.name;
    }
}

}  // namespace packedLayout
