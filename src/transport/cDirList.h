#pragma once
// The directory list of cFTP: cDirItem entries keyed by file name, in the order the
// server listed them; and the reader of the server's LIST lines (Unix "ls -l" and DOS
// forms) that fills it.
#include "transport/cDirItem.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class cDirList {
public:
    // The Windows attribute bits Add reads.
    enum Attribute : quint32 {
        kReadOnly = 0x1, kHidden = 0x2, kSystem = 0x4, kDirectory = 0x10, kArchive = 0x20,
        kNormal = 0x80, kTemporary = 0x100, kCompressed = 0x800, kOffline = 0x1000
    };

    // Adds an entry; a name already held is replaced (names are unique in one list).
    void Add(quint32 attributes, const QDateTime& creation, const QDateTime& lastAccess, const QDateTime& lastWrite,
             qint64 size, const QString& name);
    void Add(const cDirItem& item);
    void Clear();
    // By position (0 first) or by name (exact); nullptr when there is none.
    const cDirItem* Item(int index) const;
    const cDirItem* Item(const QString& name) const;
    int Count() const { return int(items_.size()); }
    QList<cDirItem>::const_iterator begin() const { return items_.begin(); }
    QList<cDirItem>::const_iterator end() const { return items_.end(); }

    // One line of a LIST reply as an entry, its attributes set from the listing (a
    // folder: Directory; a file: Normal, and ReadOnly when its owner may not write it).
    // Unix lines: type and mode, links, owner, [group], size, "Mon dd hh:mm" (within the
    // last year: the year of `today`, or the year before for a date ahead of it) or
    // "Mon dd  yyyy", one blank, the name (blanks kept; a link's " -> target" dropped).
    // DOS lines: "mm-dd-yy  hh:mmAM", "<DIR>" or the size, the name. Anything else, and
    // the entries "." and "..", give nothing.
    static std::optional<cDirItem> ParseListLine(const QString& line, const QDate& today);

private:
    QList<cDirItem> items_;
};
