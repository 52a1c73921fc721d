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

}  // namespace zolDBRK_TimeClock
