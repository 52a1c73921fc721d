#pragma once
// The notes of a page of items, customers or vendors read in one statement, for the
// exports that send them with their rows: a keyed read and a walk per row would be two or
// three round trips each on a server.
#include "tables/zolDBRK_Notes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace pellHub_Snd_NotePages {

// The notes of one file code whose reference is one of a page's codes, from line "0001"
// on, each code's rows in the order a walk along the notes key meets them.
class NotesPage {
public:
    // `codes` as the records hold them (blank-padded or not); a code goes to the database
    // as a keyed read binds it, cut to the reference's 15 characters, without trailing
    // blanks. False after an SQL error (logged): the page then holds nothing.
    bool Read(const QString& fileCode, const QStringList& codes);
    // The rows whose reference is `code` (without trailing blanks, whatever the case), in
    // key order; empty when there are none.
    const std::vector<NotesRecord>& Rows(const QString& code) const;
    void Clear() { rows_.clear(); }

private:
    QHash<QString, std::vector<NotesRecord>> rows_;
};

// The reference as the page files it: cut to 15, without trailing blanks, case folded.
QString ReferenceKey(const QString& code);

// The notes of `fileCode` whose reference runs past `width` characters (its trailing blanks
// not counted), in key order; False after an SQL error (logged).
bool ReadLongReferences(const QString& fileCode, int width, std::vector<NotesRecord>& out);

}  // namespace pellHub_Snd_NotePages
