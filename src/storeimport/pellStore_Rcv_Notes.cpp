#include "storeimport/pellStore_Rcv_Notes.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"
#include "exchange/pellAgreed.h"
#include "exchange/pellExchangeKinds.h"
#include "exchange/pellImportPackage.h"
#include "exchange/pellMessage.h"
#include "records/SqlDialect.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolBatch.h"
#include "records/zolSqlStatement.h"
#include "tables/zolDBRK_Names.h"
#include "tables/zolDBRK_Notes.h"

#include <QHash>
#include <QSet>
#include <QScopeGuard>

#include <utility>

namespace M = ZolDBRK_MSDE;
namespace K = pellExchangeKinds;
namespace P = pellImportPackage;
using zolDBRK_Notes::gNotesRec;

namespace pellStore_Rcv_Notes {

namespace {

constexpr int kNotes = pellDBRK_Interface::tblNotes;
constexpr int kByNote = 0;  // FILECODE, REFCODE, LINENUM

// A note line's reference or line number as a keyed read binds it: without trailing blanks.
QString notesPageBound(QString s) {
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

// A customer's note lines (file code "N") stay as the store has them while the customer's
// row carries a change of this store not yet uploaded: the upload takes those lines to the
// hub, and the hub's lines in this package are older (see CarriesUnsentChange).
bool isCustomerNote(const QString& fileCode) { return fileCode.trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) == 0; }

// The customers among `codes` (references as bound) whose rows carry such a change, each
// code as the row holds it, without trailing blanks and case-folded.
QSet<QString> customersChangedHere(const QVariantList& codes, int width) {
    QSet<QString> changed;
    const QString table = zolDBRK_Names::module().sqlName;
    // A site without a customer table has no customer changed here.
    if (codes.isEmpty() || !M::TableExists(table)) return changed;
    QVariantList params;
    const QString any = M::AnyOf(QStringLiteral("ARCode"), codes, M::KeyArrayType(table, QStringLiteral("ARCode")), width, params);
    const bool read = M::ReadRows(QStringLiteral("SELECT ARCode, POLL FROM ") + table + QStringLiteral(" WHERE ") + any, params,
                                  [&](const zolSqlStatement& row) {
                                      if (pellStore_Rcv_Frame::CarriesUnsentChange(row.value(1).toString()))
                                          changed.insert(notesPageBound(row.value(0).toString()).toCaseFolded());
                                      return true;
                                  });
    if (!read) throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("The notes' customers could not be read"));
    return changed;
}

// True when the note lines of (file code, reference) stay as the store has them.
bool keptAsTheStoreHasIt(const QString& fileCode, const QString& reference) {
    if (!isCustomerNote(fileCode)) return false;
    const QString ref = notesPageBound(reference);
    return customersChangedHere({ref}, 1).contains(ref.toCaseFolded());
}

// True when the note line in gNotesRec is kept as the store has it.
bool keptAsTheStoreHasIt() { return keptAsTheStoreHasIt(gNotesRec.FILECODE, gNotesRec.REFCODE); }

// The customer's note line in gNotesRec, the customer changed here: merged with the store's
// line where the package carries what the hub last took in of it (a line only the hub changed
// since is the hub's, one the store changed stays); False: the line stays as the store has it.
// gNotesRec is left holding the line to write.
bool mergedWithTheStoresLine() {
    if (!pellAgreed::Current()) return false;
    NotesRecord incoming = gNotesRec;
    if (!M::DBOperation(kNotes, opGetEqual, kByNote)) {
        gNotesRec = incoming;
        return false;
    }
    const NotesRecord own = gNotesRec;
    const bool merged = pellAgreed::MergeRecord(zolDBRK_Notes::module(), gNotesRec, incoming, own);
    gNotesRec = incoming;
    return merged;
}

// Saves the note line in gNotesRec, its customer already looked at.
bool saveNoteLine() {
    const NotesRecord fromFile = gNotesRec;
    // The record's savepoint takes the delete back when the insert is refused.
    if (M::DBOperation(kNotes, opGetEqual, kByNote) && !M::DBOperation(kNotes, opDelete, kByNote)) return false;
    gNotesRec = fromFile;
    return M::DBOperation(kNotes, opInsert, kByNote);
}

// A page of note lines written at once. A note's save deletes the row of its key and
// inserts the file's line; where no row holds the key (nor an earlier line of the page),
// that is one insert, and those go in batches. The rows the page's references hold are
// read in one statement a file code, and matched loosely (LooseText: blanks, apostrophes,
// case): every row a keyed read would find matches, so a line that matches any goes by
// SaveNote, in its turn, after the batch written so far. So does a line whose file code or
// line number holds an apostrophe (the insert writes it as a blank, the keyed read looks
// for either form).
// Where the table held no row when the payload's first page was saved (SQLite: no other
// connection writes into it meanwhile), every row in it is one of the payload's lines, so a
// page none of whose keys the filter of the lines written may hold reads nothing.
// Written alone on SQLite: the batch writes a statement a line (a refused one again alone),
// so what was written before a refusal is what one by one would have written before it.
class NotesPageSave : public pellStore_Rcv_Frame::WrittenAlonePage<pellStore_Rcv_Frame::RecordsPage<NotesRecord>> {
public:
    NotesPageSave() : WrittenAlonePage(gNotesRec) {}

    bool Save(pellStore_Rcv_Frame::StoreImport& imp) override {
        zolDBRK_Frame::TableModule& m = imp.Module();
        const QString table = M::gTableDefs().at(kNotes).TableName;
        if (fRef_ < 0) {
            fRef_ = m.fieldIndex(QStringLiteral("REFCODE"));
            if (fRef_ < 0) throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("Notes have no REFCODE"));
        }
        // A page sent back to its savepoint takes the lock that held the plans with it.
        auto sentBack = qScopeGuard([this] { plans_.SentBack(); });
        if (firstPage_) {
            firstPage_ = false;
            if (WritesAlone() && pellStore_Rcv_Frame::TableHoldsNoRow(table))
                writtenBy_ = std::make_unique<NotesKeysWritten>();
        }
        const int n = Size();
        written_.assign(size_t(n), false);
        pending_.clear();
        std::vector<QString> keys(static_cast<size_t>(n));
        std::vector<QString> refs(static_cast<size_t>(n));
        std::vector<bool> byOne(static_cast<size_t>(n), false);
        bool lookUp = !writtenBy_;
        std::vector<NotesKeysWritten::Hashes> hashes;  // the filter's of the keys, a line each
        if (writtenBy_) hashes.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            const NotesRecord& r = records_[size_t(i)];
            byOne[size_t(i)] = r.FILECODE.contains(QLatin1Char('\'')) || r.LINENUM.contains(QLatin1Char('\''));
            // The line goes into the module for its reference as bound, and back into the page.
            std::swap(current_, records_[size_t(i)]);
            refs[size_t(i)] = notesPageBound(m.keyValue(fRef_).toString());
            std::swap(current_, records_[size_t(i)]);
            // A line with an apostrophe is written under the key its loose form names too.
            keys[size_t(i)] = looseKey(r.FILECODE, refs[size_t(i)], r.LINENUM);
            if (!writtenBy_) continue;
            hashes.push_back(NotesKeysWritten::HashesOf(keys[size_t(i)]));
            if (!lookUp && writtenBy_->mayHold(hashes.back())) lookUp = true;
        }
        // Every key the page may write, before any is written: a refusal half-way leaves none
        // of its rows out of the filter (the lines saved again one by one write the same keys).
        for (const NotesKeysWritten::Hashes& h : hashes) writtenBy_->add(h);
        // The customers of the page's customer notes that the store changed since its upload.
        QVariantList customers;
        QSet<QString> askedCustomers;
        for (int i = 0; i < n; ++i)
            if (isCustomerNote(records_[size_t(i)].FILECODE) && !askedCustomers.contains(refs[size_t(i)])) {
                askedCustomers.insert(refs[size_t(i)]);
                customers << refs[size_t(i)];
            }
        const QSet<QString> changedHere = customersChangedHere(customers, imp.kind().pageSize);
        std::vector<bool> kept(static_cast<size_t>(n), false);
        for (int i = 0; i < n; ++i)
            kept[size_t(i)] = isCustomerNote(records_[size_t(i)].FILECODE) && changedHere.contains(refs[size_t(i)].toCaseFolded());
        QHash<QString, QVariantList> refsOf;  // file code (as bound) -> its references, each once
        QHash<QString, QSet<QString>> asked;
        for (int i = 0; lookUp && i < n; ++i) {
            if (byOne[size_t(i)]) continue;
            const QString file = notesPageBound(records_[size_t(i)].FILECODE);
            const QString& ref = refs[size_t(i)];
            if (!asked[file].contains(ref)) {
                asked[file].insert(ref);
                refsOf[file] << ref;
            }
        }
        // The rows held under the page's references, by loose key.
        QSet<QString> held;
        const QString refType = M::KeyArrayType(table, QStringLiteral("REFCODE"));
        for (auto f = refsOf.cbegin(); f != refsOf.cend(); ++f) {
            QVariantList params{f.key()};
            const QString any = M::AnyOf(QStringLiteral("REFCODE"), *f, refType, imp.kind().pageSize, params);
            const bool read = M::ReadRows(QStringLiteral("SELECT FILECODE, REFCODE, LINENUM FROM ") + table +
                                              QStringLiteral(" WHERE FILECODE = ? AND ") + any,
                                          params, [&](const zolSqlStatement& row) {
                                              held.insert(looseKey(row.value(0).toString(), row.value(1).toString(),
                                                                   row.value(2).toString()));
                                              return true;
                                          });
            if (!read) throw zolRuntimeError(P::kDatabaseCallFailed, QStringLiteral("The page's notes could not be read"));
        }
        if (columns_.isEmpty()) columns_ = m.InsertColumns();
        QSet<QString> touched;
        for (int i = 0; i < n; ++i) {
            // Every line as the package has it is what the store took in of it.
            std::swap(current_, records_[size_t(i)]);
            pellAgreed::TakenRecord(m);
            std::swap(current_, records_[size_t(i)]);
        }
        for (int i = 0; i < n; ++i) {
            if (kept[size_t(i)]) {
                current_ = records_[size_t(i)];
                if (!mergedWithTheStoresLine()) {
                    written_[size_t(i)] = true;  // nothing to write
                    continue;
                }
                flush();
                // The merged line, as SaveNote writes it.
                const NotesRecord merged = current_;
                if (!SaveInTurn([merged] { gNotesRec = merged; return saveNoteLine(); }, written_, i)) return false;
                continue;
            }
            const QString& k = keys[size_t(i)];
            if (!byOne[size_t(i)] && !held.contains(k) && !touched.contains(k)) {
                touched.insert(k);
                pending_.push_back(i);
                continue;
            }
            touched.insert(k);
            flush();
            current_ = records_[size_t(i)];
            // Its delete and insert go back together when one is refused.
            if (!SaveInTurn([] { return saveNoteLine(); }, written_, i)) return false;
        }
        flush();
        sentBack.dismiss();
        return true;
    }

private:
    // The three texts each as LooseText gives them, joined by a unit separator; made in one
    // buffer and folded once (folding goes character by character, the separator folds to itself).
    // ASCII letters fold to their lower case as they are copied; a key with any other character
    // is folded whole afterwards (what is already folded stays as it is).
    static QString looseKey(const QString& file, const QString& ref, const QString& line) {
        QString k;
        k.reserve(file.size() + ref.size() + line.size() + 2);
        bool ascii = true;
        const auto part = [&k, &ascii](const QString& s) {
            // An apostrophe reads as a blank, and blanks at either end go.
            const auto blank = [](char16_t c) { return c == u' ' || c == u'\''; };
            const char16_t* c = reinterpret_cast<const char16_t*>(s.constData());
            qsizetype a = 0, b = s.size();
            while (a < b && blank(c[a])) ++a;
            while (b > a && blank(c[b - 1])) --b;
            for (qsizetype i = a; i < b; ++i) {
                char16_t x = c[i];
                if (x == u'\'') x = u' ';
                else if (x >= u'A' && x <= u'Z') x = char16_t(x + (u'a' - u'A'));
                else if (x >= 0x80) ascii = false;
                k += QChar(x);
            }
        };
        part(file);
        k += QChar(0x1f);
        part(ref);
        k += QChar(0x1f);
        part(line);
        return ascii ? k : std::move(k).toCaseFolded();
    }
    void flush() {
        if (pending_.empty()) return;
        size_t done = 0;
        const auto mark = qScopeGuard([&] {
            for (size_t k = 0; k < done && k < pending_.size(); ++k) written_[size_t(pending_[k])] = true;
            pending_.clear();
        });
        zolDBRK_Frame::TableModule& m = zolDBRK_Notes::module();
        // The page's lines stay put until the call returns: a refused statement's rows are
        // asked for again rather than kept aside.
        M::WriteInsertsAskingAgain(kNotes, columns_, pending_.size(),
                                   [&](size_t r, const std::function<void(int, const zolInsertValue&)>& each) {
                                       // The line goes into the module to be written, and back into the page.
                                       NotesRecord& line = records_[size_t(pending_[r])];
                                       pellStore_Rcv_Frame::TrimCharPadding(line.NOTETEXT);  // a CHAR column
                                       std::swap(current_, line);
                                       const auto back = qScopeGuard([&] { std::swap(current_, line); });
                                       m.InsertFields(each);
                                   },
                                   &done);
        // The page's reads by reference stay on the key's index as the table fills.
        plans_.Added(kNotes, done);
    }

    // 1 MB, three probes: the frame's size for its pages' keys.
    using NotesKeysWritten = pellStore_Rcv_Frame::KeysWritten<23, 3>;

    int fRef_ = -1;
    bool firstPage_ = true;
    // Set while the table held no row when the payload's first page was saved.
    std::unique_ptr<NotesKeysWritten> writtenBy_;
    QStringList columns_;
    std::vector<int> pending_;   // the lines of the batch not yet written
    M::FillPlans plans_;  // see M::HoldPlansWhileFilling
};

pellStore_Rcv_Frame::Kind notesKind(const char* code, const char* result) {
    return {
        .taskCode = QStringLiteral("SNOTERCV"),
        .header = QStringLiteral("Importing Notes"),
        .what = QStringLiteral("Notes"),
        .result = QLatin1String(result),
        .code = QLatin1String(code),
        .table = kNotes,
        // A note no row holds is inserted as SaveNote inserts it; any other goes by SaveNote.
        .pages = [] { return std::make_unique<NotesPageSave>(); },
        .saveFailedText =
            [](const zolDBRK_Frame::TableModule&) {
                return QStringLiteral("Note [") + rk_Conv::RTrim(gNotesRec.REFCODE) + QStringLiteral("] Save Failed");
            },
        .activity =
            [](const zolDBRK_Frame::TableModule&) {
                // Made in one buffer: a line a note line read.
                QString line;
                line.reserve(gNotesRec.FILECODE.size() + 41);
                line += gNotesRec.FILECODE;
                line += QLatin1Char(' ');
                line += QStringView(gNotesRec.NOTETEXT).left(40);
                return line;
            },
        // The hub sends every line of a reference it sends (from "0001" on): a line it no
        // longer holds goes with the rest of the store's lines of that reference.
        .replacedGroups = {QStringLiteral("FILECODE"), QStringLiteral("REFCODE")},
        // A customer changed here keeps its lines, a line the hub does not hold among them:
        // its upload takes them to the hub.
        .groupStays =
            [](const QVariantList& group) {
                return group.size() >= 2 && keptAsTheStoreHasIt(group.at(0).toString(), group.at(1).toString());
            },
        .sections = {{.layout = *K::Get(code).section(QStringLiteral("NOTE")),
                      .save = [](pellStore_Rcv_Frame::StoreImport&) { return SaveNote(); }}},
        // The lines are read and decoded a page ahead while the page before is written.
        .sectionsAhead = pellStore_Rcv_Frame::SectionsAheadOf(gNotesRec),
    };
}

pellStore_Rcv_Frame::StoreImport& pass(int i) {
    static pellStore_Rcv_Frame::StoreImport passes[] = {pellStore_Rcv_Frame::StoreImport(nameNotesKind()),
                                                        pellStore_Rcv_Frame::StoreImport(vendorNotesKind()),
                                                        pellStore_Rcv_Frame::StoreImport(itemNotesKind())};
    return passes[i];
}

}  // namespace

const pellStore_Rcv_Frame::Kind& nameNotesKind() {
    static const pellStore_Rcv_Frame::Kind k = notesKind(K::kHubNameNotes, "Name Notes");
    return k;
}

const pellStore_Rcv_Frame::Kind& vendorNotesKind() {
    // Each pass has a result line of its own: the log tells which file a line is about.
    static const pellStore_Rcv_Frame::Kind k = notesKind(K::kHubVendorNotes, "Vendor Notes");
    return k;
}

const pellStore_Rcv_Frame::Kind& itemNotesKind() {
    static const pellStore_Rcv_Frame::Kind k = notesKind(K::kHubItemNotes, "Inventory Notes");
    return k;
}

bool SaveNote() {
    pellAgreed::TakenRecord(zolDBRK_Notes::module());
    if (keptAsTheStoreHasIt() && !mergedWithTheStoresLine()) return true;
    return saveNoteLine();
}

bool RunTask() {
    pellMessage::ShowTaskHeader(QStringLiteral("Importing Notes"), QStringLiteral("STORE"));
    bool all = true;
    for (int i = 0; i < 3; ++i) {
        pellStore_Rcv_Frame::StoreImport& p = pass(i);
        p.ReadParameters();
        const bool ok = p.ImportFile();
        p.ShowResult(ok);
        all = (ok || p.NothingListed()) && all;
    }
    return all;
}

}  // namespace pellStore_Rcv_Notes
