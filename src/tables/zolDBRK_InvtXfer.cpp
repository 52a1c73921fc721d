/*
 * Defines the transfer line table and adds two behaviours to the generic one: store numbers
 * brought to a fixed form, and long PO values kept through an update. StoreRecord and SetKey align
 * the store fields in gInvtXferRec before the base class uses them, and the afterLoad hook trims
 * them again when a row is read. The PO is held back in keptPO_ while the base class stores the
 * record, and get() hands it out in place of the record's shorter text.
 */
#include "zolDBRK_InvtXfer.h"

#include "records/ZolDBRK_MSDE.h"

using namespace zolDBRK_Frame;

namespace zolDBRK_InvtXfer {

::InvtXferRecord gInvtXferRec;

namespace {

// Zero-based places in the column list of layout(); they must follow any change of the column
// order.
constexpr int kFromStore = 1, kToStore = 7, kPO = 8;
constexpr int kPOWidth = 8;

QString trimmedStore(const QString& s) { return s.trimmed(); }

// Store numbers are aligned in the record itself before an update or a key on them, and
// stay so; an update keeps a ten-character PO whose first eight characters the record holds.
class InvtXferTable : public Table<::InvtXferRecord> {
public:
    using Table::Table;
    // Although const, this changes the global record: the caller finds both store numbers aligned
    // afterwards.
    void StoreRecord(int t) const override {
        align(gInvtXferRec.FromStore);
        align(gInvtXferRec.ToStore);
        const zolRowSet& rs = ZolDBRK_MSDE::goTableRS(t);
        keptPO_.clear();
        // Without a current row, or with a row too short to have a PO column, there is no old
        // value to keep and the record's PO is written.
        if (rs.hasCurrentRow() && kPO < rs.FieldCount()) {
            const QVariant column = rs.Value(kPO);
            QString po = column.isNull() ? QString() : column.toString();
            while (po.endsWith(QLatin1Char(' '))) po.chop(1);
            // A column value of "12345X0012" with "12345X00" in the record means the PO was not
            // edited, so all ten characters are kept. If the record now holds another PO, that one
            // is written. A value of eight characters or fewer loses nothing in the record and
            // needs no keeping.
            if (po.size() > kPOWidth && fitTextValue(po, field(kPO)) == gInvtXferRec.PO) keptPO_ = po;
        }
        Table::StoreRecord(t);
        // Cleared at once, so that get() returns the record's own PO again outside an update.
        keptPO_.clear();
    }
    // Each of these keys contains just one store column, so only that field is aligned; the other
    // keys leave the record as it is. Without this, a search for "12" would not have the form "
    // 12" that an update writes.
    void SetKey(int t, int k) const override {
        if (k == 1) align(gInvtXferRec.FromStore);
        if (k == 2) align(gInvtXferRec.ToStore);
        Table::SetKey(t, k);
    }
    QVariant get(int i) const override {
        if (i == kPO && !keptPO_.isEmpty()) return keptPO_;
        return Table::get(i);
    }

private:
    static void align(QString& store) { store = AlignedStore(store); }
    mutable QString keptPO_;  // the column's longer PO while an update writes it back
};

Layout<::InvtXferRecord> layout() {
    using R = ::InvtXferRecord;
    Layout<::InvtXferRecord> s;
    s.baseName = QStringLiteral("INVTXFER");
    s.sqlName = QStringLiteral("INVTXFER");
    s.displayName = QStringLiteral("Transfer");
    s.columns = {
        {text(&R::XferID, "XferID", 10), "CHAR(10)"},
        {text(&R::FromStore, "FromStore", 4), "CHAR(4)"},
        {longInt(&R::InvUID, "InvUID"), "INTEGER NOT NULL"},
        {longInt(&R::Spare1, "Spare1"), "INTEGER NOT NULL"},
        {text(&R::ItemID, "ItemID", 15), "CHAR(15)"},
        {single(&R::QtyReceived, "QtyReceived"), "DECIMAL(12,2) NOT NULL"},
        {single(&R::QtyOnXfer, "QtyOnXfer"), "DECIMAL(12,2) NOT NULL"},
        {text(&R::ToStore, "ToStore", 4), "CHAR(4)"},
        {text(&R::PO, "PO", kPOWidth).ownColumn(), "CHAR(10)"},
        {text(&R::Issued, "Issued", 8), "CHAR(8)"},
        {text(&R::Updated, "Updated", 8), "CHAR(8)"},
        {text(&R::SCode, "SCode", 8), "CHAR(8)"},
        {text(&R::Status, "Status", 1), "CHAR(1)"},
        {integer(&R::LineCount, "LineCount"), "SMALLINT NOT NULL"},
        {text(&R::Poll, "Poll", 1), "CHAR(1)"},
        {text(&R::Spare2, "Spare2", 23), "CHAR(23)"},
        {text(&R::Spare3, "Spare3", 24), "CHAR(24)"},
    };
    s.indexes = {QStringLiteral("Create Index idx_0 On %T (XferID);"),
                 QStringLiteral("Create Index idx_1 On %T (XferID,FromStore);"),
                 QStringLiteral("Create Index idx_2 On %T (XferID,ToStore);"),
                 QStringLiteral("Create Index idx_3 On %T (PO);"),
                 QStringLiteral("Create Index idx_4 On %T (XferID,InvUID);"),
                 QStringLiteral("Create Index idx_5 On %T (Poll);")};
    s.keys = {{0, {QStringLiteral("XferID")}},
              {1, {QStringLiteral("XferID"), QStringLiteral("FromStore")}},
              {2, {QStringLiteral("XferID"), QStringLiteral("ToStore")}},
              {3, {QStringLiteral("PO")}},
              {4, {QStringLiteral("XferID"), QStringLiteral("InvUID")}},
              {5, {QStringLiteral("Poll")}}};
    // Turns a stored "  12" back into "12". The hook may call module() because it runs on a load,
    // when the static table exists; calling it while layout() is still running would re-enter that
    // table's initialisation.
    s.afterLoad = [](int) {
        gInvtXferRec.FromStore = fitTextValue(trimmedStore(gInvtXferRec.FromStore), module().field(kFromStore));
        gInvtXferRec.ToStore = fitTextValue(trimmedStore(gInvtXferRec.ToStore), module().field(kToStore));
    };
    return s;
}

}  // namespace

// Reading stops at the first character that is not an ASCII digit: " 0012A" gives "  12", while
// "A1" has no leading digits and gives "   0".
QString AlignedStore(const QString& store) {
    qsizetype at = 0;
    while (at < store.size() && store[at] == QLatin1Char(' ')) ++at;
    QString digits;
    while (at < store.size() && store[at].isDigit() && store[at].unicode() < 128) digits += store[at++];
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
    if (digits.isEmpty()) digits = QStringLiteral("0");
    // Zeros are stripped before the cut to four, so a zero can still lead the result: "10203"
    // becomes "0203".
    return digits.rightJustified(4, QLatin1Char(' ')).right(4);
}

zolDBRK_Frame::TableModule& module() {
    static InvtXferTable table(gInvtXferRec, layout());
    return table;
}

// The result has at most eight characters, the width of the record's PO. The length of the ID is
// not checked: a blank one gives just "X".
QString TransferPO(const QString& xferID) {
    const QString t = xferID.trimmed();
    return t.left(5) + QLatin1Char('X') + t.right(2);
}

}  // namespace zolDBRK_InvtXfer
