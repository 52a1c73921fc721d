#include "exchange/pellAgreed.h"

#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_Files.h"
#include "common/zolError.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellLog.h"
#include "exchange/pellMessage.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolDBRK_Frame.h"
#include "records/zolSqlStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <functional>

namespace M = ZolDBRK_MSDE;
namespace R = pellDBRK_Interface;

namespace pellAgreed {

namespace {

const QString kBook = QStringLiteral("ZolAgreed");
const QByteArray kHead = "ZOL AGREED 1";

// The customer fields both sites keep: all but the code (the row's name), the number, the send
// flag, the store's own running discount, the customer's store (each import sets it) and what
// the hub owns (its totals and billing, which the imports take from the hub's row).
QStringList customerFields() {
    return {"BUSINESS",   "LASTNAME",    "ZIP",        "MAIL",       "FIRSTNAME",  "ADDRESS",     "CITY",
            "STATE",      "PHONE",       "FAX",        "LASTDATE",   "TAXCODE",    "LIMIT",       "NOTES",
            "PREVSTDATE", "STMNTDATE",   "MINPAYMENT", "PriceLevelExpDate", "PRICELEVEL", "MODIFIED", "Country",
            "DELETEFLAG", "PAYMENTTERM", "FreqBuyer",  "ADDRESS2",   "EMAIL",      "TITLE",       "COSTPLUS",
            "FLAGS",      "PHONEEXTN",   "ADDEDDATE",  "CELLPHONE",  "TAXID",      "MEMBERSHIP",  "MEMBTYPE",
            "MSTARTDATE", "MEXPIRYDATE", "PHONEINDEX"};
}

const std::vector<Shared>& kinds() {
    static const std::vector<Shared> all = {
        {QStringLiteral("customers"), R::tblNames, {QLatin1String(pellExchangeKinds::kHubNames), QLatin1String(pellExchangeKinds::kStoreNames)},
         {QStringLiteral("ARCode")}, customerFields(), Shared::Owner::Store, {}, {}},
        // A user's password and its history, reset date and questions are each site's own.
        {QStringLiteral("users"), R::tblSalesCodes,
         {QLatin1String(pellExchangeKinds::kHubSalesCodes), QLatin1String(pellExchangeKinds::kStoreSalesCodes)},
         {QStringLiteral("SalesCode"), QStringLiteral("StoreNumber")},
         // The rights go as letters of their own, which the sender's column does not hold.
         {QStringLiteral("ShortCut"), QStringLiteral("FullName"), QStringLiteral("Commission"), QStringLiteral("ARCode"),
          QStringLiteral("StaffDept"), QStringLiteral("Status")},
         Shared::Owner::None, {}, {}},
        // A customer's note lines (file code "N") go with the customer both ways; a line is
        // judged alone, and where both sites changed it the store's keyed-in text stands, as
        // the customer's own fields.
        {QStringLiteral("customer notes"), R::tblNotes,
         {QLatin1String(pellExchangeKinds::kHubNameNotes), QLatin1String(pellExchangeKinds::kStoreNameNotes)},
         {QStringLiteral("FILECODE"), QStringLiteral("REFCODE"), QStringLiteral("LINENUM")},
         {QStringLiteral("NOTEWIDTH"), QStringLiteral("NOTETEXT")}, Shared::Owner::Store, QStringLiteral("FILECODE"),
         QStringLiteral("N")},
    };
    return all;
}

// The module's indices of the kind's fields (-1 for a field the module lacks), once per module.
const std::vector<int>& indicesOf(const Shared& kind, const zolDBRK_Frame::TableModule& m, bool key) {
    static QHash<QString, std::vector<int>> cache;
    const QString id = kind.name + (key ? QStringLiteral(":k:") : QStringLiteral(":f:")) +
                       QString::number(reinterpret_cast<quintptr>(&m));
    auto it = cache.constFind(id);
    if (it == cache.cend()) {
        std::vector<int> out;
        for (const QString& f : key ? kind.key : kind.fields) out.push_back(m.fieldIndex(f));
        it = cache.insert(id, out);
    }
    return *it;
}

// The value as the files carry it, as bytes: a text in the code page, cut at its width,
// without trailing blanks; a number by its value.
QByteArray carriedBytes(const zolDBRK_Frame::TableModule& m, int i, const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        QString t = v.toString();
        const int width = m.field(i).width;
        if (width > 0) t.truncate(width);
        return rk_Ansi::encode(rk_Conv::RTrim(t));
    }
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? "-1" : "0";
    return QByteArray::number(v.toDouble(), 'g', 17);
}

quint32 fnv(const QByteArray& b) {
    quint32 h = 2166136261u;
    for (char c : b) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    return h;
}

// A user's status as a store's files give it: active, inactive, or neither.
QVariant userStatus(const QVariant& v) {
    const QString letter = v.toString().trimmed().toUpper();
    return letter == QLatin1String("A") || letter == QLatin1String("I") ? letter : QStringLiteral(" ");
}

QByteArray digestsOf(const Shared& kind, const zolDBRK_Frame::TableModule& m, const std::function<QVariant(int)>& value) {
    QByteArray out;
    const bool users = kind.table == R::tblSalesCodes;
    for (int i : indicesOf(kind, m, false)) {
        QVariant v = i < 0 ? QVariant() : value(i);
        if (users && i >= 0 && m.field(i).name.compare(QLatin1String("Status"), Qt::CaseInsensitive) == 0) v = userStatus(v);
        const quint32 h = i < 0 ? 0u : fnv(carriedBytes(m, i, v));
        for (int s = 0; s < 4; ++s) out.append(char((h >> (8 * s)) & 0xff));
    }
    return out;
}

QString keyOf(const Shared& kind, const zolDBRK_Frame::TableModule& m, const std::function<QVariant(int)>& value) {
    QStringList parts;
    for (int i : indicesOf(kind, m, true)) {
        const QVariant v = i < 0 ? QVariant() : value(i);
        // As the tables compare a key text: without its trailing blanks, case folded, a quote
        // as the blank an insert makes of it.
        parts << (v.typeId() == QMetaType::QString ? rk_Conv::RTrim(v.toString()).replace(QLatin1Char('\''), QLatin1Char(' ')).toLower()
                                                   : QString::number(v.toLongLong()));
    }
    return parts.join(QChar(0x1f));
}

// Makes the book where it is missing; False when it cannot be made. Never inside a transaction.
bool haveBook() {
    bool looked = false;
    if (M::TableExists(kBook, &looked)) return true;
    bool ok = true;
    M::ExecuteSQL(QStringLiteral("CREATE TABLE ") + kBook +
                      QStringLiteral(" (Kind VARCHAR(16) NOT NULL, Peer INTEGER NOT NULL, RowKey VARCHAR(200) NOT NULL, "
                                     "Taken VARCHAR(400), Sent VARCHAR(400), PRIMARY KEY (Kind, Peer, RowKey))"),
                  {}, M::ExecMode::Data, &ok);
    return ok;
}

// Sets `column` of the book's row (kind, peer, key) to `digests`, making the row when missing.
// Raises on a refused statement.
void writeBook(const QString& kind, int peer, const QString& key, const QString& column, const QByteArray& digests) {
    const QString hex = QString::fromLatin1(digests.toHex());
    if (M::Execute(QStringLiteral("UPDATE ") + kBook + QStringLiteral(" SET ") + column +
                       QStringLiteral(" = ? WHERE Kind = ? AND Peer = ? AND RowKey = ?"),
                   {hex, kind, peer, key}) > 0)
        return;
    M::Execute(QStringLiteral("INSERT INTO ") + kBook + QStringLiteral(" (Kind, Peer, RowKey, ") + column +
                   QStringLiteral(") VALUES (?, ?, ?, ?)"),
               {kind, peer, key, hex});
}

// The book's `column` of every row of (kind, peer); False when it could not be read.
bool readBook(const QString& kind, int peer, const QString& column, QHash<QString, QByteArray>& out) {
    return M::ReadRows(QStringLiteral("SELECT RowKey, ") + column + QStringLiteral(" FROM ") + kBook +
                           QStringLiteral(" WHERE Kind = ? AND Peer = ?"),
                       {kind, peer}, [&](const zolSqlStatement& row) {
                           const QString hex = row.value(1).toString().trimmed();
                           if (!hex.isEmpty()) out.insert(row.value(0).toString(), QByteArray::fromHex(hex.toLatin1()));
                           return true;
                       });
}

// The package being made: the rows noted since the last zip, and whether a zip took them.
struct Outgoing {
    const Shared* kind = nullptr;
    std::vector<std::pair<QString, QByteArray>> rows;  // key, digests now
    bool zipped = false;
    // The carried file written for a payload, by the payload's path.
    QHash<QString, int> peers;
};
// By kind: a run writes the rows of more than one kind (customers and their notes) before
// it zips their packages.
QHash<QString, Outgoing> gOut;

Incoming* gIncoming = nullptr;

// The code and the store of a payload path <folder><code><store 4>.EXP.
bool payloadName(const QString& payloadPath, QString& code, int& store) {
    const QString name = QFileInfo(payloadPath).completeBaseName();
    if (name.size() < 8) return false;
    code = name.left(4).toUpper();
    bool ok = false;
    store = name.right(4).toInt(&ok);
    return ok;
}

QString carriedPath(const QString& payloadPath) {
    const QFileInfo fi(payloadPath);
    return QDir(fi.path()).filePath(fi.completeBaseName() + QStringLiteral(".AGR"));
}

QString shown(const QVariant& v) {
    const QString t = rk_Conv::RTrim(v.toString());
    return QLatin1Char('<') + t + QLatin1Char('>');
}

}  // namespace

const Shared* KindOfTable(int t) {
    for (const Shared& k : kinds())
        if (k.table == t) return &k;
    return nullptr;
}

const Shared* KindOfCode(const QString& code) {
    for (const Shared& k : kinds())
        if (k.codes.contains(code, Qt::CaseInsensitive)) return &k;
    return nullptr;
}

QByteArray Digests(const Shared& kind, const zolDBRK_Frame::TableModule& m) {
    return digestsOf(kind, m, [&](int i) { return m.get(i); });
}
QByteArray Digests(const Shared& kind, const zolDBRK_Frame::TableModule& m, const QVariantList& values) {
    return digestsOf(kind, m, [&](int i) { return values.value(i); });
}
QString RowKey(const Shared& kind, const zolDBRK_Frame::TableModule& m) {
    return keyOf(kind, m, [&](int i) { return m.get(i); });
}
QString RowKey(const Shared& kind, const zolDBRK_Frame::TableModule& m, const QVariantList& values) {
    return keyOf(kind, m, [&](int i) { return values.value(i); });
}

int PeerOf(int store) { return ::gbHubSite ? store : 0; }

QString BookTable() { return kBook; }

// ---- Sending ----

bool RowOf(const Shared& kind, const zolDBRK_Frame::TableModule& m) {
    if (kind.onlyField.isEmpty()) return true;
    const int i = m.fieldIndex(kind.onlyField);
    return i >= 0 && rk_Conv::RTrim(m.get(i).toString()).compare(kind.onlyValue, Qt::CaseInsensitive) == 0;
}

void BeginRun() { gOut.clear(); }

void RowWritten(const zolDBRK_Frame::TableModule& m) {
    const Shared* kind = nullptr;
    for (const Shared& k : kinds())
        if (R::registry().Module(k.table) == &m && RowOf(k, m)) kind = &k;
    if (!kind) return;
    Outgoing& out = gOut[kind->name];
    if (out.zipped || out.kind != kind) out = Outgoing{kind, {}, false, {}};
    out.rows.emplace_back(RowKey(*kind, m), Digests(*kind, m));
}

QString WriteCarried(const QString& payloadPath, bool& ok) {
    ok = true;
    QString code;
    int store = 0;
    const Shared* kind = payloadName(payloadPath, code, store) ? KindOfCode(code) : nullptr;
    const QString path = carriedPath(payloadPath);
    // A carried file an earlier run left never goes with another package.
    if (rk_Files::gfb_FileExistsFso(path)) QFile::remove(path);
    if (!kind) return {};
    Outgoing& out = gOut[kind->name];
    if (out.kind != kind || out.zipped || out.rows.empty()) return {};
    const int peer = PeerOf(store);
    QHash<QString, QByteArray> taken;
    if (!haveBook() || !readBook(kind->name, peer, QStringLiteral("Taken"), taken)) {
        // Without the book the package goes without its base: the receiver's earlier rule.
        pellLog::ShowActivity(kind->name + QStringLiteral(": the book of agreed values cannot be read - sent without it"), true);
        return {};
    }
    QByteArray text = kHead + ' ' + kind->name.toLatin1() + "\r\nFIELDS " + rk_Ansi::encode(kind->fields.join(QLatin1Char(','))) + "\r\n";
    for (const auto& [key, now] : out.rows) {
        const auto it = taken.constFind(key);
        text += rk_Ansi::encode(key) + '\t' + (it == taken.cend() ? QByteArray("-") : it->toHex()) + "\r\n";
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit()) {
        pellLog::ShowActivity(QStringLiteral("Unable to write ") + path + QStringLiteral(": ") + f.errorString(), true);
        ok = false;
        return {};
    }
    out.peers.insert(payloadPath, peer);
    return path;
}

bool PackageSent(const QString& payloadPath) {
    Outgoing* found = nullptr;
    for (Outgoing& o : gOut)
        if (o.kind && o.peers.contains(payloadPath)) found = &o;
    if (!found) return true;
    Outgoing& out = *found;
    const int peer = out.peers.value(payloadPath);
    out.zipped = true;
    // One transaction: the book of a package is written whole or not at all.
    if (!M::BeginTrans()) return false;
    try {
        for (const auto& [key, now] : out.rows) writeBook(out.kind->name, peer, key, QStringLiteral("Sent"), now);
    } catch (const zolRuntimeError& e) {
        M::AbortTrans();
        pellLog::ShowActivity(out.kind->name + QStringLiteral(": the book of agreed values not written: ") + e.what(), true);
        return false;
    }
    if (M::EndTrans()) return true;
    M::AbortTrans();
    return false;
}

// ---- Receiving ----

Incoming::Incoming(const Shared& kind, int peer, const QString& agrPath) : kind_(kind), peer_(peer) {
    gIncoming = this;
    // Made here, before the package's transaction: a refused CREATE would end it on a server.
    // Without a book the package is saved by the kinds' earlier rules, and nothing is noted.
    book_ = haveBook();
    QFile f(agrPath);
    if (agrPath.isEmpty() || !f.open(QIODevice::ReadOnly)) return;
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.size() < 2 || !lines.at(0).trimmed().startsWith(kHead)) return;
    // A sender whose kind holds other fields: its base is not this site's, the earlier rule holds.
    if (lines.at(1).trimmed() != "FIELDS " + rk_Ansi::encode(kind.fields.join(QLatin1Char(',')))) return;
    const int size = int(kind.fields.size()) * 4;
    for (int i = 2; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype tab = line.lastIndexOf('\t');
        if (tab < 0) continue;
        const QByteArray hex = line.mid(tab + 1);
        if (hex == "-") continue;
        const QByteArray digests = QByteArray::fromHex(hex);
        if (digests.size() == size) carried_.insert(rk_Ansi::decode(line.left(tab)), digests);
    }
    carries_ = true;
}

Incoming::~Incoming() {
    if (gIncoming == this) gIncoming = nullptr;
}

Incoming* Current() { return gIncoming; }

void TakenRecord(const zolDBRK_Frame::TableModule& m) {
    if (gIncoming && R::registry().Module(gIncoming->kind().table) == &m) gIncoming->Taken(m);
}

void Incoming::Taken(const zolDBRK_Frame::TableModule& m) {
    if (RowOf(kind_, m)) taken_.insert(RowKey(kind_, m), Digests(kind_, m));
}

bool Incoming::Merge(const zolDBRK_Frame::TableModule& m, QVariantList& in, const QVariantList& own) {
    // A package of an earlier build carries no base: the kind's earlier rule.
    if (!carries_ || !book_) return false;
    const QString key = RowKey(kind_, m, in);
    if (!bookRead_) {
        bookRead_ = true;
        readBook(kind_.name, peer_, QStringLiteral("Sent"), sent_);
        readBook(kind_.name, peer_, QStringLiteral("Taken"), ownTaken_);
    }
    // The sender's base of the row; where it carries none (it never took the row in from
    // here, or it is of an earlier build), what this site last took in from it: the row as the
    // sender had it then.
    const QByteArray base = carried_.contains(key) ? carried_.value(key) : ownTaken_.value(key);
    if (base.size() != int(kind_.fields.size()) * 4) return false;
    const QByteArray dIn = Digests(kind_, m, in), dOwn = Digests(kind_, m, own);
    // The row as the log names it: its key fields as the row holds them.
    QStringList keyParts;
    for (int k : indicesOf(kind_, m, true))
        if (k >= 0) keyParts << rk_Conv::RTrim(own.value(k).toString());
    const QString shownKey = keyParts.join(QLatin1Char(' '));
    const QByteArray sent = sent_.value(key);
    // What this site last took in of the row from the sender: a field this site still holds as
    // it took it was not changed here since, whatever older copy of this site's row the sender
    // took in after it sent that value (a package of this site's made before it took the
    // sender's, and taken in by the sender later).
    const QByteArray tookHere = ownTaken_.value(key);
    const bool tookHereKnown = tookHere.size() == base.size();
    const std::vector<int>& fields = indicesOf(kind_, m, false);
    for (size_t f = 0; f < fields.size(); ++f) {
        const int i = fields[f];
        if (i < 0) continue;
        const QByteArray b = base.mid(qsizetype(f) * 4, 4), vi = dIn.mid(qsizetype(f) * 4, 4), vo = dOwn.mid(qsizetype(f) * 4, 4);
        if (vi == b) {  // the sender did not change it
            in[i] = own.value(i);
            continue;
        }
        if (vi == vo || vo == b) continue;  // the same value, or only the sender changed it
        if (tookHereKnown && vo == tookHere.mid(qsizetype(f) * 4, 4)) continue;  // as taken from the sender
        // Both changed it. Where this site's value went to the sender before the sender's
        // package was made, the sender meets the conflict too: both keep the hub's.
        const bool crossing = sent.size() == dOwn.size() && sent.mid(qsizetype(f) * 4, 4) == vo;
        const bool keepOwn = kind_.owner == Shared::Owner::Store ? !::gbHubSite : crossing && ::gbHubSite;
        const QString here = ::gbHubSite ? QStringLiteral("the hub") : QStringLiteral("the store");
        const QString there = ::gbHubSite ? QStringLiteral("store ") + QString::number(peer_) : QStringLiteral("the hub");
        const QVariant lost = keepOwn ? in.value(i) : own.value(i);
        if (keepOwn) in[i] = own.value(i);
        pellLog::ShowActivity(kind_.name + QStringLiteral(" [") + shownKey + QStringLiteral("] ") + m.field(i).name + QStringLiteral(": changed at both sites - ") +
                                  (keepOwn ? here : there) + QStringLiteral("'s ") + shown(keepOwn ? own.value(i) : in.value(i)) +
                                  QStringLiteral(" kept, ") + (keepOwn ? there : here) + QStringLiteral("'s ") + shown(lost) +
                                  QStringLiteral(" given up"),
                              true);
    }
    return true;
}

void Incoming::Flush() {
    if (!book_) return;
    for (auto it = taken_.cbegin(); it != taken_.cend(); ++it) writeBook(kind_.name, peer_, it.key(), QStringLiteral("Taken"), it.value());
    taken_.clear();
}

}  // namespace pellAgreed
