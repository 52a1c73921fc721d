#pragma once
// Table 35, LogInSec: the login audit, one row per login event (a login, a failed login, a
// lock-out, a password change), numbered by a running ID. The login appends the rows;
// nothing reads them back except to find the highest ID.
#include "records/zolDBRK_Frame.h"

// One LogInSec row in record order (aTime follows ID; in the table it follows aDate).
// Packed: 61 bytes.
struct LoginSecRecord {
    QString SalesCode;  // text 8
    double aDate{};     // OLE date and time of the event
    QString Detail;     // text 20: what happened ("Password Change")
    QString Result;     // text 1: outcome letter
    qint32 ID{};        // running number, 1 upwards
    double aTime{};     // time of the event
    qint16 Station{};   // workstation
    QString Spare;      // text 10
};

namespace zolDBRK_LoginSec {

extern LoginSecRecord gLoginSecRec;

zolDBRK_Frame::TableModule& module();

// SalesCode, Detail, Result, Spare blank; ID and Station 0; aDate and aTime unchanged.
void ClearRecord();

// The highest ID in table t, 0 when the table is empty. The record is not touched.
qint32 HighestID(int t);
// Inserts gLoginSecRec into table t as the next event: ID := highest ID + 1. When another
// station took that number first (a duplicate key), the next number is tried (past the
// highest ID read again), up to `tries` times, so no event is lost. True when the row was inserted; the
// record then holds its ID.
bool InsertNumbered(int t, int tries = 10);

}  // namespace zolDBRK_LoginSec
