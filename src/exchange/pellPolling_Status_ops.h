#pragma once
// The result of polling one store, held in memory (goPolling_Status) and written into
// that store's Stores row: the marks of a successful or failed poll, the manual marks,
// and the timing of a session.
#include <QString>
#include <functional>

class pellStatusList;

// Every text is held at its width (cut, or padded with blanks on the right).
struct PollingStatusRecord {
    QString Elapsed;      // 8: "hh:mm:ss" of the last successful session
    QString LastTime;     // 4: HHMM of the last success as a number text ("930")
    QString Attempts;     // 1: tries used by the last failed poll
    QString AttemptDate;  // 8: "yyyymmdd" of the last poll
    QString Success;      // 1: "Y" or "N"
    QString LastDate;     // 8: "yyyymmdd" of the last success
    QString Message;      // 20: text for the row's Comment
    qint32 StartSeconds = 0;  // seconds since midnight when the session started
    qint32 EndSeconds = 0;    // ... and when it ended
};

namespace pellPolling_Status_ops {

extern PollingStatusRecord goPolling_Status;

// The Stores key of a store text: a number (digits, blanks around allowed) by its value,
// so "0012", "12" and "  12" all give "  12"; any other text with its blanks removed;
// either right-justified in (or cut to the last) four characters.
QString StoreKey(const QString& store);

// Reads the store's row into the store record. Missing: pauses 2000 ms, False. When
// `manual` is blank and the row's store differs in value from `lastStore`, starts a new
// status from the row (LastDate, LastTime's first four characters; Attempts "0"; the
// rest blank) and sets lastStore to the row's StoreNumber. Then pauses 1000 ms; True.
// The pauses are blocking, and only where a status line's pause applies
// (pellDisplay::pauseApplies): an unattended run or one without a window takes none.
bool LoadStorePolling(const QString& manual, const QString& store, QString& lastStore);
void MarkSuccess(const QString& date, int hhmm);
// Manual (not blank): Message "M-POLL: Receiving st" only. Otherwise Attempts := the
// smaller of tries and the store record's MaxTrys, AttemptDate, Success "N", Message.
void MarkFailure(const QString& manual, const QString& message, const QString& date, int tries);
// Manual: Message "Manual: mm/dd/yyyy". Otherwise MarkSuccess, CopyToStoreRecord, Message blank.
void SetManualStatus(const QString& manual, const QString& date, int hhmm);
// AttemptDate, success, LastDate, LastTime (padded to 8) and Attempts ("0" or blank as 1)
// into the store record; nothing is saved.
void CopyToStoreRecord();
// Reads the store's row (missing: nothing happens); when `manual` is blank copies the
// status into it; Comment := Message; updates the row and reports on the status list of
// the running connection type ("Store Polling Status Updated", or the logged "Unable To
// Update Store [store] Polling Status"). True when the row was updated.
bool SaveStorePolling(const QString& store, const QString& manual);

void StartTiming();
void StopTiming();
// "hh:mm:ss" of EndSeconds - StartSeconds; a session that ran past midnight counts the
// day it crossed.
QString ElapsedText();

// The status list of a transport form, by connection type ("TCP", "WEB"); the forms
// install theirs while they are loaded (nullptr removes it).
void SetStatusList(const QString& connectionType, pellStatusList* list);

// Tests: how a pause that applies is made (default: a blocking sleep).
void SetPauseForTests(std::function<void(int ms)> pause);
void reset();

}  // namespace pellPolling_Status_ops
