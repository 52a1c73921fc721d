// A chain over several nights: a hub and store 12 made as the main job makes them, each
// night the README's three runs of the real zolPell (/MODE=UA: HUB.TSK, STORE.TSK,
// RECEIVE.TSK) with every exchange kind of table rows in their lists (the bundles of
// files and the price-change file, which are files a person puts in place, are not), and
// between the nights seeded random work written through the table modules and the record
// engine, as the suite's programs write it (send flags, the item change log). The chain
// lives on a calendar: every program and the test itself read one clock (ZOL_CLOCK), set
// to the night's own day, a day further each night. The schedule is adversarial and the
// seed's alone: the store misses one night or several in a row, a site repeats its send
// within the same minute after a change, a store sells on account to a customer it keys
// in the night after, corrects sales it sent and voids sales (mostly sent ones), the hub
// renumbers items and customers and changes users the store has not taken in yet, posts
// other stores' sales on account and corrects them; both sites raise purchase orders and
// send transfers (the store's with the PO history of the stock they issue) and send
// transfers again, now and then between two sends of one minute. After a
// last quiet night (two, when the last day's customer is keyed in on the first of them)
// every column that travels is compared, kind by kind, between the hub and the store (and
// every kind must have rows: the day's work gives each task something to carry); each
// difference is printed after the name of the invariant it breaks, with its kind, key,
// column and both values.
//
// Each site's programs run on a clock of their own, drawn each night: minutes to days off
// either way, a clock that ran ahead set back, New Year between the nights.
//
// The seed chooses the road the nights' exchange takes between the hub and the store: the
// shared folder (seed 1, the default run), an FTP site (a real vsftpd on loopback) or an
// SFTP site (a real sshd on loopback); ZOL_CHAIN_ROAD=shared|ftp|sftp forces one.
//
// ZOL_CHAIN_SEED sets the seed (1 unless set; the run prints it with its road), ZOL_CHAIN_NIGHTS the
// number of working nights (3 by default), so a failure is replayed and a longer run
// made by hand; ZOL_CHAIN_LOGS=1 prints the nights' logs of a failed run, and
// ZOL_CHAIN_KEEP=<folder> keeps the two sites' folders.
#include "common/rk_DateTime.h"
#include "common/rk_Prompt.h"
#include "common/zolError.h"
#include "exchange/pellTables.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/pellDBRK_Interface.h"
#include "station/clsDataPath.h"
#include "tables/zolDBRK_ConsolidatedHistory.h"
#include "tables/zolDBRK_Exception.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_Inventory_Vendors.h"
#include "tables/zolDBRK_InvtXfer.h"
#include "tables/zolDBRK_Names.h"
#include "tables/zolDBRK_POHeader.h"
#include "tables/zolDBRK_POLine.h"
#include "tables/zolDBRK_SalesCodes.h"
#include "tables/zolDBRK_SalesHead.h"
#include "tables/zolDBRK_SalesItem.h"
#include "tables/zolDBRK_TimeClock.h"
#include "tables/zolDBRK_Vendors.h"
#include "../transport/zolFtpServer.h"
#include "../transport/zolSshServer.h"
#include "zolTwoSitesFixture.h"
#include "zolWebLogons.h"

#include <QDate>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QStringEncoder>

#include <array>
#include <map>
#include <set>

namespace {

namespace M = ZolDBRK_MSDE;
namespace R = pellDBRK_Interface;

// ---- What is not compared, in one place ------------------------------------------------
// A column a site keeps as its own: it is left out of the comparison of its kind ("*": of
// every kind).
struct chainOwnColumn {
    const char* kind;
    const char* column;
    const char* reason;
};
const std::vector<chainOwnColumn>& chainOwnColumns() {
    static const std::vector<chainOwnColumn> list = {
        {"*", "Poll", "the send flag is the sending site's own: it is cleared on what is sent and on what is received"},
        {"*", "Origin", "the store's own: whether a row came from the hub's whole set or was keyed in there"},
        // The store's item import merges the hub's row with the store's own.
        {"items", "QtyOnHand", "the store counts its own stock"},
        {"items", "OnOrder", "the store's own orders"},
        {"items", "RegionID", "the store's own"},
        {"items", "LastSold", "the store's own till"},
        {"items", "StoreRef", "the store's own reference"},
        {"items", "LocFront", "the store's own shelf"},
        {"items", "LocBack", "the store's own shelf"},
        {"items", "HasSold", "the store's own till (a new item starts at N)"},
        {"items", "MinQ", "the store's own unless HUBMINMAX=Y, which the receive-all never hands on"},
        {"items", "MaxQ", "the store's own unless HUBMINMAX=Y, which the receive-all never hands on"},
        {"items", "NotUsed", "never loaded; a new item at the store starts blank"},
        // The customer imports keep each site's running figures.
        {"customers", "DISCOUNT", "the store's own running figure"},
        {"customers", "NameID", "each site numbers its customers; a number taken moves the other customer"},
        {"customers", "BalLastStmnt", "the hub's billing value, kept from the hub's row"},
        {"customers", "RECURAMOUNT", "the hub's billing value, kept from the hub's row"},
        {"customers", "RECURAMOUNTDESC", "the hub's billing value, kept from the hub's row"},
        {"customers", "NEXTINVDATE", "the hub's billing value, kept from the hub's row"},
        {"customers", "BalanceFwd", "the hub's, kept from the hub's row; no store import takes it"},
        {"customers", "LayawayBalance", "the hub's, kept from the hub's row; no store import takes it"},
        // A user's password and reset answers are each site's own.
        {"users of store 12", "Password", "each site keeps its user's current password"},
        {"users of store 12", "ResetQ1", "the reset questions and answers are not exchanged"},
        {"users of store 12", "QA1", "the reset questions and answers are not exchanged"},
        {"users of store 12", "ResetQ2", "the reset questions and answers are not exchanged"},
        {"users of store 12", "QA2", "the reset questions and answers are not exchanged"},
        {"users of store 12", "ResetQ3", "the reset questions and answers are not exchanged"},
        {"users of store 12", "QA3", "the reset questions and answers are not exchanged"},
        // The price-level sections carry the first seven fields only.
        {"price levels", "Status", "not in the price-level section; the store's rows start blank"},
        {"price levels", "UniqueID", "not in the price-level section; each site numbers its rows"},
        {"price levels", "ChangeDate", "not in the price-level section"},
        {"price levels", "Updated", "not in the price-level section"},
        {"time clock", "ClockUID", "each site numbers its punches"},
        // An order goes up as the store keeps it and down once, closed at the hub as it goes.
        {"purchase orders", "STATUS", "the hub's: its export closes an order it sent; the store's import only adds orders"},
        {"purchase orders", "SENTOUT",
         "the store's upload marks an order sent out once it has written it: the hub holds an order sent once unmarked"},
        {"purchase order lines", "Status", "the hub's: its export closes the lines of an order it sent"},
        {"purchase order lines", "Spare", "not in the line's section"},
        // A transfer line is the sending site's until it is sent, then the receiving site's.
        {"transfers", "Status", "each site's: the sending site completes a line as it sends it, the receiving site holds it "
                                "to be received"},
        {"transfers", "Spare3", "the sending site's mark of a line sent again; no exchange file carries it"},
        // The hub's copy of a store's sales carries the hub's own numbering.
        {"sales", "HubUID", "the hub's consolidation number"},
        {"sales", "Spare", "the store's upload marks there a sale it has sent; the file carries the line count in its place, and the hub stores 0"},
        {"sale lines", "HubUID", "the hub's consolidation number"},
    };
    return list;
}
// A change the exchange cannot carry and no report asks for: what the comparison leaves
// out of a kind because of it.
struct chainNotCarried {
    const char* kind;
    const char* what;
    const char* reason;
};
const std::vector<chainNotCarried>& chainNotCarriedList() {
    static const std::vector<chainNotCarried> list = {
        {"departments", "a department renamed at the hub",
         "the store finds a department by its code and name together, so the hub's work keeps names"},
        {"matrix groups", "a matrix group changed or deleted at the hub, its axes and cells deleted",
         "the store only adds groups it does not know and adds or overwrites axes and cells; the hub's work only adds "
         "groups and changes axes"},
        {"kits", "a kit holding one component on two lines",
         "the store keeps one line a component of a kit, since a kit file lists a kit's lines again for each of its "
         "change log's lines; the hub's work gives a component one line"},
        {"alternate vendors", "a second alternate vendor of an item",
         "the store keeps one alternate-vendor row per item: each section of an item overwrites its first row; the hub's "
         "work gives an item one"},
        {"departments, price levels, quantity prices, additional-info definitions and values, mix-and-match",
         "a whole table the hub emptied (its rows stay at the store)",
         "each is sent as the hub's whole table, and no package is made of an empty one: an empty package would be "
         "kept as .ERROR every night by the stores of today's build"},
        {"vendors", "a vendor deleted at the hub (its rows of vendors and vendor notes stay at the store)",
         "the vendor export sends the rows marked to be sent; a deleted row is marked nowhere"},
        {"items", "an item deleted at the hub (its rows of items and item notes stay at the store)",
         "the item export sends the rows marked to be sent; a deleted row is marked nowhere"},
        {"purchase orders, purchase order lines", "a store's order changed after the hub closed it",
         "the hub closes an order with the send that follows its upload as sent out (its second), and no import "
         "writes over a closed order; the store's work changes an order only before that"},
        {"purchase orders, purchase order lines", "an order of the hub's changed after it was sent",
         "the store's import of orders only adds; the hub's work raises orders and sends them once"},
        {"sales, sale lines", "a sale voided before any run of the store sent it (its rows stay at the store)",
         "the sales upload sends a sale that is not blank in status only when it went before: the hub never "
         "held or posted it, so there is nothing to take back"},
    };
    return list;
}

// A column whose value the comparison reads without its leading blanks: the same value is
// held in two forms, and every reader of the column trims it.
const std::vector<chainOwnColumn>& chainTrimmedColumns() {
    static const std::vector<chainOwnColumn> list = {
        {"transfers", "FromStore", "the transfer program writes a store number as typed, an import right-aligned"},
        {"transfers", "ToStore", "the transfer program writes a store number as typed, an import right-aligned"},
    };
    return list;
}
bool chainTrimmed(const QString& kind, const QString& column) {
    for (const chainOwnColumn& c : chainTrimmedColumns())
        if (kind == QLatin1String(c.kind) && column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool chainOwn(const QString& kind, const QString& column) {
    for (const chainOwnColumn& c : chainOwnColumns())
        if ((QLatin1String(c.kind) == QLatin1String("*") || kind == QLatin1String(c.kind)) &&
            column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---- One kind as the comparison sees it -------------------------------------------------
struct chainKind {
    QString name;
    QString hubTable, storeTable;  // SQL names at the hub and at the store
    QStringList key;               // the columns that name a row
    QString where = {};            // rows of the kind only (notes of one file code)
};

using chainRow = std::map<QString, QString>;  // lower-case column -> value as text

// A value as the comparison sees it: text without its trailing blanks, a number with four
// decimals, a Null as "NULL".
QString chainValue(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("NULL");
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return QString::number(v.toDouble(), 'f', 4);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default: break;
    }
    QString t = v.toString();
    while (t.endsWith(QLatin1Char(' '))) t.chop(1);
    return t;
}
// A value printed: line breaks and quotes shown, so that two values that look alike are told apart.
std::string chainShown(const QString& v) {
    QString s = v;
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
    s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return ("<" + s + ">").toStdString();
}

// ---- The seeded random work ---------------------------------------------------------------
class chainDice {
public:
    explicit chainDice(quint32 seed) : g_(seed) {}
    int below(int n) { return n <= 0 ? 0 : int(g_.bounded(n)); }
    bool chance(int percent) { return below(100) < percent; }
    // A free text of at most `width` characters (cp1252 bytes), often exactly `width`: quotes
    // alone and doubled, double quotes, commas, line breaks (`breaks`) and bytes past ASCII.
    QString text(int width, bool breaks = true) {
        static const QStringList pieces = {
            QStringLiteral("O'Neil"), QStringLiteral("''"), QStringLiteral("\"big\""), QStringLiteral(", "),
            QStringLiteral("Caf\u00e9"), QStringLiteral("\u20ac5"), QStringLiteral("Stra\u00dfe"), QStringLiteral("\u00bd"),
            QStringLiteral("x"), QStringLiteral("Nut"), QStringLiteral("12"), QStringLiteral(" & "),
            QStringLiteral("'"), QStringLiteral("\u00d1and\u00fa"), QStringLiteral("Bolt"), QStringLiteral("-")};
        QString s;
        const int want = chance(30) ? width : 1 + below(width);
        while (s.size() < want) {
            if (breaks && chance(8) && s.size() + 2 <= want && !s.isEmpty()) {
                s += QStringLiteral("\r\n");
                continue;
            }
            s += pieces.at(below(pieces.size()));
        }
        s.truncate(want);
        // Blanks at the end are no part of a fixed-width text; a break cut in two is none.
        while (s.endsWith(QLatin1Char(' ')) || s.endsWith(QLatin1Char('\r'))) s.chop(1);
        if (s.isEmpty()) s = QStringLiteral("z");
        return s;
    }
    // A code of letters and digits, with an apostrophe now and then.
    QString code(int width, const QString& prefix, bool apostrophe = true) {
        QString s = prefix;
        if (apostrophe && chance(25)) s += QStringLiteral("O'");
        while (s.size() < width) s += QChar(u'A' + below(26));
        return s.left(chance(50) ? width : qMax(prefix.size() + 3, width / 2));
    }
    double money(int whole) { return below(whole * 100) / 100.0; }

private:
    QRandomGenerator g_;
};

// ---- What rows both sites change must end as -------------------------------------------------
// The merge rule over every write the test made to the fields both sites change (customers,
// users): a write stands unless a later write to the field was made knowing it (at its own
// site, or at the other once a package that carried the row had brought the write there).
// Writes made without knowing each other (both sites changed the field before either's
// package reached the other) are a conflict the rule settles by one of them: either may
// stand, the same at both sites. So a change the night takes back at both sites (an older
// copy arriving over it) fails, though the two sites agree.
class chainAgreedModel {
public:
    static constexpr int kHub = 0, kStore = 1;
    // The followed fields of each kind, and whether a kind's every row goes in every package
    // of its site (a whole set) or only a row written since the site's last package.
    struct Followed {
        QStringList columns;
        bool wholeSet;
    };
    static const std::map<QString, Followed>& followed() {
        static const std::map<QString, Followed> f = {
            {"customers", {{"address", "address2", "phone", "city", "fax"}, false}},
            {"users of store 12", {{"fullname", "staffdept", "status"}, true}},
        };
        return f;
    }
    static bool follows(const QString& kind, const QString& column) {
        auto it = followed().find(kind);
        return it != followed().end() && it->second.columns.contains(column.toLower());
    }
    void write(int site, const QString& kind, const QString& key, const QString& column, const QString& value) {
        Row& r = rows_[{kind, key}];
        r.has[site] = true;
        r.dirty[site] = true;
        r.clock[site][site] = ++r.seq[site];
        r.columns[column.toLower()].push_back({site, r.seq[site], value, r.clock[site]});
    }
    // A package made at `site`.
    void send(int site) {
        Package p;
        for (auto& [id, r] : rows_) {
            const bool whole = followed().at(id.first).wholeSet;
            if (!r.has[site] || !(r.dirty[site] || whole)) continue;
            p.rows[id] = r.clock[site];
            r.dirty[site] = false;
        }
        outbox_[site].push_back(std::move(p));
    }
    // Every package of the other site not taken in yet.
    void take(int site) {
        const int other = 1 - site;
        for (size_t i = taken_[other]; i < outbox_[other].size(); ++i)
            for (const auto& [id, clock] : outbox_[other][i].rows) {
                Row& r = rows_[id];
                r.has[site] = true;
                for (int s = 0; s < 2; ++s) r.clock[site][s] = std::max(r.clock[site][s], clock[s]);
            }
        taken_[other] = outbox_[other].size();
    }
    struct Expected {
        QString kind, key, column;
        QStringList values;  // one: that value; more: one of them (a conflict)
    };
    std::vector<Expected> expected() const {
        std::vector<Expected> out;
        for (const auto& [id, r] : rows_)
            for (const auto& [column, writes] : r.columns) {
                Expected e{id.first, id.second, column, {}};
                for (const Write& w : writes) {
                    bool superseded = false;
                    for (const Write& later : writes)
                        if (&later != &w && later.knew[w.site] >= w.seq) superseded = true;
                    if (!superseded && !e.values.contains(w.value)) e.values << w.value;
                }
                out.push_back(e);
            }
        return out;
    }
    int conflicts() const {
        int n = 0;
        for (const Expected& e : expected()) n += e.values.size() > 1;
        return n;
    }
    size_t fields() const { return expected().size(); }

private:
    struct Write {
        int site;
        int seq;
        QString value;
        std::array<int, 2> knew;  // the writes of each site the writer knew, its own included
    };
    struct Row {
        std::array<std::array<int, 2>, 2> clock{};  // per site: the writes of each site it knows
        std::array<int, 2> seq{};
        std::array<bool, 2> dirty{}, has{};
        std::map<QString, std::vector<Write>> columns;
    };
    struct Package {
        std::map<std::pair<QString, QString>, std::array<int, 2>> rows;
    };
    std::map<std::pair<QString, QString>, Row> rows_;
    std::array<std::vector<Package>, 2> outbox_;
    std::array<size_t, 2> taken_{};
};

// ---- The test ------------------------------------------------------------------------------
quint32 chainSeed();

// The road of a chain: the seed's (seed 1, the default run, the shared folder) unless
// ZOL_CHAIN_ROAD names one.
enum class chainRoad { shared, ftp, sftp };
const char* chainRoadName(chainRoad r) {
    return r == chainRoad::ftp ? "ftp" : r == chainRoad::sftp ? "sftp" : "shared";
}
chainRoad chainRoadOf(quint32 seed) {
    const QString forced = qEnvironmentVariable("ZOL_CHAIN_ROAD");
    for (chainRoad r : {chainRoad::shared, chainRoad::ftp, chainRoad::sftp})
        if (forced == QLatin1String(chainRoadName(r))) return r;
    return static_cast<chainRoad>((seed + 2) % 3);
}

class ChainNights : public zolTwoSites, public testing::WithParamInterface<QString> {
protected:
    void SetUp() override {
        ZOL_REQUIRE_ENGINE(GetParam());
        const QString forced = qEnvironmentVariable("ZOL_CHAIN_ROAD");
        if (!forced.isEmpty() && forced != "shared" && forced != "ftp" && forced != "sftp")
            FAIL() << "ZOL_CHAIN_ROAD is shared, ftp or sftp, not " << forced.toStdString();
        road = chainRoadOf(chainSeed());
        if (road == chainRoad::ftp && !zolFtpServer::available()) GTEST_SKIP() << "vsftpd is not installed; skipped";
        if (road == chainRoad::sftp && !zolSshServer::available()) GTEST_SKIP() << "OpenSSH sshd is not installed; skipped";
        if (road == chainRoad::ftp) {
            ftp = std::make_unique<zolFtpServer>();
            ASSERT_TRUE(ftp->start());
            ASSERT_TRUE(QDir(ftp->root()).mkpath("IN"));
        } else if (road == chainRoad::sftp) {
            ssh = std::make_unique<zolSshServer>();
            ASSERT_TRUE(ssh->start()) << ssh->output().toStdString();
        }
        pg = GetParam() == QLatin1String("PSQL");
        prompter = new rk_Prompt::ScriptedPrompter;
        previousPrompter = rk_Prompt::install(std::unique_ptr<rk_Prompt::Prompter>(prompter));
        QDir(tmp.path()).mkpath("scratch");
        // The calendar starts within a week before the new year (the seed's day): the year
        // the zips' stamps do not carry turns within most chains.
        calendarStart = QDate(2026, 12, 24).addDays(chainSeed() % 6);
        clockAt(0, 9, 0);
        mainJobSite(hub, "hub", 1, "H");
        mainJobSite(store, "store", 12, "N");
        ASSERT_FALSE(HasFailure());
        onTheRoad();
        nightLists();
    }
    // The sites' Stores rows and logons for a web road; the hub's polling window covers the
    // whole day, so its call list is walked until it is empty.
    void onTheRoad() {
        if (road == chainRoad::shared) return;
        for (const Site* s : {&hub, &store}) {
            exec(*s, QString("UPDATE Stores SET PollMethod = '%1', PollAfter = '0000', PollBefore = '2359'")
                         .arg(road == chainRoad::ftp ? "I" : "F"));
            if (road == chainRoad::ftp) ASSERT_TRUE(zolWebLogons::ftpLogonFile(s->data, ftp->port()));
            else ASSERT_TRUE(zolWebLogons::sftpSettings(s->config, ssh->port(), ssh->user(), ssh->userKey()));
        }
    }
    void TearDown() override {
        closeEngine();
        qunsetenv("ZOL_CLOCK");
        if (previousPrompter) rk_Prompt::install(std::move(previousPrompter));
        zolTest::freshSettings();
        zolTwoSites::TearDown();
    }

    // A site as scripts/main-job makes one: the program folder holds the files shipped
    // beside the programs; a first start makes the tables; the company row and the Stores
    // rows are written and the site started again as the site it now is; a first sales
    // upload with nothing to send makes the site's own sales tables.
    void mainJobSite(Site& s, const QString& name, int number, const char* multi) {
        QDir(tmp.path()).mkpath(name + "-program");
        for (const QString& f : QDir(zolTest::sourceDir() + "/share").entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(zolTest::binaryDir() + "/bin/" + f, tmp.file(name + "-program/" + f))) << f.toStdString();
        QDir(tmp.path()).mkpath(name);
        ASSERT_TRUE(zolTest::writeAll(tmp.file(name + "/ZOL.INI"), "[DISPLAY]\r\nStrong Security Password required=Yes\r\n"));
        makeSite(s, name, pg);
        seed(s, number, multi);
        exec(s, "UPDATE COMMON SET OrderOfLookup = 'I'");
        list(s, "NEW.TSK", {});
        run(s, "NEW.TSK");
        list(s, "FIRST.TSK", {QString("SSALESND FROMSTORE=%1 EXPORTPATH=%2").arg(number).arg(tmp.file("scratch"))});
        run(s, "FIRST.TSK");
        QFile::remove(s.data + "/PELLLOG.ZOL");
    }

    // The README's night with every exchange kind: the hub sends every master-data kind to
    // store 12 and copies them into the store's folder; the store takes in all that came and
    // sends its own; the hub takes in what the store sent.
    void nightLists() {
        const QString to = " TOSTORE=12";
        QStringList h;
        for (const char* code : {"HDEPTSND", "HVENDSND", "HNAMESND", "HAIDSND", "HAISND", "HUPCSND", "HQPRCSND",
                                 "HKITSND", "HMIXMSND", "HPPRCSND", "HPRLCSND", "HMTRXSND", "HCODESND", "HXFRSND",
                                 "HCOSSND", "HQTYSND", "HPOSND"})
            h << QLatin1String(code) + to;
        h.insert(1, "HINVTSND TOSTORE=12 SENDNOTES=Y SENDVEND=Y");
        h.replaceInStrings(QRegularExpression("^(HVENDSND|HNAMESND) TOSTORE=12$"), "\\1 TOSTORE=12 SENDNOTES=Y SENDAI=Y");
        h << (road == chainRoad::shared ? "PELLHSVR TOSTORE=12 IMPORTPATH=" + store.data : QString("PELLHWEB MANUAL=12"));
        list(hub, "HUB.TSK", h);
        // The store hands its prices, costs, tax codes, sales totals and balances to the hub's
    // (each switch named in its import), so those travel and are compared. STORE= comes
    // first: a key is found anywhere in the line, and ORGSTORE= holds "STORE=".
    // Over an FTP site the store fetches in its web poll before it takes in; over an SFTP
    // site its receive-all fetches.
        QStringList st = {"SALLRCV STORE=12 HUBSALES=Y ORGSTORE=Y HUBPRICE=Y HUBCOST=Y HUBTAX=Y", "SINVTSND FROMSTORE=12 SENDNOTES=Y", "SUPCSND FROMSTORE=12", "SNAMESND FROMSTORE=12 SENDNOTES=Y SENDAI=Y",
              "SSALESND FROMSTORE=12", "SCODESND FROMSTORE=12", "SXFRSND FROMSTORE=12", "SEHSTSND FROMSTORE=12",
              "STIMESND FROMSTORE=12", "SPHSTSND FROMSTORE=12", "SPOSND FROMSTORE=12"};
        if (road == chainRoad::ftp) st.prepend("PELLSWEB");
        st << (road == chainRoad::shared ? "PELLSSVR FROMSTORE=12 IMPORTPATH=" + hub.data : QString("PELLSWEB"));
        list(store, "STORE.TSK", st);
        if (road == chainRoad::shared) list(hub, "RECEIVE.TSK", {"HALLRCV"});
        else list(hub, "RECEIVE.TSK", {"PELLHWEB MANUAL=12", "HALLRCV"});
    }
    // ---- The calendar ----
    // Night n falls on day n after the calendar's start; its runs are at 20:00 (the hub's
    // send), 21:00 (the store) and 22:00 (the hub's receive), a day's work at noon. Every
    // program of the night and this process's own writes read the one clock ZOL_CLOCK.
    QDate calendarStart = QDate(2026, 12, 27);
    void clockAt(int n, int hh, int mm) {
        qputenv("ZOL_CLOCK",
                QDateTime(calendarStart.addDays(n), QTime(hh, mm)).toString("yyyy-MM-ddThh:mm:ss").toLatin1());
    }
    // ---- The sites' clocks ----
    // Each site's machine keeps a clock of its own, set each night from a stream of the
    // seed's own (so the rest of a seed's schedule stays as it was). The kinds of clock come
    // round in turn from a place the seed draws, so that even a short chain meets them: days
    // ahead (into the new year when it is near: a date typed wrong), then set right again,
    // which runs it backwards, minutes off (a till PC ten minutes slow), days behind (a
    // machine back from days off), hours off. The hub's turn starts where days ahead and
    // set back both fall within four nights. The site's day's work and its programs of the
    // night read it.
    std::map<const Site*, qint64> clockSkew;  // minutes ahead of the calendar
    std::map<const Site*, int> clockTurn;
    QStringList clockNotes;
    void drawClocks(int n, chainDice& c) {
        constexpr qint64 kDay = 24 * 60;
        for (const Site* s : {&hub, &store}) {
            if (!clockTurn.count(s)) clockTurn[s] = s == &hub ? std::array{0, 3, 4}[c.below(3)] : c.below(5);
            qint64& skew = clockSkew[s];
            const qint64 before = skew;
            const int sign = c.chance(50) ? 1 : -1;
            switch (clockTurn[s]++ % 5) {
            case 0: {
                const qint64 toNewYear = calendarStart.addDays(n).daysTo(QDate(calendarStart.addDays(n).year() + 1, 1, 1));
                skew = kDay * (toNewYear <= 4 ? toNewYear : 1 + c.below(3));
                break;
            }
            case 1: skew = before > 0 ? -c.below(60) : skew; break;
            case 2: skew = sign * (1 + c.below(30)); break;
            case 3: skew = -kDay * (1 + c.below(3)); break;
            default: skew = sign * 60 * (1 + c.below(23)); break;
            }
            if (skew == before) continue;
            const QString note = QString("night %1, the %2's clock %3 minutes from the calendar%4")
                                     .arg(n)
                                     .arg(s->name)
                                     .arg(skew)
                                     .arg(skew < before - kDay ? " (set back)" : "");
            clockNotes << note;
            std::cout << "chain: " << note.toStdString() << std::endl;
        }
    }
    // The clock of `site`'s programs on night n at hh:mm.
    void siteClockAt(const Site& site, int n, int hh, int mm) {
        const QDateTime t = QDateTime(calendarStart.addDays(n), QTime(hh, mm)).addSecs(60 * clockSkew[&site]);
        qputenv("ZOL_CLOCK", t.toString("yyyy-MM-ddThh:mm:ss").toLatin1());
    }
    // One list run at a site on night n at hh:mm (its own clock); the log's lines of what
    // went wrong fail the invariant that every run of a night ends well.
    void runList(Site& site, const char* taskList, int n, int hh, int mm) {
        siteClockAt(site, n, hh, mm);
        QFile::remove(site.data + "/PELLLOG.ZOL");
        const int status = run(site, taskList);
        const QString log = QString::fromLatin1(zolTest::readAll(site.data + "/PELLLOG.ZOL"));
        QStringList wrong;
        // An FTP site with nothing waiting says so in these words: a night with nothing to
        // fetch is an ordinary one.
        for (const QString& line : log.split("\r\n"))
            if ((line.contains("Failed") || line.contains("Error") || line.contains("Invalid")) &&
                !line.endsWith("File List Error: Files Not exist"))
                wrong << line;
        EXPECT_EQ(status, 0) << "invariant [every run of a night ends well]: " << taskList << " at the "
                             << site.name.toStdString() << ", night " << n << ":\n" << wrong.join('\n').toStdString();
        EXPECT_TRUE(wrong.isEmpty()) << "invariant [no run of a night logs a failure]: " << taskList << " at the "
                                     << site.name.toStdString() << ", night " << n << ":\n"
                                     << wrong.join('\n').toStdString();
        nightLogs += "== night " + QString::number(n) + " " + taskList + "\n" + log;
    }
    // What a night does: the hub's send (repeated within its minute after a change, when
    // `hubRepeat`), the store's run unless `storeOff` (repeated the same way after a
    // correction of a sale it sent, when `storeRepeat`), the hub's receive.
    struct chainNight {
        bool storeOff = false, hubRepeat = false, storeRepeat = false;
        // The hub's receive is missed; the hub edits a row both sites change between its send
        // and its receive.
        bool hubReceiveOff = false, hubBetween = false;
    };
    void night(int n, const chainNight& what, chainDice& d, chainDice& o) {
        SCOPED_TRACE("night " + std::to_string(n));
        std::cout << "chain: night " << n << " (" << calendarStart.addDays(n).toString("yyyy-MM-dd").toStdString() << ")"
                  << (what.storeOff ? ": the store's run is missed" : "")
                  << (what.hubRepeat ? ", the hub's send repeated in its minute" : "")
                  << (what.storeRepeat && !what.storeOff ? ", the store's send repeated in its minute" : "")
                  << (what.hubBetween ? ", the hub edits between its send and its receive" : "")
                  << (what.hubReceiveOff ? ", the hub's receive is missed" : "") << std::endl;
        runList(hub, "HUB.TSK", n, 20, 0);
        agreed.send(chainAgreedModel::kHub);
        if (what.hubRepeat) {
            clockAt(n, 20, 0);
            hubRepeatChange(d);
            openEngine(hub, true);
            if (o.chance(50)) hubOrder(o);
            if (o.chance(50)) hubTransfer(o);
            closeEngine();
            runList(hub, "HUB.TSK", n, 20, 0);
            agreed.send(chainAgreedModel::kHub);
        }
        if (what.hubBetween) {
            clockAt(n, 20, 30);
            hubBetweenEdit(agreedDice, n);
        }
        if (!what.storeOff) {
            // What a run of the store carried.
            const auto sent = [this] {
                for (chainSale& s : st.sales) s.sent = true;
                for (chainStoreState::Order& order : st.orders) {
                    if (order.pending) ++order.sends;
                    order.pending = false;
                }
            };
            runList(store, "STORE.TSK", n, 21, 0);
            agreed.take(chainAgreedModel::kStore);
            agreed.send(chainAgreedModel::kStore);
            sent();
            if (what.storeRepeat) {
                clockAt(n, 21, 0);
                storeCorrection(d);
                openEngine(store, false);
                if (o.chance(50)) storeOrderChange(o);
                if (o.chance(50)) storeTransfer(o);
                closeEngine();
                runList(store, "STORE.TSK", n, 21, 0);
                agreed.take(chainAgreedModel::kStore);
                agreed.send(chainAgreedModel::kStore);
                sent();
            }
        }
        if (!what.hubReceiveOff) {
            runList(hub, "RECEIVE.TSK", n, 22, 0);
            agreed.take(chainAgreedModel::kHub);
        }
        for (const Site* s : {&hub, &store}) {
            const QStringList errors = QDir(s->data).entryList({"*.ERROR"}, QDir::Files);
            EXPECT_TRUE(errors.isEmpty()) << "invariant [no package is kept as .ERROR]: night " << n << ", "
                                          << s->name.toStdString() << ": " << errors.join(' ').toStdString();
        }
    }

    // ---- The record engine of a site, in this process ----
    void openEngine(const Site& s, bool hubSite) {
        closeEngine();
        qputenv("XDG_CONFIG_HOME", s.config.toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, s.config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, s.config);
        goDataPath().setDataPath(s.data);
        goDataPath().setStation("1");
        gbHubSite = hubSite;
        atHub = hubSite;
        pellTables::gp_RegisterAll();
        ASSERT_TRUE(R::OpenAllTables()) << s.name.toStdString();
        engineOpen = true;
    }
    void closeEngine() {
        if (!engineOpen) return;
        R::CloseAllTables();
        M::reset();
        engineOpen = false;
    }
    zolDBRK_Frame::TableModule& module(int t) {
        zolDBRK_Frame::TableModule* m = R::registry().Module(t);
        if (!m) throw std::logic_error("no table module " + std::to_string(t));
        return *m;
    }
    using Fields = std::vector<std::pair<QString, QVariant>>;
    void fill(int t, const Fields& fields) {
        for (const auto& [name, v] : fields)
            if (!module(t).setFieldValue(name, v)) ADD_FAILURE() << "table " << t << " has no field " << name.toStdString();
    }
    // A row as a program adds it: the module record made afresh (by the module's own
    // clearing where it has one: a new item's, customer's or user's defaults), filled, inserted.
    bool insertRow(int t, const Fields& fields) {
        module(t).reset();
        static const std::map<int, void (*)()> newRecord = {
            {R::tblInventory, zolDBRK_Inventory::ClearRecord},     {R::tblNames, zolDBRK_Names::ClearRecord},
            {R::tblVendors, zolDBRK_Vendors::ClearRecord},         {R::tblSalesCodes, zolDBRK_SalesCodes::ClearRecord},
            {R::tblSalesHead, zolDBRK_SalesHead::ClearRecord},     {R::tblSalesItem, zolDBRK_SalesItem::ClearRecord},
            {R::tblInventoryVendors, zolDBRK_Inventory_Vendors::ClearRecord}};
        if (auto it = newRecord.find(t); it != newRecord.end()) it->second();
        fill(t, fields);
        const bool ok = operation(t, opInsert, 0);
        EXPECT_TRUE(ok) << "insert into " << M::gTableDefs().at(t).TableName.toStdString() << ": "
                        << M::gsDBMessage.toStdString() << " " << M::gTableDefs().at(t).ErrorText.toStdString();
        if (ok) remember(t, {}, fields);
        return ok;
    }
    // A row read by key `k` from its key values, changed and saved.
    bool updateRow(int t, int k, const Fields& key, const Fields& changes) {
        module(t).reset();
        fill(t, key);
        if (!operation(t, opGetEqual, k)) return false;
        fill(t, changes);
        const bool ok = operation(t, opUpdate, k);
        if (ok) remember(t, key, changes);
        return ok;
    }
    bool deleteRow(int t, int k, const Fields& key) {
        module(t).reset();
        fill(t, key);
        if (!operation(t, opGetEqual, k)) return false;
        const bool ok = operation(t, opDelete, k);
        forgetGone();
        return ok;
    }
    // ---- What the work wrote last ----
    // A row the work wrote, as its site stored it, keeps the written columns until the work
    // writes it again: a change the night takes back (the other site's older copy arriving
    // over it) is lost at both sites alike, which no comparison of the two sees.
    struct chainWritten {
        const Site* site;
        QString table;
        chainKind kind;
        chainRow columns;  // the written columns, as stored right after the write
    };
    std::map<std::pair<QString, QString>, chainWritten> written;  // (kind, key) -> what was written
    bool atHub = true;  // the site the engine of this process is open at
    // The kind a write of table t belongs to (blank: one whose rows the work does not follow).
    QString kindOfWrite(int t, const Fields& fields) const {
        static const std::map<int, const char*> kinds = {
            {R::tblDept, "departments"},           {R::tblVendors, "vendors"},
            {R::tblNames, "customers"},            {R::tblInventory, "items"},
            {R::tblUpc, "UPCs"},                   {R::tblQPrice, "quantity prices"},
            {R::tblPriceLevels, "price levels"},   {R::tblSalesCodes, "users of store 12"},
            {R::tblInvtQuantity, "quantities"},    {R::tblInventoryVendors, "alternate vendors"},
            {R::tblSalesHead, "sales"},            {R::tblSalesItem, "sale lines"},
            {R::tblPromoPricing, "promotions"},    {R::tblMtxGroupAxises, "matrix axes"},
            {R::tblAdditionalInfoDefinitions, "additional-info definitions"},
            {R::tblConsolidatedHistory, "consolidated sales"},
            {R::tblPOHeader, "purchase orders"},   {R::tblPOLine, "purchase order lines"},
            {R::tblInvtXfer, "transfers"},         {R::tblPOHistory, "PO history of store 12"}};
        if (t == R::tblNotes)
            for (const auto& [name, v] : fields)
                if (name == "FILECODE")
                    return v.toString() == "I" ? "item notes" : v.toString() == "V" ? "vendor notes" : "customer notes";
        auto it = kinds.find(t);
        return it == kinds.end() ? QString() : QString(it->second);
    }
    const chainKind* kindNamed(const QString& name) {
        static const std::vector<chainKind> all = kinds();
        for (const chainKind& k : all)
            if (k.name == name) return &k;
        return nullptr;
    }
    // Reads back the row just written (found by the written key values) and keeps its
    // written columns.
    void remember(int t, const Fields& key, const Fields& columns) {
        Fields all = key;
        all.insert(all.end(), columns.begin(), columns.end());
        const chainKind* k = kindNamed(kindOfWrite(t, all));
        if (!k) return;
        const QString table = atHub ? k->hubTable : k->storeTable;
        QStringList where;
        QVariantList values;
        for (const QString& c : k->key)
            for (const auto& [name, v] : all)
                if (name.compare(c, Qt::CaseInsensitive) == 0) where << c + " = ?", values << v;
        if (where.size() != k->key.size()) return;  // written by another key: not followed
        QSqlQuery q(M::goConnection());
        q.prepare("SELECT * FROM " + table + " WHERE " + where.join(" AND ") + (k->where.isEmpty() ? "" : " AND " + k->where));
        for (const QVariant& v : values) q.addBindValue(v);
        if (!q.exec() || !q.next()) return;
        auto [keyText, row] = keyedRow(q, *k);
        chainWritten& w = written[{k->name, keyText}];
        if (w.site != (atHub ? &hub : &store)) w.columns.clear();
        w.site = atHub ? &hub : &store;
        w.table = table;
        w.kind = *k;
        for (const auto& [name, v] : columns)
            if (row.count(name.toLower())) w.columns[name.toLower()] = row[name.toLower()];
        agreedWrites(k->name, keyText, columns, row);
    }
    // ---- Rows both sites change ----
    chainAgreedModel agreed;
    // The edits of rows both sites change and the hub's missed receives draw from a stream of
    // their own, so that the rest of a seed's schedule stays as it was.
    chainDice agreedDice{chainSeed() ^ 0x2545f491u};
    // The followed fields of a write, as stored, into the model.
    void agreedWrites(const QString& kind, const QString& key, const Fields& columns, const chainRow& row) {
        for (const auto& [name, v] : columns)
            if (chainAgreedModel::follows(kind, name) && row.count(name.toLower()))
                agreed.write(atHub ? chainAgreedModel::kHub : chainAgreedModel::kStore, kind, key, name, row.at(name.toLower()));
    }
    // The keys of a kind's rows at both sites.
    QStringList sharedKeys(const QString& sql) {
        const QStringList atHub = read(hub, sql), atStore = read(store, sql);
        QStringList both;
        for (const QString& k : atHub)
            if (atStore.contains(k)) both << k;
        return both;
    }
    // One day's edits of rows both sites hold: a customer and a user, each changed at the hub,
    // at the store, or at both (one field, or two different ones); a day's lone edit meets
    // the other site's of another day.
    void bothSitesEdits(chainDice& m, int day) {
        struct Target {
            int table, key;
            QString keyColumn, sql;
            QStringList columns;
            Fields extra;
        };
        const std::vector<Target> targets = {
            {R::tblNames, 1, "ARCode", "SELECT ARCode FROM Names ORDER BY ARCode", {"PHONE", "CITY", "FAX", "ADDRESS2"}, {{"POLL", "Y"}}},
            {R::tblSalesCodes, 1, "SalesCode", "SELECT SalesCode FROM SalesCode WHERE StoreNumber = 12 ORDER BY SalesCode",
             {"FullName", "StaffDept", "Status"}, {}}};
        for (const Target& t : targets) {
            const QStringList keys = sharedKeys(t.sql);
            if (keys.isEmpty() || !m.chance(70)) continue;
            const QString key = keys.at(m.below(keys.size()));
            const int mode = m.below(4);  // the hub alone, the store alone, both one field, both two fields
            const QString first = t.columns.at(m.below(t.columns.size()));
            QString second = first;
            if (mode == 3)
                while (second == first) second = t.columns.at(m.below(t.columns.size()));
            const auto value = [&](const QString& column, const char* site) {
                if (column == "Status") return QString(m.chance(50) ? "A" : "I");
                return QString("%1 %2 day %3").arg(site).arg(column).arg(day);
            };
            Fields key1 = {{t.keyColumn, key}};
            if (t.table == R::tblSalesCodes) key1.push_back({"StoreNumber", qint16(12)});
            const auto edit = [&](Site& site, bool atTheHub, const QString& column, const char* who) {
                openEngine(site, atTheHub);
                Fields changes = {{column, value(column, who)}};
                changes.insert(changes.end(), t.extra.begin(), t.extra.end());
                updateRow(t.table, t.key, key1, changes);
                closeEngine();
            };
            if (mode != 1) edit(hub, true, first, "hub");
            if (mode != 0) edit(store, false, mode == 3 ? second : first, "store");
            std::cout << "chain: " << (t.table == R::tblNames ? "customer " : "user ") << key.toStdString() << " edited "
                      << (mode == 0 ? "at the hub" : mode == 1 ? "at the store" : mode == 2 ? "at both sites, one field" : "at both sites, two fields")
                      << std::endl;
        }
    }
    // The hub edits a customer or a user between its send and its receive.
    void hubBetweenEdit(chainDice& m, int n) {
        const bool customer = m.chance(50);
        const QStringList keys = sharedKeys(customer ? "SELECT ARCode FROM Names ORDER BY ARCode"
                                                     : "SELECT SalesCode FROM SalesCode WHERE StoreNumber = 12 ORDER BY SalesCode");
        if (keys.isEmpty()) return;
        const QString key = keys.at(m.below(keys.size()));
        openEngine(hub, true);
        if (customer)
            updateRow(R::tblNames, 1, {{"ARCode", key}}, {{"CITY", QString("hub night %1").arg(n)}, {"POLL", "Y"}});
        else
            updateRow(R::tblSalesCodes, 1, {{"SalesCode", key}, {"StoreNumber", qint16(12)}},
                      {{"StaffDept", QString("hub night %1").arg(n)}});
        closeEngine();
    }
    // Two nights every chain ends its working nights with, so that each carries them: day one
    // a customer changed at both sites, one field alike and one each, and a user changed at
    // the store; that night the hub's receive is missed. Day two the hub changes the user's
    // field the store changed the day before (before the store's package reached it) and
    // another field of the customer; that night the hub edits the customer again between its
    // send and its receive. `n` is the last night run; it moves on by the two.
    void bothSitesNights(int& n, chainDice& d, chainDice& o) {
        const QStringList customers = sharedKeys("SELECT ARCode FROM Names ORDER BY ARCode");
        const QStringList users = sharedKeys("SELECT SalesCode FROM SalesCode WHERE StoreNumber = 12 ORDER BY SalesCode");
        ASSERT_FALSE(customers.isEmpty() || users.isEmpty()) << "no customer or user at both sites to change at both";
        const QString customer = customers.at(agreedDice.below(customers.size()));
        const QString user = users.at(agreedDice.below(users.size()));
        std::cout << "chain: customer " << customer.toStdString() << " and user " << user.toStdString()
                  << " changed at both sites over two nights" << std::endl;
        const Fields customerKey = {{"ARCode", customer}}, userKey = {{"SalesCode", user}, {"StoreNumber", qint16(12)}};
        const auto at = [this](Site& site, bool atTheHub, const std::function<void()>& edits) {
            openEngine(site, atTheHub);
            edits();
            closeEngine();
        };
        clockAt(++n, 12, 0);
        at(hub, true, [&] { updateRow(R::tblNames, 1, customerKey, {{"CITY", "hub, same day"}, {"PHONE", "555-0111"}, {"POLL", "Y"}}); });
        at(store, false, [&] {
            updateRow(R::tblNames, 1, customerKey, {{"CITY", "store, same day"}, {"FAX", "555-0222"}, {"POLL", "Y"}});
            updateRow(R::tblSalesCodes, 1, userKey, {{"FullName", "store, day one"}});
        });
        chainNight first;
        first.hubReceiveOff = true;
        night(n, first, d, o);
        clockAt(++n, 12, 0);
        at(hub, true, [&] {
            updateRow(R::tblSalesCodes, 1, userKey, {{"FullName", "hub, day two"}});
            updateRow(R::tblNames, 1, customerKey, {{"ADDRESS2", "hub, day two"}, {"POLL", "Y"}});
        });
        chainNight second;
        second.hubBetween = true;
        night(n, second, d, o);
    }
    // Every followed field whose value at either site is not what the merge of the writes lets stand.
    QStringList agreedDifferences() {
        QStringList out;
        std::map<QString, std::pair<std::map<QString, chainRow>, std::map<QString, chainRow>>> rows;
        for (const chainAgreedModel::Expected& e : agreed.expected()) {
            const chainKind* k = kindNamed(e.kind);
            if (!k) continue;
            auto& [atHub, atStore] = rows[e.kind];
            if (atHub.empty()) atHub = rowsOf(hub, k->hubTable, *k), atStore = rowsOf(store, k->storeTable, *k);
            auto h = atHub.find(e.key), st = atStore.find(e.key);
            if (h == atHub.end() || st == atStore.end()) continue;  // the comparison of the kinds says it
            for (const auto& [where, value] : {std::pair{"hub", h->second[e.column]}, std::pair{"store", st->second[e.column]}})
                if (!e.values.contains(value))
                    out << e.kind + " [" + e.key + "] " + e.column + ": " + where + " " + QString::fromStdString(chainShown(value)) +
                               (e.values.size() == 1 ? ", the merge of the writes gives " : ", the merge lets one of these stand: ") +
                               QString::fromStdString(chainShown(e.values.join("> <")));
        }
        return out;
    }
    // Forgets what was written of rows gone from the open site (the work deleted them).
    void forgetGone() {
        std::map<QString, std::set<QString>> keysOf;  // kind -> the keys its table holds at the open site
        for (auto it = written.begin(); it != written.end();) {
            const chainWritten& w = it->second;
            if (w.site != (atHub ? &hub : &store)) {
                ++it;
                continue;
            }
            if (!keysOf.count(w.kind.name)) {
                std::set<QString>& keys = keysOf[w.kind.name];
                QSqlQuery q(M::goConnection());
                if (q.exec("SELECT * FROM " + w.table + (w.kind.where.isEmpty() ? "" : " WHERE " + w.kind.where)))
                    while (q.next()) keys.insert(keyedRow(q, w.kind).first);
            }
            it = keysOf[w.kind.name].count(it->first.second) ? std::next(it) : written.erase(it);
        }
    }
    // Every written column that its site no longer holds as written.
    QStringList lostWrites() {
        QStringList out;
        std::map<std::pair<const Site*, QString>, std::map<QString, chainRow>> now;
        for (const auto& [id, w] : written) {
            auto& rows = now[{w.site, w.kind.name}];
            if (rows.empty()) rows = rowsOf(*w.site, w.table, w.kind);
            const QString where = w.site == &hub ? "the hub" : "the store";
            auto it = rows.find(id.second);
            if (it == rows.end()) {
                out << id.first + " [" + id.second + "]: written at " + where + ", no longer there";
                continue;
            }
            for (const auto& [column, value] : w.columns)
                // A field both sites change is judged by the merge of every write instead.
                if (!chainAgreedModel::follows(id.first, column) && it->second[column] != value)
                    out << id.first + " [" + id.second + "] " + column + ": written at " + where + " " +
                               QString::fromStdString(chainShown(value)) + ", now " +
                               QString::fromStdString(chainShown(it->second[column]));
        }
        return out;
    }

    bool operation(int t, int op, int k) {
        try {
            return M::DBOperation(t, op, k);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "table " << t << " " << M::OperationName(op).toStdString() << ": " << e.what();
            return false;
        }
    }
    void statement(const QString& sql, const QVariantList& params) {
        bool ok = true;
        M::ExecuteSQL(sql, params, M::ExecMode::Data, &ok);
        EXPECT_TRUE(ok) << sql.toStdString();
        forgetGone();
    }

    // ---- The hub's day ----
    struct Item {
        qint32 recordNum;
        QString sl;
    };
    struct chainHubState {
        QStringList depts;              // department codes
        std::vector<Item> items;
        QStringList vendors, customers, users;
        std::map<QString, int> noteLines;  // file code + reference -> lines
        // Per kind, the keys of rows deleted at the hub that the exchange cannot carry.
        std::map<QString, std::set<QString>> notCarried;
        QList<qint16> definitions;
        std::set<std::pair<QString, int>> nameInfo, vendorInfo;  // code, definition
        qint32 nextUid = 1;
        std::set<QString> kits;         // kit item codes
        // Whether a bar code, a store's quantity, a quantity price, a price level and a
        // promotion were ever given: until
        // then the day gives one, so that every chain carries each kind.
        bool upcGiven = false, quantityGiven = false, qpriceGiven = false, priceLevelGiven = false,
             promoGiven = false;
        std::vector<qint32> mixGroups, matrixGroups;
        std::set<qint32> matrixItems;
        std::map<qint32, QString> altVendor;  // item -> its alternate vendor
        std::set<QString> renumbered;         // customers the hub gave a new number
        std::map<qint32, QStringList> formerSl;  // item -> the stock numbers it had before
        qint32 nextNumber = 1, nextPromo = 1, nextMix = 1, nextRecord = 11, nextDept = 100, nextDefinition = 1;
        int nextCode = 0;
        // Postings of another store's sales on account, as the hub's sales import made them.
        struct Posting {
            QString arCode, invDate, invoice;
        };
        std::vector<Posting> otherPostings;
        QStringList xfers;  // the transfers the hub sent
        qint32 nextXfer = 1, nextPO = 1, nextInvoice = 1;
    } h;
    struct chainSale {
        qint32 id;
        double firstLine;  // the first line's price
        qint64 total;      // as the head holds it (currency)
        int lines;
        bool voided = false;
        bool sent = false;  // a run of the store sent it: the hub holds it
    };
    struct chainStoreState {
        QStringList customers;
        std::vector<chainSale> sales;
        QString lateCustomer;  // sold to on account today, keyed in at the store tomorrow
        qint32 nextSale = 1, nextNumber = 50000, nextLate = 1;
        // The store's purchase orders: how many uploads carried each, and whether it waits
        // for the next.
        struct Order {
            QString po;
            int lines;
            int sends = 0;
            bool pending = true;
        };
        std::vector<Order> orders;
        QStringList xfers;  // the transfers the store sent
        qint32 nextXfer = 1, nextPO = 1, nextException = 1;
        bool punched = false;
    } st;

    QString date8() const { return rk_DateTime::gfd_Today().toString("yyyyMMdd"); }

    // `o` draws the postings of other stores, the orders and the transfers.
    void hubDay(chainDice& d, chainDice& o) {
        openEngine(hub, true);
        // Departments.
        for (int i = 0, n = 1 + d.below(3); i < n; ++i) {
            const QString code = QString("%1.%2.000").arg(h.nextDept++, 3, 10, QChar('0')).arg(d.below(1000), 3, 10, QChar('0'));
            if (insertRow(R::tblDept, {{"DeptCode", code}, {"Department", d.text(20, false)}, {"TaxCode", "Y"},
                                       {"Margin", float(d.below(9000) / 100.0)}, {"Discount", d.chance(50) ? "Y" : "N"},
                                       {"Poll", "Y"}, {"VerifyAge", "N"}, {"CheckAge", d.chance(30) ? "21" : ""},
                                       {"SaleComm", QString::number(d.below(10))}, {"Printer", qint16(d.below(3) - 1)}}))
                h.depts << code;
        }
        if (!h.depts.isEmpty() && d.chance(70)) {
            const QString code = h.depts.at(d.below(h.depts.size()));
            const QString name = hubValue("Departments", "Department", "DeptCode", code);
            updateRow(R::tblDept, 0, {{"DeptCode", code}, {"Department", name}},
                      {{"Margin", float(d.below(9000) / 100.0)}, {"SaleComm", QString::number(d.below(100))}, {"Poll", "Y"}});
        }
        if (h.depts.size() > 2 && d.chance(60)) {
            const QString code = h.depts.takeAt(d.below(h.depts.size()));
            deleteRow(R::tblDept, 0, {{"DeptCode", code}, {"Department", hubValue("Departments", "Department", "DeptCode", code)}});
        }
        // Vendors, their notes and additional information.
        for (int i = 0, n = 1 + d.below(2); i < n; ++i) {
            // A vendor code keeps no apostrophe (its column turns one into a blank).
            const QString code = d.code(15, "V" + QString::number(h.nextCode++), false);
            if (insertRow(R::tblVendors, {{"VendorID", h.nextNumber++}, {"VENDCODE", code}, {"BUSINESS", d.text(40)}, {"LASTNAME", d.text(15)},
                                          {"FIRSTNAME", d.text(15)}, {"ADDRESS", d.text(40)}, {"CITY", d.text(20)},
                                          {"PHONE", "555-0100"}, {"BALANCE", d.money(500)}, {"REFERENCE", d.text(30)},
                                          {"NOTES", "Y"}, {"EMAIL", d.text(50, false)}, {"POLL", "Y"}})) {
                h.vendors << code;
                note("V", code, d);
            }
        }
        if (!h.vendors.isEmpty() && d.chance(70)) {
            const QString code = h.vendors.at(d.below(h.vendors.size()));
            updateRow(R::tblVendors, 1, {{"VENDCODE", code}}, {{"BUSINESS", d.text(40)}, {"ADDRESS2", d.text(25)}, {"POLL", "Y"}});
            note("V", code, d);
        }
        if (h.vendors.size() > 2 && d.chance(50)) {
            const QString code = h.vendors.takeAt(d.below(h.vendors.size()));
            deleteRow(R::tblVendors, 1, {{"VENDCODE", code}});
            h.notCarried["vendors"].insert(code);
            for (int l = 1; l <= h.noteLines["V" + code]; ++l)
                h.notCarried["vendor notes"].insert("V | " + code + " | " + QString("%1").arg(l, 4, 10, QChar('0')));
            dropNotes("V", code);
        }
        // Additional-information definitions, and values of customers' and vendors'.
        if (h.definitions.size() < 4) {
            const qint16 id = qint16(h.nextDefinition++);
            if (insertRow(R::tblAdditionalInfoDefinitions, {{"DefinitionID", id}, {"Description", d.text(16, false) + QString::number(id)}}))
                h.definitions << id;
        }
        // Customers, their notes.
        for (int i = 0, n = 1 + d.below(2); i < n; ++i) {
            const QString code = d.code(15, "H" + QString::number(h.nextCode++));
            if (insertRow(R::tblNames, {{"NameID", h.nextNumber++}, {"ARCode", code}, {"BUSINESS", d.text(40)}, {"LASTNAME", d.text(15)},
                                        {"FIRSTNAME", d.text(15)}, {"ADDRESS", d.text(40)}, {"CITY", d.text(20)},
                                        {"ZIP", "62701"}, {"LIMIT", d.money(900)}, {"NOTES", "Y"}, {"EMAIL", d.text(40, false)},
                                        {"POLL", "Y"}})) {
                h.customers << code;
                note("N", code, d);
            }
        }
        if (!h.customers.isEmpty() && d.chance(70)) {
            const QString code = h.customers.at(d.below(h.customers.size()));
            updateRow(R::tblNames, 1, {{"ARCode", code}}, {{"ADDRESS", d.text(40)}, {"ADDRESS2", d.text(30)}, {"POLL", "Y"}});
            note("N", code, d);
        }
        // A customer given a new number at the hub.
        if (!h.customers.isEmpty() && d.chance(25)) {
            const QString code = h.customers.at(d.below(h.customers.size()));
            if (updateRow(R::tblNames, 1, {{"ARCode", code}}, {{"NameID", h.nextNumber++}, {"POLL", "Y"}}))
                h.renumbered.insert(code);
        }
        info(R::tblNameAdditionalInfo, "ARCode", h.customers, h.nameInfo, d);
        info(R::tblVendorAdditionalInfo, "APCode", h.vendors, h.vendorInfo, d);
        if (h.definitions.size() > 2 && d.chance(30)) {
            const qint16 id = h.definitions.takeAt(d.below(h.definitions.size()));
            statement("DELETE FROM AIDEF WHERE DefinitionID = ?", {id});
        }
        // Items, their notes.
        for (int i = 0, n = 1 + d.below(3); i < n && !h.depts.isEmpty(); ++i) {
            const qint32 rec = h.nextRecord++;
            const QString sl = QString("%1").arg(rec * 10 + d.below(10), 8, 10, QChar('0'));
            if (insertRow(R::tblInventory,
                          {{"SL", sl}, {"ItemID", d.code(25, "I" + QString::number(rec))}, {"Description", d.text(30)},
                           {"SubDescription", d.text(20)}, {"Price", d.money(100)}, {"Cost", d.money(50)},
                           {"DeptCode", h.depts.at(d.below(h.depts.size()))}, {"TaxCode", "Y"}, {"Poll", "Y"},
                           {"RecordNum", rec}, {"QTYINPACK", qint16(1)}, {"UnitsPerUOM", qint16(1)}, {"Notes", "Y"},
                           {"VendorCode", h.vendors.isEmpty() ? QString() : h.vendors.at(d.below(h.vendors.size()))},
                           {"StoreRef", d.text(30)}}))
                h.items.push_back({rec, sl}), note("I", sl, d);
        }
        if (!h.items.empty() && d.chance(80)) {
            const Item it = h.items.at(d.below(int(h.items.size())));
            updateRow(R::tblInventory, 0, {{"RecordNum", it.recordNum}},
                      {{"Description", d.text(30)}, {"Price", d.money(100)}, {"Cost", d.money(50)}, {"Poll", "Y"}});
            note("I", it.sl, d);
        }
        // An item given a new stock number (one no item has had), its notes moved with it.
        if (!h.items.empty() && d.chance(30)) {
            Item& it = h.items.at(d.below(int(h.items.size())));
            if (!h.kits.count(it.sl)) {
                const QString sl = QString("%1").arg(90000000 + it.recordNum * 10 + d.below(10), 8, 10, QChar('0'));
                if (updateRow(R::tblInventory, 0, {{"RecordNum", it.recordNum}}, {{"SL", sl}, {"Poll", "Y"}})) {
                    statement("UPDATE Notes SET REFCODE = ? WHERE FILECODE = 'I' AND REFCODE = ?", {sl, it.sl});
                    statement("UPDATE " + M::gTableDefs().at(R::tblUpc).TableName + " SET SL = ?, POLL = 'Y' WHERE SL = ?",
                              {sl, it.sl});
                    h.noteLines["I" + sl] = h.noteLines["I" + it.sl];
                    h.formerSl[it.recordNum] << it.sl;
                    it.sl = sl;
                }
            }
        }
        if (h.items.size() > 3 && d.chance(40)) {
            const int i = d.below(int(h.items.size()));
            const Item it = h.items.at(i);
            if (!h.kits.count(it.sl)) {
                h.items.erase(h.items.begin() + i);
                deleteRow(R::tblInventory, 0, {{"RecordNum", it.recordNum}});
                h.notCarried["items"].insert(chainValue(it.recordNum));
                // Its notes under every number it had (the store may not have seen the last).
                for (const QString& sl : h.formerSl[it.recordNum] + QStringList{it.sl})
                    for (int l = 1; l <= h.noteLines["I" + sl]; ++l)
                        h.notCarried["item notes"].insert("I | " + sl + " | " + QString("%1").arg(l, 4, 10, QChar('0')));
                dropNotes("I", it.sl);
            }
        }
        // UPCs and quantity prices of items.
        for (const Item& it : h.items) {
            if (!d.chance(20) && h.upcGiven) continue;
            h.upcGiven = true;
            insertRow(R::tblUpc, {{"SL", it.sl}, {"UPC", QString("0%1%2").arg(it.recordNum).arg(d.below(100000))},
                                  {"LABEL", d.text(30)}, {"POLL", "Y"}, {"InvUID", it.recordNum}});
        }
        // The quantities of items at the stores, as the hub keeps them.
        for (const Item& it : h.items) {
            if (!d.chance(25) && h.quantityGiven) continue;
            h.quantityGiven = true;
            const qint16 at = qint16(d.chance(50) ? 12 : 1);
            if (!updateRow(R::tblInvtQuantity, 0, {{"InvUID", it.recordNum}, {"Store", at}},
                           {{"Quantity", d.money(500)}, {"Poll", "Y"}}))
                insertRow(R::tblInvtQuantity, {{"InvUID", it.recordNum}, {"Store", at}, {"Quantity", d.money(500)},
                                               {"Poll", "Y"}, {"Spare", d.text(20, false)}});
        }
        // Users of store 12, as the hub keeps them, added and changed.
        if (d.chance(50)) {
            // The next user number, as a new user takes it.
            QSqlQuery q(M::goConnection());
            const qint32 id = 1 + (q.exec("SELECT MAX(UserID) FROM SalesCode") && q.next() ? q.value(0).toInt() : 0);
            if (insertRow(R::tblSalesCodes, {{"UserID", id}, {"SalesCode", QString("U%1").arg(id)}, {"StoreNumber", qint16(12)},
                                             {"ShortCut", QString("K%1").arg(id)}, {"FullName", d.text(30, false)},
                                             {"Commission", QString::number(d.below(20))}, {"StaffDept", d.text(25, false)},
                                             {"Status", "A"}}))
                h.users << QString("U%1").arg(id);
        }
        if (!h.users.isEmpty() && d.chance(50))
            updateRow(R::tblSalesCodes, 1, {{"SalesCode", h.users.at(d.below(h.users.size()))}, {"StoreNumber", qint16(12)}},
                      {{"FullName", d.text(30, false)}, {"StaffDept", d.text(25, false)}});
        // Quantity prices of items, changed and dropped now and then.
        for (const Item& it : h.items) {
            const bool first = !d.chance(15);
            if (first && h.qpriceGiven) continue;
            // The first at a quantity of 1, which no day's drop takes.
            const float qty = first ? 1.0f : float(2 + d.below(10));
            h.qpriceGiven = true;
            if (!updateRow(R::tblQPrice, 0, {{"SL", it.sl}, {"QTY", qty}}, {{"PRICE", d.money(40)}}))
                insertRow(R::tblQPrice, {{"SL", it.sl}, {"QTY", qty}, {"PRICE", d.money(40)}, {"QPTYPE", "Q"},
                                         {"InvUID", it.recordNum}});
        }
        if (d.chance(30)) statement("DELETE FROM qprice WHERE QTY = ?", {float(2 + d.below(10))});
        // Promotions of items running from today, marked to be sent.
        if (!h.items.empty() && (d.chance(60) || !h.promoGiven)) {
            h.promoGiven = true;
            const Item it = h.items.at(d.below(int(h.items.size())));
            const double today = QDate(1899, 12, 30).daysTo(rk_DateTime::gfd_Today());
            insertRow(R::tblPromoPricing, {{"Store", qint16(0)}, {"SL", it.sl}, {"Dept", hubValue(M::gTableDefs().at(R::tblInventory).TableName, "DeptCode", "SL", it.sl)},
                                           {"StartDate", today}, {"EndDate", today + 10 + d.below(30)}, {"ChangeDate", today},
                                           {"PriceChange", d.money(20)}, {"ChangeType", qint16(d.below(3))}, {"Poll", "Y"},
                                           {"GroupID", 0}, {"Invuid", it.recordNum}, {"UniqueID", h.nextPromo++}});
        }
        // Alternate vendors of items (sent with the items they belong to, so the item is marked too).
        if (!h.items.empty() && !h.vendors.isEmpty() && (d.chance(50) || h.altVendor.empty())) {
            const Item it = h.items.at(d.below(int(h.items.size())));
            // One alternate vendor per item (see the list of what is not compared).
            if (!h.altVendor.count(it.recordNum)) h.altVendor[it.recordNum] = h.vendors.at(d.below(h.vendors.size()));
            const QString vendor = h.altVendor[it.recordNum];
            if (!updateRow(R::tblInventoryVendors, 1, {{"RecordNum", it.recordNum}, {"APCode", vendor}},
                           {{"CatalogID", d.text(25, false)}, {"Cost", d.money(50)}}))
                insertRow(R::tblInventoryVendors, {{"RecordNum", it.recordNum}, {"APCode", vendor},
                                                   {"ItemID", d.code(25, "A")}, {"CatalogID", d.text(25, false)},
                                                   {"Cost", d.money(50)}});
            updateRow(R::tblInventory, 0, {{"RecordNum", it.recordNum}}, {{"Poll", "Y"}});
        }
        // Price levels, by item and by department; the whole table goes every night.
        if (!h.items.empty() && (d.chance(60) || !h.priceLevelGiven)) {
            h.priceLevelGiven = true;
            const Item it = h.items.at(d.below(int(h.items.size())));
            const QString level = QString::number(1 + d.below(3));
            if (!updateRow(R::tblPriceLevels, 0, {{"SL", it.sl}, {"Level", level}}, {{"Amount", float(d.money(30))}}))
                insertRow(R::tblPriceLevels, {{"SL", it.sl}, {"Level", level}, {"Amount", float(d.money(30))},
                                              {"Method", qint16(d.below(3))}, {"DeptCode", ""}, {"Vendor", ""},
                                              {"AllItems", "N"}, {"Status", "A"}, {"UniqueID", h.nextPromo++},
                                              {"ChangeDate", date8()}, {"Updated", "Y"}});
        }
        // A level dropped, the table never emptied (so that every chain carries some).
        if (d.chance(25)) {
            const QString level = QString::number(1 + d.below(3));
            statement("DELETE FROM PriceLevel WHERE Level = ? AND EXISTS (SELECT 1 FROM PriceLevel WHERE Level <> ?)", {level, level});
        }
        // Matrix groups of an item, with their axes and cells; a known axis or cell changed.
        if (!h.items.empty() && (d.chance(50) || h.matrixGroups.empty())) {
            const Item it = h.items.at(d.below(int(h.items.size())));
            const qint32 g = h.nextMix++;
            if (!h.matrixItems.count(it.recordNum) &&
                insertRow(R::tblMatrixGroups, {{"GroupUID", g}, {"GroupName", d.text(28, false) + QString::number(g)},
                                               {"xAxisLabel", d.text(32)}, {"yAxisLabel", d.text(32)}, {"zAxisLabel", ""},
                                               {"InvUID", it.recordNum}, {"ItemID", d.code(15, "M")}, {"Cost", d.money(20)},
                                               {"Price", d.money(40)}, {"MatrixExists", qint16(-1)}, {"MatrixBuilt", qint16(-1)}})) {
                h.matrixItems.insert(it.recordNum);
                for (int a = 0; a < 2; ++a)
                    insertRow(R::tblMtxGroupAxises, {{"GroupAxisUID", g * 10 + a}, {"GroupUID", g}, {"AxisID", a ? "Y" : "X"},
                                                     {"Position", qint16(1)}, {"AxisValue", d.text(32)}});
                insertRow(R::tblMtxItem, {{"InvUID", it.recordNum}, {"MatrixGroupUID", g}, {"xAxisValue", d.text(32)},
                                          {"yAxisValue", d.text(32)}, {"zAxisValue", ""}, {"xpos", qint16(1)},
                                          {"Ypos", qint16(1)}, {"Zpos", qint16(0)}});
                h.matrixGroups.push_back(g);
            }
        }
        if (!h.matrixGroups.empty() && d.chance(50)) {
            const qint32 g = h.matrixGroups.at(d.below(int(h.matrixGroups.size())));
            updateRow(R::tblMtxGroupAxises, 0, {{"GroupAxisUID", g * 10}}, {{"AxisValue", d.text(32)}});
        }
        // Kits: an item made a kit of two others, the change written to the item change log.
        if (h.items.size() >= 3 && (d.chance(60) || h.kits.empty())) {
            const Item kit = h.items.at(d.below(int(h.items.size())));
            statement("DELETE FROM kit WHERE KitSL = ?", {kit.sl});
            QString first;
            for (int c = 0; c < 2; ++c) {
                // A kit holds other items: a draw of the kit itself takes the next item.
                int at = d.below(int(h.items.size()));
                if (h.items.at(at).sl == kit.sl) at = (at + 1) % int(h.items.size());
                const Item part = h.items.at(at);
                // One line a component (see the list of what is not compared).
                if (part.sl != kit.sl && part.sl != first)
                    insertRow(R::tblKits, {{"KitSL", kit.sl}, {"SL", part.sl}, {"Qty", qint16(1 + d.below(5))}});
                first = part.sl;
            }
            h.kits.insert(kit.sl);
            changeLog('K', kit.sl);
        }
        if (!h.kits.empty() && d.chance(30) && h.kits.size() > 1) {
            const QString kit = *std::next(h.kits.begin(), d.below(int(h.kits.size())));
            statement("DELETE FROM kit WHERE KitSL = ?", {kit});
            h.kits.erase(kit);
            changeLog('K', kit);
        }
        // Mix-and-match: a group with its levels and items.
        if (!h.items.empty() && (d.chance(60) || h.mixGroups.empty())) {
            const qint32 g = h.nextMix++;
            const QString label = d.text(28, false) + QString::number(g);
            insertRow(R::tblMixGroups, {{"MixGroupUID", g}, {"Label", label}, {"Code", QString("M%1").arg(g, 2, 10, QChar('0'))},
                                        {"Built", qint16(-1)}, {"StartDate", 46000.0}, {"EndDate", 47000.0 + d.below(100)},
                                        {"AddlInfo", d.text(30)}});
            insertRow(R::tblMixGroupLevels, {{"MixGroupLevelUID", g * 10}, {"MixGroupUID", g}, {"QtyLevel", float(2)},
                                             {"DiscountLevel", float(d.below(500) / 100.0)}, {"ChangeBy", "P"}});
            const Item it = h.items.at(d.below(int(h.items.size())));
            insertRow(R::tblMixItem, {{"MixItemUID", g * 10}, {"GroupLabel", label}, {"Code", "I"}, {"MixGroupUID", g},
                                      {"InvUID", it.recordNum}});
            h.mixGroups.push_back(g);
        }
        if (h.mixGroups.size() > 1 && d.chance(40)) {
            const int i = d.below(int(h.mixGroups.size()));
            const qint32 g = h.mixGroups.at(i);
            h.mixGroups.erase(h.mixGroups.begin() + i);
            statement("DELETE FROM MIXItems WHERE MixGroupUID = ?", {g});
            statement("DELETE FROM MIXGRPLV WHERE MixGroupUID = ?", {g});
            statement("DELETE FROM MIXGROUPS WHERE MixGroupUID = ?", {g});
        }
        hubOrders(o);
        closeEngine();
    }
    // A note of `lines` rows (text 500 each, line breaks in it) in place of the one there was.
    void note(const char* fileCode, const QString& ref, chainDice& d) {
        dropNotes(fileCode, ref);
        const int lines = 1 + d.below(2);
        h.noteLines[fileCode + ref] = qMax(h.noteLines[fileCode + ref], lines);
        for (int l = 1; l <= lines; ++l)
            insertRow(R::tblNotes, {{"FILECODE", fileCode}, {"REFCODE", ref}, {"LINENUM", QString("%1").arg(l, 4, 10, QChar('0'))},
                                    {"NOTEWIDTH", qint16(60)}, {"NOTETEXT", d.text(d.chance(20) ? 500 : 80)}});
    }
    void dropNotes(const char* fileCode, const QString& ref) {
        statement("DELETE FROM Notes WHERE FILECODE = ? AND REFCODE = ?", {fileCode, ref});
    }
    void info(int t, const char* codeColumn, const QStringList& codes, std::set<std::pair<QString, int>>& made, chainDice& d) {
        if (codes.isEmpty() || h.definitions.isEmpty()) return;
        const QString code = codes.at(d.below(codes.size()));
        const qint16 def = h.definitions.at(d.below(h.definitions.size()));
        const QString table = M::gTableDefs().at(t).TableName;
        // Found by the table's key, as a program finds it: a lone quote of a code is stored as
        // a blank here, and the key finds the row by either.
        if (made.count({code, def})) {
            const Fields key = {{codeColumn, code}, {"DefinitionID", def}};
            if (d.chance(50)) {
                EXPECT_TRUE(deleteRow(t, 1, key)) << table.toStdString() << " " << code.toStdString();
                made.erase({code, def});
            } else {
                EXPECT_TRUE(updateRow(t, 1, key, {{"Info", d.text(100)}})) << table.toStdString() << " " << code.toStdString();
            }
            return;
        }
        if (insertRow(t, {{codeColumn, code}, {"DefinitionID", def}, {"Info", d.text(100)}, {"UID", h.nextUid++}}))
            made.insert({code, def});
    }
    // A line of the item change log the suite's item maintenance writes (INVHIST.ZOL).
    void changeLog(char type, const QString& sl) {
        QFile f(hub.data + "/INVHIST.ZOL");
        ASSERT_TRUE(f.open(QIODevice::Append));
        const QString shown = sl.left(7) + "." + sl.mid(7, 1);
        f.write((date8().leftJustified(15, ' ') + QChar(type) + " " + shown.leftJustified(9, ' ') + "   chain\r\n").toLatin1());
    }
    QString hubValue(const QString& table, const QString& column, const QString& keyColumn, const QString& key) {
        QSqlQuery q(M::goConnection());
        q.prepare("SELECT " + column + " FROM " + table + " WHERE " + keyColumn + " = ?");
        q.addBindValue(key);
        if (!q.exec() || !q.next()) return {};
        return q.value(0).toString();
    }

    // ---- The store's day ----
    void storeDay(chainDice& d, chainDice& o) {
        openEngine(store, false);
        lateCustomerKeyed(d);
        // A sale of an earlier day voided: mostly one sent; one the store has not sent yet
        // (its run was missed) never goes, since the hub never held it, and is not compared.
        if (!st.sales.empty() && d.chance(20)) {
            chainSale& sale = st.sales.at(d.below(int(st.sales.size())));
            if (!sale.voided && updateRow(R::tblSalesHead, 0, {{"SALEID", sale.id}}, {{"Status", "V"}, {"Poll", "Y"}})) {
                sale.voided = true;
                if (!sale.sent) {
                    h.notCarried["sales"].insert(chainValue(sale.id));
                    for (int l = 1; l <= sale.lines; ++l)
                        h.notCarried["sale lines"].insert(chainValue(sale.id) + " | " + chainValue(qint16(l)));
                }
            }
        }
        // The clerk's punches of the day (the first day with one at least).
        for (int i = 0, n = d.below(3) + (st.punched ? 0 : 1); i < n; ++i, st.punched = true)
            insertRow(R::tblTimeClock, {{"SCode", "CLERK"}, {"dtDateTime", QDateTime(rk_DateTime::gfd_Today(), QTime(8 + i, d.below(60)))},
                                        {"InOut", i % 2 ? "O" : "I"}, {"Store", qint16(12)}, {"Poll", "Y"},
                                        {"Shift", qint16(1)}, {"Spare", ""}});
        for (int i = 0, n = 1 + d.below(2); i < n; ++i) {
            const QString code = d.code(15, "S" + QString::number(h.nextCode++));
            // The store numbers its own customers from 50000 (the hub keeps its own numbers).
            if (insertRow(R::tblNames, {{"NameID", st.nextNumber++}, {"ARCode", code}, {"BUSINESS", d.text(40)}, {"LASTNAME", d.text(15)},
                                        {"FIRSTNAME", d.text(15)}, {"ADDRESS", d.text(40)}, {"CITY", d.text(20)},
                                        {"STORENUM", qint16(12)}, {"LIMIT", d.money(900)}, {"POLL", "Y"}}))
                st.customers << code;
        }
        if (!st.customers.isEmpty() && d.chance(60)) {
            const QString code = st.customers.at(d.below(st.customers.size()));
            updateRow(R::tblNames, 1, {{"ARCode", code}}, {{"ADDRESS", d.text(40)}, {"PHONE", "555-0199"}, {"NOTES", "Y"},
                                                           {"POLL", "Y"}});
            note("N", code, d);
        }
        // The day's sales: a cash sale or one on a customer's account, each with its lines.
        const QStringList accounts = st.customers + h.customers;
        for (int i = 0, n = 1 + d.below(3); i < n && !h.items.empty(); ++i) {
            const qint32 sale = st.nextSale++;
            const QString invoice = QString("S%1").arg(sale, 5, 10, QChar('0'));
            bool onAccount = !accounts.isEmpty() && d.chance(50);
            QString customer = onAccount ? accounts.at(d.below(accounts.size())) : QString();
            // Now and then on account to a customer the store keys in only tomorrow.
            if (st.lateCustomer.isEmpty() && d.chance(15)) {
                onAccount = true;
                customer = st.lateCustomer = QString("L%1'LATE").arg(st.nextLate++);
            }
            const int lines = 1 + d.below(3);
            qint64 total = 0;
            double firstLine = 0;
            for (int l = 1; l <= lines; ++l) {
                const Item it = h.items.at(d.below(int(h.items.size())));
                const double price = d.money(60);
                if (l == 1) firstLine = price;
                total += qRound64(price * 10000);
                insertRow(R::tblSalesItem, {{"SaleID", sale}, {"StoreNum", qint16(12)}, {"Invoice", invoice}, {"LineNum", qint16(l)},
                                            {"SCode", "CLERK"}, {"InvUID", it.recordNum}, {"Ordered", 1.0}, {"Shipped", 1.0},
                                            {"ListPrice", price}, {"ItemPrice", price}, {"LineTotal", price},
                                            {"Description", d.text(30)}, {"Poll", "Y"}, {"SaleDate", date8()}, {"SL", it.sl}});
            }
            insertRow(R::tblSalesHead, {{"SALEID", sale}, {"SaleDate", date8()}, {"time", 930 + i}, {"Scode", "CLERK"},
                                        {"Invoice", invoice}, {"Store", qint16(12)}, {"Station", qint16(1)}, {"ARCode", customer},
                                        {"TotalSale", total}, {"SubTotal", total}, {"Poll", "Y"}, {"Status", " "},
                                        {"Tenders", qint16(1)}, {"TendType1", qint16(onAccount ? 0 : 1)}, {"TendAmount1", total},
                                        {"Taxed", "Y"}, {"Reference", d.text(15, false)}, {"Description", d.text(15)}});
            st.sales.push_back({sale, firstLine, total, lines});
        }
        storeOrders(o);
        storeExceptions(o);
        closeEngine();
    }
    // ---- Account postings, purchase orders and transfers ----
    // The hub's day: a sale on account made at another store, posted as the hub's sales
    // import posts one (its row marked to be sent, the customer's balance moved and the
    // customer marked), now and then one of those corrected; an order the hub raises for
    // store 12 in its copy of the store's orders, sent out; a transfer from the hub to store 12.
    // The first day has one of each, so that every chain carries them.
    void hubOrders(chainDice& d) {
        if (!h.customers.isEmpty() && (h.otherPostings.empty() || d.chance(40))) {
            const chainHubState::Posting p{h.customers.at(d.below(h.customers.size())), date8(),
                                           QString("T%1").arg(h.nextInvoice++, 5, 10, QChar('0'))};
            const qint64 amount = qRound64(d.money(80) * 10000);
            if (insertRow(R::tblConsolidatedHistory, {{"Store", qint16(3)}, {"Invoice", p.invoice}, {"InvDate", p.invDate},
                                                      {"Amount", amount}, {"PaymentDesc", d.text(15, false)},
                                                      {"ARCode", p.arCode}, {"Poll", "Y"}, {"Spare", "N"}}) &&
                moveAccount(p.arCode, amount))
                h.otherPostings.push_back(p);
        }
        if (!h.otherPostings.empty() && d.chance(30)) {
            const chainHubState::Posting p = h.otherPostings.at(d.below(int(h.otherPostings.size())));
            module(R::tblConsolidatedHistory).reset();
            fill(R::tblConsolidatedHistory, {{"ARCode", p.arCode}, {"InvDate", p.invDate}, {"Store", qint16(3)}, {"Invoice", p.invoice}});
            if (operation(R::tblConsolidatedHistory, opGetEqual, 0)) {
                const qint64 was = zolDBRK_ConsolidatedHistory::gConsolidatedHistoryRec.Amount;
                const qint64 now = d.chance(25) ? 0 : qRound64(d.money(80) * 10000);
                if (updateRow(R::tblConsolidatedHistory, 0,
                              {{"ARCode", p.arCode}, {"InvDate", p.invDate}, {"Store", qint16(3)}, {"Invoice", p.invoice}},
                              {{"Amount", now}, {"Poll", "Y"}}))
                    moveAccount(p.arCode, now - was);
            }
        }
        if (h.nextPO == 1 || d.chance(30)) hubOrder(d);
        if (h.xfers.isEmpty() || d.chance(40)) hubTransfer(d);
        if (d.chance(20)) sendAgain(d, h.xfers);
    }
    void hubOrder(chainDice& d) {
        if (!h.items.empty() && !h.vendors.isEmpty()) {
            // The copy of store 12's orders.
            zolDBRK_POHeader::module().InitTable(R::tblPOHeader, {hub.data, "12"});
            zolDBRK_POLine::module().InitTable(R::tblPOLine, {hub.data, "12"});
            ASSERT_TRUE(M::OpenTable(R::tblPOLine) && M::OpenTable(R::tblPOHeader));
            const QString po = QString("H%1").arg(h.nextPO++, 7, 10, QChar('0'));
            order(d, po, "HV" + po.mid(1), "Y", h.vendors.at(d.below(h.vendors.size())), "");
            zolDBRK_POHeader::module().InitTable(R::tblPOHeader, {hub.data});
            zolDBRK_POLine::module().InitTable(R::tblPOLine, {hub.data});
        }
    }
    void hubTransfer(chainDice& d) {
        if (h.items.empty()) return;
        h.xfers << QString("%1X0001").arg(h.nextXfer++, 5, 10, QChar('0'));
        transfer(d, h.xfers.back(), "1", "12");
    }
    // The store's day: an order raised (to be sent), now and then an order changed while
    // the hub still takes its changes (before the hub closes it: an order sent a second
    // time is sent out, and the hub closes it with its next send); a transfer to another
    // store or to the hub; on the first day one of each.
    void storeOrders(chainDice& d) {
        if (!h.items.empty() && !h.vendors.isEmpty() && (st.orders.empty() || d.chance(40))) {
            const QString po = QString("S%1").arg(st.nextPO++, 7, 10, QChar('0'));
            if (const int lines = order(d, po, "SV" + po.mid(1), "", h.vendors.at(d.below(h.vendors.size())), "Y"))
                st.orders.push_back({po, lines});
        }
        if (d.chance(40)) storeOrderChange(d);
        if (st.xfers.isEmpty() || d.chance(40)) storeTransfer(d);
        if (d.chance(20)) sendAgain(d, st.xfers);
    }
    // The till's exceptions of the day (a price overridden at a sale), to go to the hub;
    // the first day has one, so that every chain carries them.
    void storeExceptions(chainDice& d) {
        for (int i = 0, n = st.nextException == 1 ? 1 : d.below(3); i < n && !h.items.empty(); ++i) {
            const Item it = h.items.at(d.below(int(h.items.size())));
            const double sold = d.money(60), net = sold + d.money(5);
            insertRow(R::tblException, {{"ExceptID", st.nextException++}, {"SaleDate", date8()}, {"SaleTime", qint16(1000 + i)},
                                        {"sCode", "CLERK"}, {"Invoice", QString("E%1").arg(st.nextException, 5, 10, QChar('0'))},
                                        {"Store", qint16(12)}, {"Station", qint16(1)}, {"ExCode", "PC"}, {"item", it.sl},
                                        {"Qty", 1.0}, {"NetPrice", qRound64(net * 10000)}, {"SoldPrice", qRound64(sold * 10000)},
                                        {"PriceChange", qRound64((sold - net) * 10000)}, {"Description", d.text(30)},
                                        {"Poll", "Y"}});
        }
    }
    void storeOrderChange(chainDice& d) {
        std::vector<chainStoreState::Order*> open;
        for (chainStoreState::Order& o : st.orders)
            if (o.sends <= 1) open.push_back(&o);
        if (!open.empty()) {
            chainStoreState::Order& o = *open.at(d.below(int(open.size())));
            const qint16 line = qint16(1 + d.below(o.lines));
            const float qty = float(1 + d.below(40));
            const qint64 cost = qRound64(d.money(30) * 10000);
            if (updateRow(R::tblPOLine, 0, {{"PO", o.po}, {"LineNum", line}},
                          {{"Quantity2Order", qty}, {"Cost", cost}, {"LineTotal", qint64(cost * qty)}, {"OnOrder", qty},
                           {"ChangeDate", date8()}, {"Poll", "Y"}}))
                updateRow(R::tblPOHeader, 0, {{"PO", o.po}},
                          {{"TOTAL", qRound64(d.money(900) * 10000)}, {"CHANGEDATE", date8()}, {"REMARKS", "Y"}, {"POLL", "Y"}});
            o.pending = true;
        }
    }
    void storeTransfer(chainDice& d) {
        if (h.items.empty()) return;
        st.xfers << QString("%1X0012").arg(st.nextXfer++, 5, 10, QChar('0'));
        transfer(d, st.xfers.back(), "12", d.chance(50) ? "7" : "1");
    }
    // A customer's balance moved by a posting, as the hub's sales import moves it.
    bool moveAccount(const QString& arCode, qint64 amount) {
        module(R::tblNames).reset();
        fill(R::tblNames, {{"ARCode", arCode}});
        if (!operation(R::tblNames, opGetEqual, 1)) return false;
        NamesRecord& c = zolDBRK_Names::gNamesRec;
        c.ConsolidatedBalance += amount;
        c.BALANCE = c.ConsolidatedBalance;
        c.POLL = QStringLiteral("Y");
        return operation(R::tblNames, opUpdate, 1);
    }
    // An order of one to three items (one line an item) with the given numbers and marks;
    // its count of lines (0: not saved).
    int order(chainDice& d, const QString& po, const QString& vendorPO, const char* sentOut, const QString& vendor,
               const char* poll) {
        std::set<qint32> taken;
        qint64 total = 0;
        for (int l = 1, n = 1 + d.below(3); l <= n; ++l) {
            const Item it = h.items.at(d.below(int(h.items.size())));
            if (!taken.insert(it.recordNum).second) continue;
            const float qty = float(1 + d.below(40));
            const qint64 cost = qRound64(d.money(30) * 10000);
            total += qint64(cost * qty);
            insertRow(R::tblPOLine, {{"PO", po}, {"LineNum", qint16(taken.size())}, {"ARCode", it.sl}, {"SCode", "CLERK"},
                                     {"OrderDate", date8()}, {"Quantity2Order", qty}, {"Cost", cost},
                                     {"LineTotal", qint64(cost * qty)}, {"Tags", float(d.below(3))}, {"ChangeDate", date8()},
                                     {"Status", ""}, {"Store", qint16(12)}, {"InvUID", it.recordNum}, {"OnOrder", qty},
                                     {"Received", 0.0f}, {"Poll", poll}, {"Spare1", ""}});
        }
        const bool saved = insertRow(R::tblPOHeader,
                         {{"PO", po}, {"VendorPONum", vendorPO}, {"SENTOUT", sentOut}, {"VENDORCODE", vendor},
                          {"WHO", d.text(15)}, {"ETADATE", date8()}, {"REMARKS", "N"}, {"SCODE", "CLERK"},
                          {"ORDERDATE", date8()}, {"TOTAL", total}, {"CHANGEDATE", date8()}, {"STATUS", ""}, {"POTYPE", ""},
                          {"Store", qint16(12)}, {"SHIPDATE", date8()}, {"CANCELDATE", ""}, {"CostCenter", "01"},
                          {"ApprovedBy", "ADMIN"}, {"BillTo", d.text(15)}, {"ShippingMethod", d.text(16, false)},
                          {"ShipUID", qint32(d.below(9))}, {"POLL", poll}, {"Spare1", ""}});
        return saved ? int(taken.size()) : 0;
    }
    // A transfer of one or two items sent from one store to another, as the transfer
    // program saves one sent now (sent, to be carried); at the store with the row of the
    // stock each line issues in its PO history (to be sent to the hub).
    void transfer(chainDice& d, const QString& xferID, const QString& from, const QString& to) {
        std::set<qint32> taken;
        for (int l = 1, n = 1 + d.below(2); l <= n; ++l) {
            const Item it = h.items.at(d.below(int(h.items.size())));
            if (!taken.insert(it.recordNum).second) continue;
            QSqlQuery q(M::goConnection());
            q.prepare("SELECT ItemID, Cost FROM " + M::gTableDefs().at(R::tblInventory).TableName + " WHERE RecordNum = ?");
            q.addBindValue(it.recordNum);
            const bool found = q.exec() && q.next();
            const QString itemID = found ? q.value(0).toString().trimmed() : QString();
            const double cost = found ? q.value(1).toDouble() : 0;
            const float qty = float(1 + d.below(20));
            insertRow(R::tblInvtXfer, {{"XferID", xferID}, {"FromStore", from}, {"InvUID", it.recordNum}, {"Spare1", qint32(0)},
                                       {"ItemID", itemID.left(15)}, {"QtyReceived", 0.0f}, {"QtyOnXfer", qty},
                                       {"ToStore", to}, {"PO", ""}, {"Issued", date8()}, {"Updated", date8()},
                                       {"SCode", "CLERK"}, {"Status", "S"}, {"LineCount", qint16(taken.size())},
                                       {"Poll", "Y"}, {"Spare2", ""}, {"Spare3", ""}});
            if (atHub) continue;
            QSqlQuery last(M::goConnection());
            const QString history = M::gTableDefs().at(R::tblPOHistory).TableName;
            const qint32 uid = 1 + (last.exec("SELECT MAX(UniqueID) FROM " + history) && last.next() ? last.value(0).toInt() : 0);
            insertRow(R::tblPOHistory, {{"DateReceived", date8()}, {"PONumber", zolDBRK_InvtXfer::TransferPO(xferID)},
                                        {"InvUID", it.recordNum}, {"Spare", qint16(0)}, {"UnitQty", -qty},
                                        {"UnitCost", cost}, {"Pack", qint16(1)},
                                        {"VendorCode", from}, {"Status", "X"}, {"Poll", "Y"}, {"ARCode", to},
                                        {"SalesCode", "CLERK"}, {"UniqueID", uid}, {"DateOrdered", date8()},
                                        {"SPARE2", from + " to " + to}});
        }
    }
    // A transfer this site sent, sent again as the transfer program's Send Again does it: its
    // carried lines sent and marked to be sent again, and marked as carried before.
    void sendAgain(chainDice& d, const QStringList& xfers) {
        if (xfers.isEmpty()) return;
        statement("UPDATE " + M::gTableDefs().at(R::tblInvtXfer).TableName +
                      " SET Status = 'S', Poll = 'Y', Spare3 = ? WHERE XferID = ? AND (Status = 'C' OR Status = 'W')",
                  {QLatin1String(zolDBRK_InvtXfer::kSentBefore), xfers.at(d.below(xfers.size()))});
    }
    // The customer sold to on account on the store's last day, keyed in the day after.
    void lateCustomerKeyed(chainDice& d) {
        if (st.lateCustomer.isEmpty()) return;
        if (insertRow(R::tblNames, {{"NameID", st.nextNumber++}, {"ARCode", st.lateCustomer}, {"BUSINESS", d.text(40)},
                                    {"LASTNAME", d.text(15)}, {"STORENUM", qint16(12)}, {"LIMIT", d.money(900)},
                                    {"POLL", "Y"}}))
            st.customers << st.lateCustomer;
        st.lateCustomer.clear();
    }
    // The store corrects a sale it sent (its first line's price, and the total with it),
    // between two sends of one minute.
    void storeCorrection(chainDice& d) {
        // A void ends a sale: the till corrects only a sale that stands.
        std::vector<chainSale*> standing;
        for (chainSale& s : st.sales)
            if (!s.voided) standing.push_back(&s);
        if (standing.empty()) return;
        openEngine(store, false);
        chainSale& sale = *standing.at(d.below(int(standing.size())));
        const double price = d.money(60);
        const qint64 total = sale.total - qRound64(sale.firstLine * 10000) + qRound64(price * 10000);
        if (updateRow(R::tblSalesItem, 0, {{"SaleID", sale.id}, {"LineNum", qint16(1)}},
                      {{"ListPrice", price}, {"ItemPrice", price}, {"LineTotal", price}, {"Poll", "Y"}}) &&
            updateRow(R::tblSalesHead, 0, {{"SALEID", sale.id}},
                      {{"TotalSale", total}, {"SubTotal", total}, {"TendAmount1", total}, {"Poll", "Y"}})) {
            sale.firstLine = price;
            sale.total = total;
        }
        closeEngine();
    }
    // The hub changes an item's price and a user's name between two sends of one minute.
    void hubRepeatChange(chainDice& d) {
        openEngine(hub, true);
        if (!h.items.empty()) {
            const Item it = h.items.at(d.below(int(h.items.size())));
            updateRow(R::tblInventory, 0, {{"RecordNum", it.recordNum}},
                      {{"Price", d.money(100)}, {"Cost", d.money(50)}, {"Description", d.text(30)}, {"Poll", "Y"}});
        }
        if (!h.users.isEmpty())
            updateRow(R::tblSalesCodes, 1, {{"SalesCode", h.users.at(d.below(h.users.size()))}, {"StoreNumber", qint16(12)}},
                      {{"FullName", d.text(30, false)}});
        closeEngine();
    }

    // ---- The comparison ----
    std::map<QString, chainRow> rowsOf(const Site& s, const QString& table, const chainKind& k) {
        std::map<QString, chainRow> rows;
        QSqlQuery q(db(s));
        const QString sql = "SELECT * FROM " + table + (k.where.isEmpty() ? QString() : " WHERE " + k.where);
        if (!q.exec(sql)) {
            ADD_FAILURE() << s.name.toStdString() << ": " << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return rows;
        }
        while (q.next()) {
            auto [key, row] = keyedRow(q, k);
            QString name = key;
            // Rows alike in their key (a kit's component twice) are told apart by their count.
            for (int n = 2; rows.count(name); ++n) name = key + " #" + QString::number(n);
            rows[name] = row;
        }
        return rows;
    }
    // The row a statement stands on as the comparison sees it: its key's text and its
    // columns but those the site keeps as its own.
    static std::pair<QString, chainRow> keyedRow(const QSqlQuery& q, const chainKind& k) {
        chainRow row;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            const QString c = rec.fieldName(i).toLower();
            if (c == "zol_walkid" || chainOwn(k.name, c)) continue;
            row[c] = chainTrimmed(k.name, c) ? chainValue(q.value(i)).trimmed() : chainValue(q.value(i));
        }
        QStringList key;
        for (const QString& c : k.key) key << row[c.toLower()];
        return {key.join(" | "), row};
    }
    // The kinds with no row at either site: their tasks carried nothing the test compares.
    QStringList emptyKinds;
    // Every difference of one kind, one line each.
    QStringList differences(const chainKind& k) {
        QStringList out;
        const auto atHub = rowsOf(hub, k.hubTable, k), atStore = rowsOf(store, k.storeTable, k);
        std::cout << "chain: " << k.name.toStdString() << ": " << atHub.size() << " rows at the hub, " << atStore.size()
                  << " at the store" << std::endl;
        if (atHub.empty() && atStore.empty()) emptyKinds << k.name;
        auto shown = [](const QString& v) { return QString::fromStdString(chainShown(v)); };
        for (const auto& [key, row] : atHub) {
            auto it = atStore.find(key);
            if (it == atStore.end()) {
                out << k.name + " [" + key + "]: at the hub only";
                continue;
            }
            for (const auto& [column, value] : row) {
                const QString other = it->second.count(column) ? it->second.at(column) : QStringLiteral("(no column)");
                if (other != value) out << k.name + " [" + key + "] " + column + ": hub " + shown(value) + ", store " + shown(other);
            }
        }
        // A whole table the hub emptied is not carried (see chainNotCarriedList).
        static const QStringList wholeTables = {"departments",          "price levels",
                                                "quantity prices",      "additional-info definitions",
                                                "customer additional info", "vendor additional info",
                                                "mix-and-match groups", "mix-and-match levels",
                                                "mix-and-match items"};
        if (atHub.empty() && wholeTables.contains(k.name)) return out;
        for (const auto& [key, row] : atStore)
            if (!atHub.count(key) && !h.notCarried[k.name].count(key)) out << k.name + " [" + key + "]: at the store only";
        return out;
    }
    std::vector<chainKind> kinds() const {
        return {
            {"departments", "Departments", "Departments", {"DeptCode"}},
            {"items", "invt1", "invt12", {"RecordNum"}},
            {"item notes", "Notes", "Notes", {"FILECODE", "REFCODE", "LINENUM"}, "FILECODE = 'I'"},
            {"vendors", "VENDOR", "VENDOR", {"VENDCODE"}},
            {"vendor notes", "Notes", "Notes", {"FILECODE", "REFCODE", "LINENUM"}, "FILECODE = 'V'"},
            {"customers", "Names", "Names", {"ARCode"}},
            {"customer notes", "Notes", "Notes", {"FILECODE", "REFCODE", "LINENUM"}, "FILECODE = 'N'"},
            {"additional-info definitions", "AIDEF", "AIDEF", {"DefinitionID"}},
            {"customer additional info", "NameAdditionalInfo", "NameAdditionalInfo", {"ARCode", "DefinitionID"}},
            {"vendor additional info", "VENDORAI", "VENDORAI", {"APCode", "DefinitionID"}},
            {"UPCs", "UPC1", "UPC12", {"SL", "UPC"}},
            {"users of store 12", "SalesCode", "SalesCode", {"SalesCode"}, "StoreNumber = 12"},
            {"quantities", "InvtQuantity", "InvtQuantity", {"InvUID", "Store"}},
            {"quantity prices", "qprice", "qprice", {"SL", "QTY"}},
            {"promotions", "PromoPrices", "PromoPrices", {"UniqueID"}},
            {"alternate vendors", "InvtVendors1", "InvtVendors12", {"RecordNum", "APCode"}},
            {"price levels", "PriceLevel", "PriceLevel", {"SL", "Level"}},
            {"matrix groups", "MTXGRPS", "MTXGRPS", {"GroupUID"}},
            {"matrix axes", "MTXGRPAXIS", "MTXGRPAXIS", {"GroupAxisUID"}},
            {"matrix items", "MtxItem", "MtxItem", {"InvUID", "MatrixGroupUID"}},
            {"consolidated sales", "ConsolidatedSales", "ConsolidatedSales", {"Store", "Invoice", "InvDate"}},
            {"kits", "kit", "kit", {"KitSL", "SL"}},
            {"mix-and-match groups", "MIXGROUPS", "MIXGROUPS", {"MixGroupUID"}},
            {"mix-and-match levels", "MIXGRPLV", "MIXGRPLV", {"MixGroupLevelUID"}},
            {"mix-and-match items", "MIXItems", "MIXItems", {"MixItemUID"}},
            {"sales", "SALESHEAD0012", "SALESHEAD12", {"SALEID"}},
            {"sale lines", "SALESITEM0012", "SALESITEM12", {"SaleID", "LineNum"}},
            {"time clock", "ClockInOut", "ClockInOut", {"SCode", "dtDateTime", "InOut"}, "Store = 12"},
            {"purchase orders", "POHeader12", "POHeader", {"PO"}},
            {"purchase order lines", "POLine12", "POLine", {"PO", "LineNum"}},
            {"transfers", "INVTXFER", "INVTXFER", {"XferID", "InvUID"}},
            {"PO history of store 12", "POHistory0012", "POHistory12", {"UniqueID"}},
            {"sale exceptions", "SaleExceptions", "SaleExceptions", {"Store", "ExceptID"}, "Store = 12"},
        };
    }
    // The store's sales on account and the hub's postings of them, as rows of one kind.
    QStringList accountDifferences() {
        QStringList out;
        std::map<QString, QString> sold, posted;
        // A voided sale is owed by no one.
        for (const QString& r : read(store, "SELECT Invoice, ARCode, TotalSale FROM SALESHEAD12 WHERE TendType1 = 0 "
                                            "AND Status <> 'V'"))
            sold[r.section('|', 0, 0)] = r.section('|', 1);
        for (const QString& r : read(hub, "SELECT Invoice, ARCode, Amount FROM ConsolidatedSales WHERE Store = 12"))
            posted[r.section('|', 0, 0)] = r.section('|', 1);
        // A customer code keeps its quotes in the sales heads and the account history alike,
        // as the customer's row does: the codes are compared as they stand.
        auto norm = [](const QString& v) {
            return v.section('|', 0, 0) + " " + QString::number(v.section('|', 1).toDouble(), 'f', 2);
        };
        for (const auto& [invoice, v] : sold)
            if (!posted.count(invoice)) out << "account postings [" + invoice + "]: sold on account to " +
                                                   QString::fromStdString(chainShown(v.section('|', 0, 0))) + ", not posted at the hub";
            else if (norm(posted[invoice]) != norm(v))
                out << "account postings [" + invoice + "]: store " + QString::fromStdString(chainShown(norm(v))) + ", hub " +
                           QString::fromStdString(chainShown(norm(posted[invoice])));
        // A posting taken back (its sale voided) stays as a row of nothing owed.
        for (const auto& [invoice, v] : posted)
            if (!sold.count(invoice) && v.section('|', 1).toDouble() != 0)
                out << "account postings [" + invoice + "]: posted at the hub only";
        // Every customer starts at nothing owed: the hub's consolidated balance is the sum of
        // what is posted to the customer.
        for (const QString& r : read(hub, "SELECT n.ARCode, n.ConsolidatedBalance, (SELECT SUM(c.Amount) FROM "
                                          "ConsolidatedSales c WHERE c.ARCode = n.ARCode) FROM Names n")) {
            const QString code = r.section('|', 0, 0);
            const QString balance = QString::number(r.section('|', 1, 1).toDouble(), 'f', 2);
            const QString sum = QString::number(r.section('|', 2, 2).toDouble(), 'f', 2);
            if (balance != sum)
                out << "account balances [" + code + "] ConsolidatedBalance: hub " + QString::fromStdString(chainShown(balance)) +
                           ", postings " + QString::fromStdString(chainShown(sum));
        }
        return out;
    }

    // The customers the hub renumbered whose number at the store is another.
    QStringList renumberedCustomers() {
        QStringList out;
        for (const QString& code : h.renumbered) {
            QString q = code;
            q.replace("'", "''");
            const QStringList atHub = read(hub, "SELECT NameID FROM Names WHERE ARCode = '" + q + "'");
            const QStringList atStore = read(store, "SELECT NameID FROM Names WHERE ARCode = '" + q + "'");
            if (atHub != atStore)
                out << "customers [" + code + "] NameID: hub " + atHub.join(',') + ", store " + atStore.join(',');
        }
        return out;
    }

    bool pg = false;
    bool engineOpen = false;
    rk_Prompt::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<rk_Prompt::Prompter> previousPrompter;
    QString nightLogs;
    chainRoad road = chainRoad::shared;
    std::unique_ptr<zolFtpServer> ftp;
    std::unique_ptr<zolSshServer> ssh;
};

quint32 chainSeed() {
    const QByteArray v = qgetenv("ZOL_CHAIN_SEED");
    // A run in CI replays one chain, so that it passes or fails on the code alone; other
    // seeds make other chains, by hand.
    return v.isEmpty() ? 1u : v.toUInt();
}
int chainNights() {
    const QByteArray v = qgetenv("ZOL_CHAIN_NIGHTS");
    return v.isEmpty() ? 3 : qMax(1, v.toInt());
}

TEST_P(ChainNights, AfterSeveralNightsTheHubAndTheStoreHoldTheSame) {
    const quint32 seed = chainSeed();
    const int nights = chainNights();
    std::cout << "chain: ZOL_CHAIN_SEED=" << seed << " ZOL_CHAIN_NIGHTS=" << nights << " ZOL_CHAIN_ROAD=" << chainRoadName(road)
              << std::endl;
    RecordProperty("seed", std::to_string(seed));
    RecordProperty("road", chainRoadName(road));
    chainDice d(seed);
    // The postings of other stores, the orders and the transfers draw from a stream of their
    // own, so that the rest of a seed's schedule stays as it was.
    chainDice o(seed ^ 0x5bd1e995u);
    // The sites' clocks, likewise.
    chainDice c(seed ^ 0x27d4eb2fu);
    bool missed = false;
    for (int n = 1; n <= nights; ++n) {
        // A site's day is written on its own machine's clock, as its programs run on it.
        drawClocks(n, c);
        siteClockAt(hub, n, 12, 0);
        hubDay(d, o);
        siteClockAt(store, n, 12, 0);
        storeDay(d, o);
        clockAt(n, 12, 0);
        bothSitesEdits(agreedDice, n);
        // The store's machine is off for a night now and then, often for the next one too:
        // what the hub sent waits, and the hub's next night sends again beside it. A site
        // repeats its send within the minute after a change now and then.
        chainNight what;
        what.storeOff = n < nights && d.chance(missed ? 50 : 30);
        what.hubRepeat = d.chance(30);
        what.storeRepeat = d.chance(30);
        // The hub's machine misses its receive now and then (never on the last working night),
        // and the hub edits between its send and its receive.
        what.hubReceiveOff = n < nights && agreedDice.chance(30);
        what.hubBetween = agreedDice.chance(40);
        missed = what.storeOff;
        night(n, what, d, o);
    }
    int n = nights;
    bothSitesNights(n, d, o);
    // A quiet night: what the last night took in at the hub goes out again.
    // A customer sold to on the last day is keyed in on that quiet day: the hub posts the
    // sale that night, and a second quiet night hands the posting to the store.
    clockAt(n + 1, 12, 0);
    const bool late = !st.lateCustomer.isEmpty();
    if (late) {
        openEngine(store, false);
        lateCustomerKeyed(d);
        closeEngine();
    }
    drawClocks(n + 1, c);
    night(n + 1, {}, d, o);
    if (late) {
        clockAt(n + 2, 12, 0);
        drawClocks(n + 2, c);
        night(n + 2, {}, d, o);
    }
    // The invariants, each failing under its own name.
    QStringList same;
    int kindsEqual = 0;
    for (const chainKind& k : kinds()) {
        const QStringList diffs = differences(k);
        kindsEqual += diffs.isEmpty();
        same += diffs;
    }
    const QStringList accounts = accountDifferences(), lost = lostWrites(), numbers = renumberedCustomers();
    const QStringList merged = agreedDifferences();
    std::cout << "chain: fields both sites wrote followed: " << agreed.fields() << ", of them in conflict: " << agreed.conflicts()
              << std::endl;
    std::cout << "chain: kinds equal: " << kindsEqual << " of " << kinds().size() << std::endl;
    std::cout << "chain: left out of the comparison:\n";
    for (const chainOwnColumn& c : chainOwnColumns()) std::cout << "  " << c.kind << " " << c.column << ": " << c.reason << "\n";
    for (const chainOwnColumn& c : chainTrimmedColumns())
        std::cout << "  " << c.kind << " " << c.column << " (compared without its leading blanks): " << c.reason << "\n";
    for (const chainNotCarried& c : chainNotCarriedList()) std::cout << "  " << c.kind << ", " << c.what << ": " << c.reason << "\n";
    const std::string replay = " after " + std::to_string(nights) + " nights, the clocks " +
                               (clockNotes.isEmpty() ? QString("right") : clockNotes.join("; ")).toStdString() +
                               " (ZOL_CHAIN_SEED=" + std::to_string(seed) + " ZOL_CHAIN_NIGHTS=" + std::to_string(nights) +
                               " ZOL_CHAIN_ROAD=" + chainRoadName(road) +
                               " replays them):\n";
    EXPECT_TRUE(emptyKinds.isEmpty()) << "invariant [every task of the lists carries rows that are compared]: no rows of "
                                      << emptyKinds.join(", ").toStdString() << replay;
    EXPECT_TRUE(same.isEmpty()) << "invariant [every row that travels is the same at both sites]: " << same.size()
                                << " differences" << replay << same.join('\n').toStdString();
    EXPECT_TRUE(accounts.isEmpty())
        << "invariant [every sale on account not voided is posted once, at its last value, to its customer, and a "
           "balance is the sum of its postings]: "
        << accounts.size() << " differences" << replay << accounts.join('\n').toStdString();
    EXPECT_TRUE(lost.isEmpty()) << "invariant [no change a site wrote is taken back by an older package]: " << lost.size()
                                << " changes lost" << replay << lost.join('\n').toStdString();
    EXPECT_TRUE(merged.isEmpty()) << "invariant [a field both sites change ends as the merge of every write to it: no change "
                                     "is lost at both sites]: "
                                  << merged.size() << " differences" << replay << merged.join('\n').toStdString();
    EXPECT_TRUE(numbers.isEmpty()) << "invariant [a customer the hub renumbered has the hub's number at the store]: "
                                   << numbers.size() << " differences" << replay << numbers.join('\n').toStdString();
    if (HasFailure() && qEnvironmentVariableIsSet("ZOL_CHAIN_LOGS")) std::cout << nightLogs.toStdString();
    // ZOL_CHAIN_KEEP=<folder>: the two sites' folders are copied there to be looked at.
    if (const QString keep = qEnvironmentVariable("ZOL_CHAIN_KEEP"); !keep.isEmpty()) {
        QDir().mkpath(keep);
        QProcess::execute("cp", {"-a", hub.data, store.data, keep});
        std::cout << "chain: the sites' folders are kept in " << keep.toStdString() << std::endl;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ChainNights, testing::Values(QStringLiteral("SQLITE"), QStringLiteral("PSQL")),
                         [](const testing::TestParamInfo<QString>& i) {
                             return i.param == QLatin1String("PSQL") ? "PostgreSQL" : "SQLite";
                         });

}  // namespace
