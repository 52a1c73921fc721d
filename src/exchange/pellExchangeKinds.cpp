#include "exchange/pellExchangeKinds.h"

#include <QHash>
#include <cstdlib>

namespace pellExchangeKinds {

using pellRecordCodec::Form;
using pellRecordCodec::SectionLayout;

namespace {

// An item's note line; the same section carries customers' and vendors' notes.
SectionLayout noteSection() {
    return {QStringLiteral("NOTE"),
            {{QStringLiteral("FILECODE"), Form::Fixed},
             {QStringLiteral("REFCODE"), Form::Fixed},
             {QStringLiteral("LINENUM"), Form::Fixed},
             {QStringLiteral("NOTEWIDTH"), Form::Str},
             {QStringLiteral("NOTETEXT"), Form::Fixed}}};
}

// An item's first alternate vendor.
SectionLayout altVendorSection() {
    return {QStringLiteral("ALT VENDOR"),
            {{QStringLiteral("RecordNum"), Form::Number},
             {QStringLiteral("APCode"), Form::Fixed},
             {QStringLiteral("ItemID"), Form::Fixed},
             {QStringLiteral("CatalogID"), Form::Fixed},
             {QStringLiteral("Cost"), Form::Number}}};
}

// A customer's or vendor's note line: the item notes' section with the width in Format form.
SectionLayout accountNoteSection() {
    SectionLayout s = noteSection();
    s.lines[3].form = Form::Format;
    return s;
}

// One definition of additional information.
SectionLayout infoDefinitionSection() {
    return {QStringLiteral("ADDITIONAL INFO DEF"),
            {{QStringLiteral("DefinitionID"), Form::Format}, {QStringLiteral("Description"), Form::Fixed}}};
}

// One user of a store. The permissions travel as "Y" and "N" letters (the writer turns the
// column's marks into them); the security questions stay at the hub.
SectionLayout salesCodeSection() {
    return {QStringLiteral("SALES CODE"),
            {{QStringLiteral("UserID"), Form::Format},
             {QStringLiteral("SalesCode"), Form::Fixed},
             {QStringLiteral("StoreNumber"), Form::Format},
             {QStringLiteral("ShortCut"), Form::Fixed},
             {QStringLiteral("FullName"), Form::Fixed},
             {QStringLiteral("Password"), Form::Fixed},
             {QStringLiteral("Permissions"), Form::Fixed},
             {QStringLiteral("Commission"), Form::Fixed},
             {QStringLiteral("ARCode"), Form::Fixed},
             {QStringLiteral("StaffDept"), Form::Fixed},
             {QStringLiteral("LastPwd"), Form::Fixed},
             {QStringLiteral("Last2ndPwd"), Form::Fixed},
             {QStringLiteral("Last3rdPwd"), Form::Fixed},
             {QStringLiteral("Last4thPwd"), Form::Fixed},
             {QStringLiteral("ResetPwdDate"), Form::Date},
             {QStringLiteral("Status"), Form::Fixed}}};
}

// One additional-info value of a customer (or, in a vendor file, of a vendor): the code,
// the definition and the value; the hub numbers its own rows.
SectionLayout infoSection() {
    return {QStringLiteral("ADDITIONAL INFO"),
            {{QStringLiteral("ARCode"), Form::Fixed},
             {QStringLiteral("DefinitionID"), Form::Format},
             {QStringLiteral("Info"), Form::Fixed}}};
}

// A purchase order's header, 23 value lines, POLL before Spare1.
SectionLayout buildPOHeadSection() {
    std::vector<pellRecordCodec::LineSpec> lines;
    for (const char* f : {"PO", "VendorPONum", "SENTOUT", "VENDORCODE", "WHO", "ETADATE", "REMARKS", "SCODE", "ORDERDATE"})
        lines.push_back({QLatin1String(f), Form::Fixed});
    lines.push_back({QStringLiteral("TOTAL"), Form::Str});
    for (const char* f : {"CHANGEDATE", "STATUS", "POTYPE"}) lines.push_back({QLatin1String(f), Form::Fixed});
    lines.push_back({QStringLiteral("Store"), Form::Str});
    for (const char* f : {"SHIPDATE", "CANCELDATE", "CostCenter", "ApprovedBy", "BillTo", "ShippingMethod"})
        lines.push_back({QLatin1String(f), Form::Fixed});
    lines.push_back({QStringLiteral("ShipUID"), Form::Number});
    lines.push_back({QStringLiteral("POLL"), Form::Fixed});
    lines.push_back({QStringLiteral("Spare1"), Form::Fixed});
    return {QStringLiteral("PO Head"), std::move(lines)};
}

// A purchase order's line, 17 value lines (the record's Spare is not sent).
SectionLayout buildPOLineSection() {
    return {QStringLiteral("PO Line"),
            {{QStringLiteral("PO"), Form::Fixed},
             {QStringLiteral("LineNum"), Form::Number},
             {QStringLiteral("ARCode"), Form::Fixed},
             {QStringLiteral("SCode"), Form::Fixed},
             {QStringLiteral("OrderDate"), Form::Fixed},
             {QStringLiteral("Quantity2Order"), Form::Str},
             {QStringLiteral("Cost"), Form::Number},
             {QStringLiteral("LineTotal"), Form::Number},
             {QStringLiteral("Tags"), Form::Str},
             {QStringLiteral("ChangeDate"), Form::Fixed},
             {QStringLiteral("Status"), Form::Fixed},
             {QStringLiteral("Store"), Form::Number},
             {QStringLiteral("InvUID"), Form::Str},
             {QStringLiteral("OnOrder"), Form::Number},
             {QStringLiteral("Received"), Form::Number},
             {QStringLiteral("Poll"), Form::Fixed},
             {QStringLiteral("Spare1"), Form::Fixed}}};
}

// A transfer line as a store uploads it: 14 values, Spare1 to Spare3 left out.
SectionLayout buildStoreTransferSection() {
    return {QLatin1String(kTransferSection),
            {{QStringLiteral("XferID"), Form::Fixed},
             {QStringLiteral("FromStore"), Form::Fixed},
             {QStringLiteral("InvUID"), Form::Number},
             {QStringLiteral("ItemID"), Form::Fixed},
             {QStringLiteral("QtyReceived"), Form::Str},
             {QStringLiteral("QtyOnXfer"), Form::Str},
             {QStringLiteral("ToStore"), Form::Fixed},
             {QStringLiteral("PO"), Form::Fixed},
             {QStringLiteral("Issued"), Form::Fixed},
             {QStringLiteral("Updated"), Form::Fixed},
             {QStringLiteral("SCode"), Form::Fixed},
             {QStringLiteral("Status"), Form::Fixed},
             {QStringLiteral("LineCount"), Form::Str},
             {QStringLiteral("Poll"), Form::Fixed}}};
}

// A direct transfer line: the upload's values with InvUID in Str form, then the mark of a
// direct line the receiving store keeps.
SectionLayout buildDirectTransferSection() {
    SectionLayout s = buildStoreTransferSection();
    s.lines[2].form = Form::Str;
    s.lines.push_back({QStringLiteral("Spare2"), Form::Fixed});
    return s;
}

// One row of a kit: the first row of a kit under "INVENTORY KIT", the others under
// "CONTINUED".
std::vector<SectionLayout> kitSections() {
    std::vector<SectionLayout> out;
    for (const char* name : {"INVENTORY KIT", "CONTINUED"})
        out.push_back({QLatin1String(name),
                       {{QStringLiteral("KitSL"), Form::Fixed}, {QStringLiteral("SL"), Form::Fixed},
                        {QStringLiteral("Qty"), Form::Str}}});
    // A kit the change log names that the hub no longer holds a row of: its code alone. A
    // reader that knows no such section passes over it and its line (a code of 8 characters
    // never reads as a marker).
    out.push_back({QLatin1String(kKitRemovedSection), {{QStringLiteral("KitSL"), Form::Fixed}}});
    // The hub's whole kit table follows (every kit, not the changed ones): the store ends
    // holding exactly the kits listed after it. No value line.
    out.push_back({QLatin1String(kAllKitsSection), {}});
    return out;
}

}  // namespace

const SectionLayout& POHeadSection() {
    static const SectionLayout s = buildPOHeadSection();
    return s;
}

const SectionLayout& POLineSection() {
    static const SectionLayout s = buildPOLineSection();
    return s;
}

const SectionLayout& StoreTransferSection() {
    static const SectionLayout s = buildStoreTransferSection();
    return s;
}

const SectionLayout& DirectTransferSection() {
    static const SectionLayout s = buildDirectTransferSection();
    return s;
}

namespace {

// One row of the price-level table: its first seven fields (the store numbers its rows).
SectionLayout priceLevelSection() {
    return {QStringLiteral("PRICE LEVEL"),
            {{QStringLiteral("SL"), Form::Fixed},
             {QStringLiteral("Level"), Form::Fixed},
             {QStringLiteral("Amount"), Form::Number},
             {QStringLiteral("Method"), Form::Format},
             {QStringLiteral("DeptCode"), Form::Fixed},
             {QStringLiteral("Vendor"), Form::Fixed},
             {QStringLiteral("AllItems"), Form::Fixed}}};
}

// One promotion, every field of its row.
SectionLayout promoSection() {
    return {QStringLiteral("PROMO"),
            {{QStringLiteral("Store"), Form::Format},
             {QStringLiteral("SL"), Form::Fixed},
             {QStringLiteral("Dept"), Form::Fixed},
             {QStringLiteral("StartDate"), Form::Date},
             {QStringLiteral("EndDate"), Form::Date},
             {QStringLiteral("ChangeDate"), Form::Date},
             {QStringLiteral("PriceChange"), Form::Format},
             {QStringLiteral("ChangeType"), Form::Format},
             {QStringLiteral("Poll"), Form::Fixed},
             {QStringLiteral("GroupID"), Form::Format},
             {QStringLiteral("Invuid"), Form::Format},
             {QStringLiteral("UniqueID"), Form::Format}}};
}

// A transfer line of the hub as a store reads it: the first 13 values of a store's
// upload, then five lines of the hub's own (a number and the item's description lines)
// that the store does not keep, then the item's one-letter mark, kept in Spare2.
SectionLayout hubTransferSection() {
    SectionLayout s = StoreTransferSection();
    s.lines.resize(13);
    for (int i = 0; i < 5; ++i) s.lines.push_back({QString(), Form::Fixed});
    s.lines.push_back({QStringLiteral("Spare2"), Form::Fixed});
    return s;
}

// A matrix item group, its axis values and the items at its cells.
SectionLayout matrixGroupSection() {
    return {QStringLiteral("MATRIX GROUP"),
            {{QStringLiteral("GroupUID"), Form::Number},
             {QStringLiteral("GroupName"), Form::Fixed},
             {QStringLiteral("xAxisLabel"), Form::Fixed},
             {QStringLiteral("yAxisLabel"), Form::Fixed},
             {QStringLiteral("zAxisLabel"), Form::Fixed},
             {QStringLiteral("InvUID"), Form::Number},
             {QStringLiteral("ItemID"), Form::Fixed},
             {QStringLiteral("Cost"), Form::Str},
             {QStringLiteral("Price"), Form::Str},
             {QStringLiteral("MatrixExists"), Form::Str},
             {QStringLiteral("MatrixBuilt"), Form::Str}}};
}
SectionLayout matrixAxisSection() {
    return {QStringLiteral("MATRIX AXIS"),
            {{QStringLiteral("GroupAxisUID"), Form::Number},
             {QStringLiteral("GroupUID"), Form::Number},
             {QStringLiteral("AxisID"), Form::Fixed},
             {QStringLiteral("Position"), Form::Number},
             {QStringLiteral("AxisValue"), Form::Fixed}}};
}
SectionLayout matrixItemSection() {
    return {QStringLiteral("MATRIX ITEM"),
            {{QStringLiteral("MatrixGroupUID"), Form::Number},
             {QStringLiteral("InvUID"), Form::Number},
             {QStringLiteral("xAxisValue"), Form::Fixed},
             {QStringLiteral("yAxisValue"), Form::Fixed},
             {QStringLiteral("zAxisValue"), Form::Fixed},
             {QStringLiteral("xpos"), Form::Number},
             {QStringLiteral("Ypos"), Form::Number},
             {QStringLiteral("Zpos"), Form::Number}}};
}

std::vector<ExchangeKind> build() {
    using F = Format;
    using Z = ZipName;
    auto k = [](const char* code, F format, Z zip, const char* exportTask, const char* importTask,
                std::vector<SectionLayout> sections = {}) {
        return ExchangeKind{QLatin1String(code), format, zip, QLatin1String(exportTask), QLatin1String(importTask),
                            std::move(sections)};
    };
    return {
        // The hub's kinds, read by the stores.
        k(kHubDepartments, F::Packed, Z::Stamped, "HDEPTSND", "SDEPTRCV"),
        k(kHubItems, F::Packed, Z::Stamped, "HINVTSND", "SINVTRCV"),
        k(kHubItemNotes, F::Sections, Z::Stamped, "HINVTSND", "SNOTERCV", {noteSection()}),
        k(kHubItemVendors, F::Sections, Z::Stamped, "HINVTSND", "SINVTRCV", {altVendorSection()}),
        k("HBUP", F::Packed, Z::Stamped, "HUPCSND", "SUPCRCV"),
        k("HBIQ", F::Packed, Z::Stamped, "HQTYSND", "SQTYRCV"),
        k("HBQP", F::Packed, Z::Stamped, "HQPRCSND", "SQPRCRCV"),
        k("HBCS", F::Packed, Z::Stamped, "HCOSSND", "SCOSRCV"),
        k("HBKT", F::Sections, Z::Stamped, "HKITSND", "SKITRCV", kitSections()),
        k(kHubNames, F::Packed, Z::Stamped, "HNAMESND", "SNAMERCV"),
        k(kHubNameNotes, F::Sections, Z::Stamped, "HNAMESND", "SNOTERCV", {accountNoteSection()}),
        k(kHubVendors, F::Packed, Z::Stamped, "HVENDSND", "SVENDRCV"),
        k(kHubVendorNotes, F::Sections, Z::Stamped, "HVENDSND", "SNOTERCV", {accountNoteSection()}),
        k(kHubNameInfo, F::Packed, Z::Stamped, "HAISND", "SAIRCV"),
        k(kHubVendorInfo, F::Packed, Z::Stamped, "HAISND", "SAIRCV"),
        k(kHubInfoDefinitions, F::Sections, Z::Plain, "HAIDSND", "SAIDRCV", {infoDefinitionSection()}),
        k(kHubSalesCodes, F::Sections, Z::Plain, "HCODESND", "SCODERCV", {salesCodeSection()}),
        k(kHubPurchaseOrders, F::Sections, Z::Stamped, "HPOSND", "SPORCV", {POHeadSection(), POLineSection()}),
        k("HBXF", F::Sections, Z::Stamped, "HXFRSND", "SXFRRCV", {hubTransferSection()}),
        k("HBMG", F::Sections, Z::Plain, "HMTRXSND", "SMTRXRCV", {matrixGroupSection()}),
        k("HBMA", F::Sections, Z::Plain, "HMTRXSND", "SMTRXRCV", {matrixAxisSection()}),
        // The cells travel in a package of their own: a run that took the groups and axes and
        // no more leaves them to the next, which takes them alone.
        k("HBMI", F::Sections, Z::Plain, "HMTRXSND", "SMTRXRCV", {matrixItemSection()}),
        k("HBXG", F::Packed, Z::Stamped, "HMIXMSND", "SXGRCV"),
        k("HBXL", F::Packed, Z::Stamped, "HMIXMSND", "SXLRCV"),
        k("HBXI", F::Packed, Z::Stamped, "HMIXMSND", "SXIRCV"),
        k("HBPP", F::Sections, Z::Stamped, "HPPRCSND", "SPPRCRCV", {promoSection()}),
        k("HBPL", F::Sections, Z::Plain, "HPRLCSND", "SPRLRCV", {priceLevelSection()}),
        k("HBPC", F::Lines, Z::Stamped, "HPRCCSND", ""),
        k("HBAC", F::Lines, Z::None, "HARCSND", "SARCRCV"),
        k("HBIU", F::Lines, Z::Plain, "HIUCSND", "SIUCRCV"),
        k("HBHK", F::Bundle, Z::Plain, "HHOTKSND", "SHOTKRCV"),
        k("HBPT", F::Bundle, Z::Plain, "HPICTURESND", ""),
        k("HBUF", F::Bundle, Z::Plain, "HFILESND", "SFILERCV"),
        k("HBSI", F::Other, Z::Stamped, "", "SSERLRCV"),
        // Written by a store for another store.
        k(kDirectTransfers, F::Sections, Z::Stamped, "SXFDSND", "SXFDRCV", {DirectTransferSection()}),
        // The stores' kinds, read by the hub.
        k("STTC", F::Packed, Z::Stamped, "STIMESND", "HTIMERCV"),
        k("STIV", F::Packed, Z::Stamped, "SINVTSND", "HINVTRCV"),
        k("STIN", F::Sections, Z::Stamped, "SINVTSND", "HNOTERCV", {noteSection()}),
        k("STUP", F::Packed, Z::Stamped, "SUPCSND", "HUPCRCV"),
        k("STPB", F::Packed, Z::Stamped, "SPHSTSND", "HPHSTRCV"),
        k("STPH", F::Other, Z::Stamped, "", "HPHSTRCV"),
        k("STSA", F::Packed, Z::Stamped, "SSALESND", "HSALERCV"),
        k("STEH", F::Packed, Z::Stamped, "SEHSTSND", "HEHSTRCV"),
        k(kStorePurchaseOrders, F::Sections, Z::Stamped, "SPOSND", "HPORCV", {POHeadSection(), POLineSection()}),
        k(kStoreRequests, F::Sections, Z::Plain, "", "HPREQRCV", {POHeadSection(), POLineSection()}),
        k(kStoreSalesCodes, F::Sections, Z::Plain, "SCODESND", "HCODERCV", {salesCodeSection()}),
        k(kStoreNames, F::Packed, Z::Stamped, "SNAMESND", "HNAMERCV"),
        k(kStoreNameNotes, F::Sections, Z::Stamped, "SNAMESND", "HNOTERCV", {noteSection()}),
        k(kStoreTransfers, F::Sections, Z::Stamped, "SXFRSND", "HXFRRCV", {StoreTransferSection()}),
        k(kStoreUserFiles, F::Bundle, Z::Plain, "SFILESND", "HFILERCV"),
        k(kStoreOrderFiles, F::Bundle, Z::Plain, "SVRBOSND", ""),
        k(kStoreDayEndFiles, F::Bundle, Z::Plain, "SVRBDSND", ""),
        k("STAC", F::Other, Z::Stamped, "", "HARCRCV"),
        k("STSI", F::Other, Z::Stamped, "", "HSERLRCV"),
        k(kStoreNameInfo, F::Sections, Z::Plain, "", "HAIRCV", {infoSection()}),
        k("STMG", F::Other, Z::Stamped, "", "HMTRXRCV"),
        k("STMA", F::Other, Z::Stamped, "", "HMTRXRCV"),
        k("STOD", F::Other, Z::Stamped, "", "HODRCV"),
        k("STXD", F::Other, Z::Stamped, "", "SXFDRCV"),
    };
}

const QHash<QString, const ExchangeKind*>& byCode() {
    static const QHash<QString, const ExchangeKind*> map = [] {
        QHash<QString, const ExchangeKind*> m;
        for (const ExchangeKind& k : All()) m.insert(k.code, &k);
        return m;
    }();
    return map;
}

}  // namespace

const SectionLayout* ExchangeKind::section(const QString& name) const {
    for (const SectionLayout& s : sections)
        if (s.name == name) return &s;
    return nullptr;
}

const std::vector<ExchangeKind>& All() {
    static const std::vector<ExchangeKind> kinds = build();
    return kinds;
}

const ExchangeKind* Find(const QString& codeOrName) { return byCode().value(codeOrName.left(4).toUpper(), nullptr); }

const ExchangeKind& Get(const char* code) {
    const ExchangeKind* k = Find(QLatin1String(code));
    if (!k) std::abort();
    return *k;
}

QString ImportTaskFor(const QString& name) {
    const ExchangeKind* k = Find(name);
    return k ? k->importTask : QString();
}

bool IsWholeSetZip(const QString& name) {
    const ExchangeKind* k = Find(name);
    if (!k || k->zip != ZipName::Plain || k->format == Format::Bundle || k->exportTask.isEmpty()) return false;
    return name.compare(k->code + name.mid(4, 4) + QStringLiteral(".ZIP"), Qt::CaseInsensitive) == 0 && name.size() == 12;
}

}  // namespace pellExchangeKinds
