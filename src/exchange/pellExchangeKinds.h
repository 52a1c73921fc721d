#pragma once
// Every kind of exchange file the hub and the stores pass each other, in one table: its
// four-letter code (the first four characters of every file and zip of the kind), the
// form of its payload, how its zip is named, the task that writes it and the task that
// reads it. The hub exports, the store imports and both receive-all runners read it, so
// a code, its layout and its tasks are stated once.
#include "records/pellRecordCodec.h"

#include <QString>
#include <vector>

namespace pellExchangeKinds {

// The codes the built modules use by name.
inline constexpr char kHubDepartments[] = "HBDP";
inline constexpr char kHubItems[] = "HBIV";
inline constexpr char kHubItemNotes[] = "HBIN";
inline constexpr char kHubItemVendors[] = "HBAV";
inline constexpr char kHubNames[] = "HBNA";
inline constexpr char kHubNameNotes[] = "HBNN";
inline constexpr char kHubNameInfo[] = "HBNI";
inline constexpr char kHubVendors[] = "HBVN";
inline constexpr char kHubVendorNotes[] = "HBNV";
inline constexpr char kHubVendorInfo[] = "HBVI";
inline constexpr char kHubInfoDefinitions[] = "HBAD";
inline constexpr char kHubSalesCodes[] = "HBSC";
inline constexpr char kHubPurchaseOrders[] = "HBPO";
inline constexpr char kStoreSalesCodes[] = "STSC";
inline constexpr char kStoreNames[] = "STNA";
inline constexpr char kStoreNameNotes[] = "STNN";
inline constexpr char kStoreNameInfo[] = "STNI";
inline constexpr char kStoreUserFiles[] = "STUF";
inline constexpr char kStoreOrderFiles[] = "STUO";
inline constexpr char kStoreDayEndFiles[] = "STUD";
inline constexpr char kDirectTransfers[] = "HBXD";
inline constexpr char kStorePurchaseOrders[] = "STPO";
inline constexpr char kStoreRequests[] = "STRP";
inline constexpr char kStoreTransfers[] = "STXF";

// Sections more than one kind carries: a purchase order's head and its lines (HBPO, STPO,
// STRP) and a transfer line (STXF; HBXD with Spare2 after the others; HBXF begins with
// the first 13 values of STXF and goes on with lines of its own).
inline constexpr char kPOHeadSection[] = "PO Head";
inline constexpr char kPOLineSection[] = "PO Line";
inline constexpr char kTransferSection[] = "TRANSFER";
// The kit file's sections beside its rows: a kit removed at the hub, and the whole kit table
// beginning.
inline constexpr char kKitRemovedSection[] = "KIT REMOVED";
inline constexpr char kAllKitsSection[] = "ALL KITS";

// How a kind's payload carries its rows.
enum class Format {
    Packed,    // packed records of one table, back to back
    Sections,  // bracketed text sections
    Lines,     // plain text lines
    Bundle,    // a zip of ordinary files, no payload of its own
    Other,     // told by its modules alone
};

// How a kind names its zip: <code><MMDDhhmm><store>.ZIP, <code><store>.ZIP, or no zip.
enum class ZipName { Stamped, Plain, None };

struct ExchangeKind {
    QString code;
    Format format = Format::Other;
    ZipName zip = ZipName::Stamped;
    QString exportTask;  // the task that writes it (blank: not built on this side)
    QString importTask;  // the task that reads it
    // Section kinds: the layouts of their sections, where the modules declared them.
    std::vector<pellRecordCodec::SectionLayout> sections;
    // The layout of the section named `name`; nullptr when there is none.
    const pellRecordCodec::SectionLayout* section(const QString& name) const;
};

// The layouts of those sections, the same objects the kinds of the table hold.
const pellRecordCodec::SectionLayout& POHeadSection();
const pellRecordCodec::SectionLayout& POLineSection();
// The transfer line of a store's upload (STXF: 14 values, InvUID in Number form) and of
// a direct transfer (HBXD: 15 values, InvUID in Str form, then Spare2).
const pellRecordCodec::SectionLayout& StoreTransferSection();
const pellRecordCodec::SectionLayout& DirectTransferSection();

// The whole table, hub kinds (HB...) first, then the store kinds (ST...).
const std::vector<ExchangeKind>& All();
// The kind of a code, or of a file or zip name by its first four characters, without
// regard to case; nullptr when the code is no kind's.
const ExchangeKind* Find(const QString& codeOrName);
// The kind of a code the modules name (one of the constants above); the program stops
// when it is missing, as a table without it was never meant to run.
const ExchangeKind& Get(const char* code);
// The task that reads a file or zip, by its first four characters; blank when none.
QString ImportTaskFor(const QString& name);
// True when `name` is the plain-named zip (<code><store>.ZIP) of a kind this system writes
// as the whole of its rows every time (the plain-named kinds of table rows and lines: the
// users, the additional-info definitions, the matrix, the price levels, the internal use
// codes, the store's users): a newer such zip holds all an unimported older one held, so
// it takes that one's place. A bundle of files is no such set (its files are carried on).
bool IsWholeSetZip(const QString& name);

}  // namespace pellExchangeKinds
