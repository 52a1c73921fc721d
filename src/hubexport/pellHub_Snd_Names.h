#pragma once
// Task HNAMESND: the hub sends its customers to the stores. One work list per run (HBNA.SND
// in the program folder: the customers marked for sending, Poll "Y", or every customer
// with SENDALL=Y, as packed 502-byte records) and, with SENDNOTES=Y, a notes work file
// (HBNN.EXP: the "[NOTE]" sections of those customers whose notes begin at line "0001"),
// both built afresh, are copied to every target store (HBNA<store>.EXP, HBNN<store>.EXP)
// and zipped under one stamp together with an HBNI<store>.EXP an earlier additional-info
// export left. The hub's own line of STORES.LST is passed over. With SENDALL=Y a store's
// old customer files, its customer note sections and (SENDAI=Y) its old additional-info
// files go first. After the run the customers' additional-info request is raised; with
// SENDAI=Y the additional-info export runs at once and takes it.
//
// The marks are reset ("N") only on the customers written, only after every target
// store's zips were made, and never with a manual store, SENDALL=Y, a Stop or a store
// that failed.
//
// The vendor export (HVENDSND) is the same export over the VENDOR table; AccountsExport
// carries what differs.
#include "hubexport/pellHub_Snd_Frame.h"

#include <memory>

namespace pellHub_Snd_Names {

// What a customer-like export is beyond its Kind (files: the list, the notes, the
// additional info, in that order).
struct Account {
    QString noteFileCode;         // the notes' FILECODE: "N" customers, "V" vendors
    QString codeField;            // the account code: "ARCode", "VENDCODE"
    bool infoBeforeNotes = false; // the kind text's order of " + Additional Info" and " + Notes"
    // Raises the additional-info request of the account's kind after the run: always, or
    // only when SENDAI=Y (then just before the additional-info export runs).
    bool requestAlways = true;
    bool* request = nullptr;
};

class AccountsExport : public pellHub_Snd_Frame::HubExport {
public:
    AccountsExport(pellHub_Snd_Frame::Kind kind, Account account);
    // The frame's keys, then SENDNOTES= and SENDAI= (each on only when exactly "Y").
    void ReadParameters() override;
    // The frame's store loop, then the notes work file is removed.
    bool SendToStores() override;
    // The work list and, with the notes on, the notes work file, both from empty.
    bool BuildSendList() override;
    // The store's copies of the work files and their zips under one stamp; True when the
    // list and (when copied) the notes were zipped.
    bool ExportStore(const QString& store) override;

    bool notes() const { return sendNotes_ == QLatin1String("Y"); }
    bool info() const { return sendInfo_ == QLatin1String("Y"); }
    // program folder + the notes code + ".EXP".
    QString NotesWorkFile() const;

protected:
    void OpenTables() override;
    bool AfterRun() override;
    bool TakeRow(StoreFiles& files, zolDBRK_Frame::TableModule& record) override;
    bool AfterPage(StoreFiles& files) override;
    // The notes that went with the accounts (NotesOf), when they went.
    pellSentMarks::Children SentChildren() override;

private:
    // Appends the account's note sections; False when it has none from line "0001".
    bool WriteNoteSections(const QString& code);
    void DeleteOldExports(const QString& store);

    Account a_;
    QString sendNotes_, sendInfo_;
    QStringList page_;  // the codes of the page being read
    std::unique_ptr<pellSendFiles::ExchangeFile> notesFile_;
    pellSentMarks::SentRows notes_;  // the accounts' notes as written, for their marks
};

// Appends the "[NOTE]" sections of one account (file code and code) to `file` in
// `layout`, from line "0001" along the notes' key while they are that account's; the
// Notes table is open. 1 when one was written, 0 when the account has no line "0001",
// -1 when the file could not be written (it is then failed).
int WriteAccountNotes(pellSendFiles::ExchangeFile& file, const pellRecordCodec::SectionLayout& layout,
                      const QString& fileCode, const QString& code);
// WriteAccountsNotes for each of `codes` in turn, the notes of them all read in one
// statement (each code walks its own when that read fails). -1 as soon as the file could
// not be written, else the number of accounts that had notes. With `sent`, each code read
// in the one statement is kept there with the print of its notes as read (NoRows: none),
// for the accounts' marks (NotesOf); a code that walked its own is not kept, and so keeps
// its mark.
int WriteAccountsNotes(pellSendFiles::ExchangeFile& file, const pellRecordCodec::SectionLayout& layout,
                       const QString& fileCode, const QStringList& codes, pellSentMarks::SentRows* sent = nullptr);
// The accounts' notes of `fileCode` as WriteAccountsNotes kept them in `sent`, to be read
// again for the accounts' marks.
pellSentMarks::Children NotesOf(pellSentMarks::SentRows& sent, const QString& fileCode);

const pellHub_Snd_Frame::Kind& kind();
AccountsExport& exporter();
// The task entry (see HubExport::RunTask).
bool RunTask();

}  // namespace pellHub_Snd_Names
