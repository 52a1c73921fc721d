#pragma once
// A table module written on the frame, as the table modules of the system are: its
// record, keys of one to five segments that hold duplicates, a key on a column named
// ItemID, and a unique index on Id.
#include "records/zolDBRK_Frame.h"

struct TestRecord {
    QString Code;     // CHAR(10)
    QString Name;     // CHAR(20), a lone quote becomes a blank
    QString Memo;     // CHAR(20), a quote is kept
    qint16 Grp = 0;
    QString Sub;      // CHAR(4)
    qint32 Seq = 0;
    qint32 Id = 0;    // unique
    float Weight = 0;
    qint64 Price = 0; // MONEY
    double Stamp = 0; // DATETIME
    QString ItemID;   // CHAR(10)
};

namespace testTableModule {
extern TestRecord gTestRec;
zolDBRK_Frame::Table<TestRecord>& frame();
// The frame's layout, for a second module over a record of its own.
zolDBRK_Frame::Layout<TestRecord> layout();
// Keys: 0 Code; 1 Grp,Code; 2 Grp,Sub,Code; 3 Grp,Sub,Seq,Code; 4 Grp,Sub,Seq,Name,Code;
// 5 Name; 6 ItemID; 7 Id.
inline constexpr int kKeyCount = 8;
}  // namespace testTableModule
