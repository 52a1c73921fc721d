#include "hubexport/pellHub_Snd_NotePages.h"

#include "records/ZolDBRK_MSDE.h"
#include "records/SqlDialect.h"
#include "records/pellDBRK_Interface.h"
#include "records/zolBatch.h"
#include "records/zolSqlStatement.h"

#include <QSet>
#include <algorithm>
#include <functional>

namespace M = ZolDBRK_MSDE;

namespace pellHub_Snd_NotePages {

namespace {

constexpr int kNotePagesTable = pellDBRK_Interface::tblNotes;
// References asked for in one statement where they go as an IN list (SQLite); a server
// takes the page's references as one bound array.
constexpr int kNotePagesInWidth = 500;

// A code as a keyed read of the notes binds it: the reference's 15 characters, no
// trailing blanks.
QString boundReference(const QString& code) {
    QString s = code.left(15);
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

// Hands every row of `sql` to `take` as a notes record, in the statement's order.
bool readNoteRows(const QString& sql, const QVariantList& params, const std::function<void(const NotesRecord&)>& take) {
    const QString table = M::gTableDefs().at(kNotePagesTable).TableName;
    const std::vector<zolColumnInfo>& columns = M::Columns(table);
    zolDBRK_Frame::TableModule& notes = zolDBRK_Notes::module();
    // The module's record is the caller's: it is given back as it was.
    const NotesRecord kept = zolDBRK_Notes::gNotesRec;
    const bool ok = M::ReadRows(sql, params, [&](const zolSqlStatement& row) {
        notes.LoadFromStatement(row, kNotePagesTable, columns);
        take(zolDBRK_Notes::gNotesRec);
        return true;
    });
    zolDBRK_Notes::gNotesRec = kept;
    return ok;
}

// " ORDER BY" the notes key, then the tie-break a walk along it takes.
QString notesKeyOrder() {
    return QStringLiteral(" ORDER BY FILECODE, REFCODE, LINENUM") + M::WalkOrderTail(kNotePagesTable);
}

}  // namespace

QString ReferenceKey(const QString& code) { return boundReference(code).toCaseFolded(); }

bool NotesPage::Read(const QString& fileCode, const QStringList& codes) {
    rows_.clear();
    // Each reference once: its rows are filed under it, whichever codes share it.
    QVariantList refs;
    QSet<QString> seen;
    for (const QString& code : codes)
        if (!seen.contains(ReferenceKey(code))) {
            seen.insert(ReferenceKey(code));
            refs << boundReference(code);
        }
    const QString table = M::gTableDefs().at(kNotePagesTable).TableName;
    const bool server = M::dialect().engine() == SqlDialect::Engine::PostgreSQL;
    const qsizetype slice = server ? std::max<qsizetype>(refs.size(), 1) : kNotePagesInWidth;
    for (qsizetype from = 0; from < refs.size(); from += slice) {
        QVariantList params{fileCode};
        const QString any = M::AnyOf(QStringLiteral("REFCODE"), refs.mid(from, slice), QStringLiteral("bpchar"),
                                     kNotePagesInWidth, params);
        params << QStringLiteral("0001");
        const bool ok = readNoteRows(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE FILECODE = ? AND ") +
                                         any + QStringLiteral(" AND LINENUM >= ?") + notesKeyOrder(),
                                     params, [&](const NotesRecord& n) { rows_[ReferenceKey(n.REFCODE)].push_back(n); });
        if (!ok) {
            rows_.clear();
            return false;
        }
    }
    return true;
}

const std::vector<NotesRecord>& NotesPage::Rows(const QString& code) const {
    static const std::vector<NotesRecord> none;
    const auto found = rows_.constFind(ReferenceKey(code));
    return found == rows_.cend() ? none : *found;
}

bool ReadLongReferences(const QString& fileCode, int width, std::vector<NotesRecord>& out) {
    out.clear();
    const QString table = M::gTableDefs().at(kNotePagesTable).TableName;
    // len() counts no trailing blanks on any engine (SQLite keeps none).
    const bool ok = readNoteRows(QStringLiteral("SELECT * FROM ") + table +
                                     QStringLiteral(" WHERE FILECODE = ? AND len(REFCODE) > ?") + notesKeyOrder(),
                                 {fileCode, width}, [&](const NotesRecord& n) { out.push_back(n); });
    if (!ok) out.clear();
    return ok;
}

}  // namespace pellHub_Snd_NotePages
