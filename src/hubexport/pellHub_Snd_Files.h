#pragma once
// Task HFILESND: the hub sends files its users choose to the stores. The list (FILE=, a
// bare name in the task folder; blank: UFILES.UFL) names one file with its folder, or a
// folder and a wildcard name, per line; LIST= (";" between entries) replaces it first.
// Each store of STORES.LST but the hub's own, or the store the task names, gets the
// listed files as HBUF<store>.ZIP, bare names, no .EXP; with USEDATE=Y only those dated on
// or after the day HFILESND.SET in the task folder holds. A pattern never reaches into a
// sub-folder; an entry with "..", or a file whose link leads outside its folder, is left
// out and reported. HFILESND.SET moves to today only when every store's export of the
// run ended without an error and made its zip, or had nothing to send.
#include "hubexport/pellHub_Snd_Frame.h"

namespace pellHub_Snd_Files {

const pellHub_Snd_Frame::Kind& kind();

class FilesExport : public pellHub_Snd_Frame::HubExport {
public:
    FilesExport();
    // The frame's keys, STORE= for a blank FROMSTORE=, LIST=, FILE=, USEDATE=.
    void ReadParameters() override;
    // Every target store; True when a store was exported. Refuses a FILE= that is not a
    // bare name ("Export Error: ", nothing written, False).
    bool SendToStores() override;
    // The store's zip of the listed files; True when it exists after the export.
    bool ExportStore(const QString& store) override;
    // The day of the last send, "M/d/yyyy", or "" when HFILESND.SET holds none (or its line
    // is too long to read, which is reported).
    QString ReadLastSentDate() const;
    // HFILESND.SET := "[PRIORDATE]" + today.
    bool WriteLastSentDate() const;
    // task folder + FILE= (or UFILES.UFL).
    QString ListPath() const;

protected:
    void OpenTables() override {}  // no table

private:
    // The files the list names, each checked to lie in its entry's folder.
    pellHub_Snd_Frame::BundleFiles ListedFiles() const;
    QString list_, file_, useDate_;
    QString priorDate_;
    // Whether every store's export so far ended without an error (a zip made, or nothing
    // to send).
    bool everyStoreSent_ = true;
};

FilesExport& exporter();
bool RunTask();

}  // namespace pellHub_Snd_Files
