#pragma once
// Task SAIRCV: the store takes the hub's additional-info values of customers (HBNI) and
// of vendors (HBVI), packed 121-byte records in <code><MMDDhhmm><store>.ZIP, into its
// tables of them: a value is updated by its code and definition, or added. Two passes,
// each with its own header and result line.
//
// A package is the hub's whole set: a value the package does not name goes. The hub's
// numbering wins: a store row that holds the UID of a value the package names under
// another code and definition gives that UID up and takes a fresh one (the package then
// updates it by its own code and definition, or it goes as one the hub does not hold).
#include "storeimport/pellStore_Rcv_Frame.h"

#include <QHash>

namespace pellStore_Rcv_AdditionalInfo {

// A value's import with the UIDs its table holds, read once a package.
class InfoImport : public pellStore_Rcv_Frame::StoreImport {
public:
    InfoImport(pellStore_Rcv_Frame::Kind kind, const char* accountField)
        : StoreImport(std::move(kind)), account_(QLatin1String(accountField)) {}
    void ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) override;
    // Before the module's record is saved: the store row holding its UID under another code
    // and definition is given a fresh UID. Always True (no record is passed over); raises
    // zolRuntimeError when the row cannot be renumbered.
    bool FreeRecordsNumber(const zolDBRK_Frame::TableModule& m);

private:
    QString KeyOf(const QString& account, qint16 definition) const;
    QString account_;
    QHash<qint32, QString> keyOfUid_;  // the table's UIDs as the package leaves them
    QHash<QString, qint32> uidOfKey_;
    qint32 highest_ = 0;
};

const pellStore_Rcv_Frame::Kind& namesKind();
const pellStore_Rcv_Frame::Kind& vendorsKind();
pellStore_Rcv_Frame::StoreImport& namesImporter();
pellStore_Rcv_Frame::StoreImport& vendorsImporter();
// Both passes; True when neither failed.
bool RunTask();

}  // namespace pellStore_Rcv_AdditionalInfo
