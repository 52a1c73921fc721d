#pragma once
// Table 25, ClockInOut: one row per clock-in or clock-out punch of an employee at a store.
// A store sends its new punches to the hub as packed records in the time-clock file
// "STTC"; the hub imports them. Each row carries a number the database gives it
// (ClockUID), the table's primary key.
#include "records/zolDBRK_Frame.h"

// One ClockInOut row in column order. Packed: 34 bytes, the STTC record.
struct TimeClockRecord {
    QString SCode;        // text 8: the employee's sales code
    double dtDateTime{};  // OLE date and time of the punch
    QString InOut;        // text 1: in or out letter as recorded at the store
    qint16 Store{};       // store number
    QString Poll;         // text 1: "Y" still to be sent to the hub
    qint16 Shift{};
    QString Spare;        // text 8
    qint32 ClockUID{};    // the row's number in its own table; never written to a table
};

namespace zolDBRK_TimeClock {

extern TimeClockRecord gTimeClockRec;

zolDBRK_Frame::TableModule& module();

// Fills slot t (ClockInOut; the data folder is not used). A missing table is created with
// its two indexes and the primary key PK_ClockInOut on ClockUID. An older table of seven
// columns gets ClockUID, its rows numbered by the database in their stored order, and the
// key, all or nothing (a failure is logged and shown, the table left as it was for the next
// start). Any other table is left alone. A failing create raises.
void InitTable(int t, const QString& dataFolder = QString());
void BuildCreateSQL(int t);
// NULL or empty dtDateTime loads as 0 (30 December 1899, midnight).
void LoadRecord(int t);
// Columns 0 to 6; ClockUID is never written.
void StoreRecord(int t);
// Keys: 0 SCode, dtDateTime (to the second), InOut, Store; 1 Poll; 2 ClockUID. Any other
// number defines nothing.
void SetKey(int t, int key);
// The literal value list of the seven columns of an insert; ClockUID is left to the
// database (a lone quote becomes a blank).
QString InsertValues();
// Turns each lone quote of the record's texts into a blank, in place.
void EscapeRecord();

// Clears gTimeClockRec (tests, a new run).
void reset();

}  // namespace zolDBRK_TimeClock
