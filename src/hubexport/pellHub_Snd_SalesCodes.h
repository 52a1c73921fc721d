#pragma once
// Task HCODESND: the hub sends each target store its own users (the SalesCode rows whose
// store number equals the store's in value) as "[SALES CODE]" sections in the order of
// sales code and store (HBSC<store>.EXP), zipped under the plain name HBSC<store>.ZIP.
// The permissions go as "Y"/"N" letters, before the commission; passwords go exactly as
// the table holds them (enciphered), never deciphered, shown or logged; the security
// questions stay at the hub. The payload collects onto what a failed zip left; a Stop
// drops only this run's sections. Before each store's zip, HCODESND.SET in the data
// folder is rewritten with today's date ("yyyymmdd").
#include "exchange/pellSections.h"
#include "hubexport/pellHub_Snd_Frame.h"

#include <vector>

namespace pellHub_Snd_SalesCodes {

const pellHub_Snd_Frame::Kind& kind();
// Rewrites `path` with today's date, "yyyymmdd" and CR LF (the users' last-send files);
// False when it cannot be written.
bool WriteSentDate(const QString& path);

// Appends the loaded user's "[SALES CODE]" section to `out`: the bytes of
// pellSections::WriteSalesCode, the layout's fields found once rather than by name on
// every line. False when the section could not be made.
bool SalesCodeSection(QByteArray& out, pellSections::UserStatus status);
// SalesCodeSection of the user of `row` (a statement over every column of the SalesCode
// table, in order), the same bytes as once the row is loaded: the texts the section shows
// as they stand go straight from the row where they are plain ASCII, and only the other
// fields and the full name are loaded into gSalesCodesRec (every field where a text is not).
bool SalesCodeSectionOfRow(QByteArray& out, const zolSqlStatement& row, const std::vector<zolColumnInfo>& columns,
                           pellSections::UserStatus status);
// Writes a user's section into `file` (`section` the buffer) and shows the user's full name:
// the user of `row` when given, else the loaded one. False, the file failed, when the
// section could not be made; False when it could not be written.
bool WriteUser(pellSendFiles::ExchangeFile& file, QByteArray& section, pellSections::UserStatus status,
               const zolSqlStatement* row = nullptr, const std::vector<zolColumnInfo>* columns = nullptr);

class SalesCodesExport : public pellHub_Snd_Frame::HubExport {
public:
    SalesCodesExport();
    // The store's users and the plain zip; True when a user was written and zipped.
    bool ExportStore(const QString& store) override;
    // Rewrites data folder\HCODESND.SET; False when it cannot be written.
    bool WriteLastSentDate() const;
};

SalesCodesExport& exporter();
// The task entry (see HubExport::RunTask).
bool RunTask();

}  // namespace pellHub_Snd_SalesCodes
