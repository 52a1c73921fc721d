/*
 * Carries a store's definition between the boxes of StoreForm, the shared row buffer gStoreRec and
 * the logon settings of the chosen transport. A save validates the form, copies it into the
 * buffer, writes the logon settings and touches the Stores row last, so settings that cannot be
 * written leave the table as it was. Table operations work on gStoreRec: its key is set before a
 * row is looked up, and a read replaces what it held, so values needed afterwards are copied
 * first. The company data read last is kept here as the answer for a settings file that cannot be
 * opened.
 */
#include "transport/pellStoreDefine_Ops.h"
#include "transport/pellSFTP.h"

#include "common/clsINI_Services.h"
#include "common/rk_Ansi.h"
#include "common/rk_Conv.h"
#include "common/rk_DateTime.h"
#include "common/rk_Files.h"
#include "common/rk_Messages.h"
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "common/rk_Secret.h"
#include "common/zolError.h"
#include "common/zolFormats.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Common.h"
#include "transport/pellWeb_wMabry_Ops.h"
#include "transport/rk_Stores_Path.h"

#include <QDir>
#include <QFile>
#include <QTime>

namespace pellStoreDefine_Ops {

namespace {

CompanyInfo gCompany;  // the site settings read last

// Shortens a text to the width its field takes; a longer entry loses its end without a message.
QString cut(const QString& text, int width) { return text.left(width); }

// A clock text ("1:00 AM", "23:59") as its time; nothing for any other text, a date
// included.
std::optional<QTime> clockTime(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    const auto ole = rk_Conv::DateFromText(t);
    // An OLE date counts whole days and keeps the time in the fraction: 0.25 is 6:00 AM. Values
    // from 0 up to, but not including, 1 are therefore times without a date.
    if (!ole || *ole < 0.0 || *ole >= 1.0) return std::nullopt;
    return rk_Conv::OleToTime(*ole);
}

// Takes the result unchecked, so the text must already have passed clockTime, as mpValidate sees
// to. "1:00 AM" gives "0100".
QString hhmm(const QString& clock) { return clockTime(clock)->toString(QStringLiteral("HHmm")); }

// The Max Attempts text as a 16-bit whole number; nothing when it is none.
std::optional<qint16> maxTrys(const QString& text) {
    if (!rk_Conv::IsNumeric(text)) return std::nullopt;
    try {
        // A numeric text can still be too large, such as 40000 against the 16-bit limit of 32767;
        // the exception raised then becomes "no value" instead of reaching the form.
        return rk_Conv::CInt(rk_Conv::CDbl(text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<quint16> tcpPort(const QString& text) {
    const QString t = text.trimmed();
    // Five characters at most keep the conversion below from overflowing: "99999" still converts
    // and then fails the range test.
    if (t.isEmpty() || t.size() > 5) return std::nullopt;
    for (QChar c : t)
        if (!c.isDigit()) return std::nullopt;
    const int port = t.toInt();
    if (port < 1 || port > 65535) return std::nullopt;
    return quint16(port);
}

// Runs one operation on the Stores table; insert, update and delete come through here too. An
// exception and an ordinary failure both end as false, so callers handle one kind of failure.
bool readRow(int op) {
    try {
        return ZolDBRK_MSDE::DBOperation(kStoresTable, op, 0);
    } catch (const std::exception&) {
        return false;
    }
}

QString siteDate(const QString& ymd) {
    return rk_DateTime::gfs_DateYMDToText(ymd.trimmed(), zolDBRK_Common::gCommonRec.USEurope.trimmed());
}

}  // namespace

QStringList DurationEntries() {
    QStringList list{QStringLiteral("15 Mins"), QStringLiteral("30 Mins"), QStringLiteral("45 Mins")};
    // The plural stays even for one hour. RecordToForm looks for the stored text among these
    // entries, so a changed spelling would leave durations already saved without a match.
    for (int h = 1; h <= 23; ++h) list << QString::number(h) + QStringLiteral(" Hours");
    return list;
}

bool IsStoreNumber(const QString& storeText) {
    const QString t = storeText.trimmed();
    if (t.isEmpty()) return false;
    // Compares with the ASCII digits, because QChar::isDigit would also accept the digits of other
    // scripts.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString StoreKey(const QString& storeText) {
    QString t = storeText.trimmed();
    if (IsStoreNumber(t)) {
        // The cut comes before the conversion, which keeps toInt within range and drops zeros that
        // the cut brings to the front: "10012" becomes "0012" and then "12".
        t = t.right(4);
        t = QString::number(t.toInt());
    }
    // Text that is no number arrives here unconverted: "AB" is padded to "  AB", a longer one is
    // cut to its first four characters, and a blank one becomes four blanks.
    return t.rightJustified(4, QLatin1Char(' '), true).right(4);
}

void mpNewStoreDefaults(StoreRecord& rec) {
    rec.Hub = 0;
    rec.MaxTrys = 3;
    rec.Optimized = QStringLiteral("N");
    rec.Inventory = QStringLiteral("Y");
    rec.Names = QStringLiteral("Y");
    rec.Consolidate = QStringLiteral("N");
    rec.PollAfter = zolFormats::gfv_TimeToHHMM(QStringLiteral("1:00 AM"));
    rec.PollBefore = zolFormats::gfv_TimeToHHMM(QStringLiteral("11:30 PM"));
    rec.PollDays = QStringLiteral("Su Mo Tu We Th Fr Sa");
    rec.Attempts = 0;
}

bool ReadStore(const QString& storeText) {
    // The buffer is emptied first, so nothing of the store shown before can remain in the fields.
    zolDBRK_Store::module().ClearRecord();
    const QString key = StoreKey(storeText);
    zolDBRK_Store::gStoreRec.StoreNumber = key;
    if (readRow(opGetEqual)) return true;
    // The failed read may have changed the buffer, so it is cleared and keyed again before the
    // defaults go in.
    zolDBRK_Store::module().ClearRecord();
    zolDBRK_Store::gStoreRec.StoreNumber = key;
    mpNewStoreDefaults(zolDBRK_Store::gStoreRec);
    return false;
}

void RecordToForm(const StoreRecord& rec, StoreForm& form) {
    const auto& common = zolDBRK_Common::gCommonRec;
    form.store = rec.StoreNumber.trimmed();
    form.maxTrys = QString::number(rec.MaxTrys);
    form.hub = zolDBRK_Store::IsHubRow(rec);
    form.startTime = zolFormats::gfs_HHMMToAmPm(rec.PollAfter, false);
    form.endTime = zolFormats::gfs_HHMMToAmPm(rec.PollBefore, false);
    // Each day code is two characters long: day 3 takes "We" from position 6 of kDayCodes.
    for (int d = 0; d < 7; ++d)
        form.days[d] = rec.PollDays.contains(kDayCodes.mid(d * 2, 2), Qt::CaseInsensitive);
    // A blank number shows the company's instead. mpFormToRecord copies the box as it stands, so
    // saving the form stores that number as the store's own.
    form.phone = rec.Phone.trimmed().isEmpty() ? common.CPhone.trimmed() : rec.Phone.trimmed();
    form.fax = rec.Fax.trimmed().isEmpty() ? common.Cfax.trimmed() : rec.Fax.trimmed();
    const QString method = rec.PollMethod.trimmed();
    if (method == QLatin1String("I") || method == QLatin1String("S") || method == QLatin1String("T"))
        form.pollMethod = method;
    if (method == QLatin1String("T")) {
        form.ipAddress = rec.IPAddress;
        // The column is signed, so a port above 32767 lies there as a negative number: -25536
        // converts back to 40000.
        form.tcpPort = QString::number(quint16(rec.Port));
    }
    form.pollEvery = !rec.Duration.trimmed().isEmpty();
    // A stored interval that is not in the list leaves the duration box as it was, while pollEvery
    // is still ticked.
    if (form.pollEvery && DurationEntries().contains(rec.Duration.trimmed())) form.duration = rec.Duration.trimmed();
}

// Returns the first check that fails, in the order below. It uses the same helpers as
// mpFormToRecord, which reads their results without testing them; a check loosened here must be
// loosened there too.
std::optional<Refusal> mpValidate(const StoreForm& form) {
    if (form.store.trimmed().isEmpty())
        return Refusal{QStringLiteral("Missing Store Number"), QStringLiteral("Store Number")};
    if (!IsStoreNumber(form.store))
        return Refusal{QStringLiteral("Invalid Store Number"), QStringLiteral("Store Number")};
    if (!maxTrys(form.maxTrys))
        return Refusal{QStringLiteral("Invalid Max Attempts"), QStringLiteral("Max Attempts")};
    // Only the TCP box is tested. The port of the log-on frame is a separate field and is saved
    // unchecked; for FTP, LogonPort falls back to 21 when that text is no valid port.
    if (form.pollMethod == QLatin1String("T") && !tcpPort(form.tcpPort))
        return Refusal{QStringLiteral("Invalid Port (1 to 65535)"), QStringLiteral("Port")};
    if (!clockTime(form.startTime)) return Refusal{QStringLiteral("Invalid Start Time"), QStringLiteral("Start Time")};
    if (!clockTime(form.endTime)) return Refusal{QStringLiteral("Invalid End Time"), QStringLiteral("End Time")};
    return std::nullopt;
}

void mpFormToRecord(const StoreForm& form, StoreRecord& rec) {
    rec.StoreNumber = StoreKey(form.store);
    rec.Name = cut(form.name, 40);
    rec.Address = cut(form.address, 30);
    rec.City = cut(form.city, 20);
    rec.State = cut(form.state, 3);
    rec.Zip = cut(form.zip, 10);
    rec.Phone = cut(form.phone, 14);
    rec.Fax = cut(form.fax, 14);
    rec.Hub = form.hub ? zolDBRK_Store::kHubFlag : qint16(0);
    rec.PollAfter = hhmm(form.startTime);
    rec.PollBefore = hhmm(form.endTime);
    QString days;
    for (int d = 0; d < 7; ++d)
        if (form.days[d]) days += kDayCodes.mid(d * 2, 2) + QLatin1Char(' ');
    // Each chosen day adds three characters, so all seven make 21 and the cut drops just the last
    // blank, which gives the same text as the new-store default.
    rec.PollDays = days.left(20);
    // Has a value only because mpValidate accepted the text.
    rec.MaxTrys = *maxTrys(form.maxTrys);
    const QString m = form.pollMethod;
    // Any letter other than these four is stored as no transport.
    rec.PollMethod = (m == QLatin1String("I") || m == QLatin1String("S") || m == QLatin1String("T") ||
                      m == QLatin1String("F"))
                         ? m
                         : QString();
    // With another transport chosen, the address and port already in the row stay as they are.
    if (m == QLatin1String("T")) {
        rec.IPAddress = cut(form.ipAddress.trimmed(), 30);
        // The column is a 16-bit integer: ports above 32767 keep their bits (read back as unsigned).
        rec.Port = qint16(*tcpPort(form.tcpPort));
    }
    // An empty duration is how the row says that no interval is set; RecordToForm derives the
    // pollEvery tick from it.
    rec.Duration = form.pollEvery ? form.duration : QString();
}

void LoadSftpSettings(StoreForm& form) {
    pellSFTP::LoadSettings();
    const pellSFTP::Settings& s = pellSFTP::Current();
    form.host = s.server;
    form.loginName = s.userName;
    // The box shows the opened value; one this user's key cannot open stays as stored, so
    // a save writes it back unchanged instead of erasing it.
    bool opened = true;
    form.password = rk_Secret::Open(s.password, &opened);
    if (!opened) form.password = s.password;
    form.port = s.port;
    form.directory = s.directory;
    // Any stored method other than "A" leaves the box unticked; a save then writes "P".
    form.disablePassive = s.method == QLatin1String("A");
}

bool mpSaveSftpSettings(const StoreForm& form) {
    pellSFTP::LoadSettings();
    pellSFTP::Settings& s = pellSFTP::Current();
    s.method = form.disablePassive ? QStringLiteral("A") : QStringLiteral("P");
    s.server = form.host;
    s.userName = form.loginName;
    // Passed on as the box holds it: clear text, or the still sealed value that LoadSftpSettings
    // left there. No sealing happens in this function.
    s.password = form.password;
    s.port = form.port;
    s.directory = form.directory;
    return pellSFTP::SaveSettings();
}

namespace {

// Both the load and the rewrite take the path from here, so they reach the same file.
QString logonPath(const QString& dataFolder) {
    return rk_Files::gfs_RealPath(rk_Files::gfs_AddBackslash(dataFolder) + pellWeb_wMabry_Ops::kLogonFile);
}

// The file's lines; nothing when it cannot be read.
std::optional<QStringList> logonLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QStringList lines = rk_Ansi::decode(f.readAll()).split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    // A file that ends with a line break splits into one empty piece too many, which is not a
    // line. An empty file gives an empty list, which callers can tell from a file that could not
    // be opened.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

QStringList mpLoadFtpLogons(const QString& dataFolder, const QString& storeKey, StoreForm& form) {
    using namespace pellWeb_wMabry_Ops;
    QStringList list{QString()};
    const QString path = logonPath(dataFolder);
    const auto lines = logonLines(path);
    if (!lines) return list;
    // Stores are compared as numbers, so the key "  12" matches a line that says "0012".
    const double wanted = rk_Conv::ValOrZero(storeKey.trimmed());
    // The loop does not stop at a match; a later line of the same store overwrites the boxes
    // filled by an earlier one.
    for (qsizetype n = 0; n < lines->size(); ++n) {
        const QString& line = lines->at(n);
        // Every line stays in the list (a save writes the others back as they were), the
        // ones that cannot be read too.
        list << line;
        LogonInfo info;
        try {
            const QString store = LogonValue(line, QStringLiteral("[STORE]"));
            if (store.isEmpty() || rk_Conv::Val(store) != wanted) continue;
            info = ParseLogonLine(line);
        } catch (const zolRuntimeError& e) {
            rk_Messages::gfs_ReportUnreadableLine(path, n + 1, e.description());
            continue;
        }
        form.directory = info.folder;
        form.host = info.address;
        form.loginName = info.userId;
        // A password sealed under another user's key stays sealed in the box, so a save
        // writes it back as it was instead of blanking it.
        bool opened = false;
        const QString plain = rk_Secret::Open(info.password, &opened);
        form.password = opened ? plain : info.password;
        form.port = info.port;
        // A line without this value ticks the box, as the form's own default does; otherwise only
        // the number 1 ticks it.
        form.disablePassive = info.actConnect.isEmpty() || rk_Conv::ValOrZero(info.actConnect) == 1;
    }
    return list;
}

bool mpWriteFtpLogon(const QString& dataFolder, const StoreForm& form) {
    using namespace pellWeb_wMabry_Ops;
    const QString path = logonPath(dataFolder);
    // The file as it is now, not as the form loaded it: another workstation's lines stay.
    QStringList kept;
    // A missing file is normal for the first store saved. One that exists but cannot be read stops
    // the save, because rewriting it would lose the lines of the other stores.
    if (QFile::exists(path)) {
        const auto lines = logonLines(path);
        if (!lines) return false;
        kept = *lines;
    }
    LogonInfo info;
    // Builds the four-digit form that LogonLine writes, "  12" to "0012", so the search below
    // finds the line saved before.
    info.store = QString::number(StoreKey(form.store).trimmed().toInt()).rightJustified(4, QLatin1Char('0'));
    const QString own = QStringLiteral("[STORE]") + info.store;
    kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const QString& l) { return l.contains(own); }),
               kept.end());
    info.folder = form.directory.trimmed();
    info.address = form.host.trimmed();
    info.userId = form.loginName.trimmed();
    info.password = form.password.trimmed();
    info.port = form.port.trimmed();
    info.actConnect = form.disablePassive ? QStringLiteral("1") : QStringLiteral("0");
    return SaveLogonFile(path, kept, info);
}

bool mpSaveStore(const QString& dataFolder, const StoreForm& form) {
    StoreRecord& rec = zolDBRK_Store::gStoreRec;
    mpFormToRecord(form, rec);
    bool ok = true;
    // The logon settings go first: if they fail, the row is neither updated nor inserted. The
    // other transports have no settings outside the row.
    if (rec.PollMethod == QLatin1String("I")) ok = mpWriteFtpLogon(dataFolder, form);
    else if (rec.PollMethod == QLatin1String("F")) ok = mpSaveSftpSettings(form);
    if (ok) {
        // `rec` is gStoreRec itself, and the read that finds out whether the row exists loads the
        // stored values over it. The form's values are set aside and put back before the write.
        // Fields the form does not cover are written as the buffer held them when the save began.
        const StoreRecord copy = rec;
        const bool found = readRow(opGetEqual);
        rec = copy;
        ok = readRow(found ? opUpdate : opInsert);
    }
    if (!ok)
        rk_Prompt::show(QStringLiteral("Unable To Save Store Definition"), rk_Messages::gfs_ProductName(),
                        rk_Prompt::Icon::Critical);
    return ok;
}

bool SaveStoreButton(const QString& dataFolder, const StoreForm& form) {
    if (const auto refused = mpValidate(form)) {
        rk_Prompt::show(refused->text, refused->title, rk_Prompt::Icon::Critical);
        return false;
    }
    if (!mpSaveStore(dataFolder, form)) return false;
    // The row is already saved here, so missing paths bring up a notice and the result stays true.
    if (rk_Stores_Path::GetStoreDataPath(form.store.trimmed(), QString()).isEmpty())
        rk_Prompt::show(QStringLiteral("Default data paths have not been setup for this store."), QString(),
                        rk_Prompt::Icon::Information);
    return true;
}

bool DeleteStore(const QString& storeText) {
    zolDBRK_Store::gStoreRec.StoreNumber = StoreKey(storeText);
    // The delete runs only after the row has been found.
    return readRow(opGetEqual) && readRow(opDelete);
}

QStringList StoreGridRow(const StoreRecord& rec, bool* okRed) {
    // Looks for a capital "Y" anywhere in the text; a caller with no use for the flag passes null.
    if (okRed) *okRed = rec.success.contains(QLatin1Char('Y'));
    return {QString(),
            rec.StoreNumber.trimmed(),
            QString::number(rec.Hub),
            QString(),
            zolFormats::gfs_HHMMToAmPm(rec.PollAfter, true) + QStringLiteral(" - ") +
                zolFormats::gfs_HHMMToAmPm(rec.PollBefore, true),
            siteDate(rec.AttemptDate),
            rec.success,
            QString::number(rec.Attempts) + QStringLiteral(" of ") + QString::number(rec.MaxTrys),
            rec.Comment,
            siteDate(rec.LastDate)};
}

QList<StoreRecord> AllStores() {
    QList<StoreRecord> rows;
    if (ZolDBRK_MSDE::CountRows(kStoresTable) <= 0) return rows;
    // The walk reads each row into gStoreRec, so the record held there is put aside and restored
    // at the end.
    const StoreRecord kept = zolDBRK_Store::gStoreRec;
    // Ends at the first read that fails, whether there are no more rows or an error occurred; the
    // rows gathered so far are returned.
    for (bool ok = readRow(opGetFirst); ok; ok = readRow(opGetNext)) rows << zolDBRK_Store::gStoreRec;
    zolDBRK_Store::gStoreRec = kept;
    return rows;
}

int CleanUp(const QString& dataFolder) {
    int deleted = 0;
    const QDir dir(dataFolder);
    for (const char* pattern : {"*.zip", "*.exp", "*.old"}) {
        // QDir matches name filters without regard to case, so "A.ZIP" is found as well. Hidden
        // files are included and subfolders are not entered.
        const QStringList names = dir.entryList({QString::fromLatin1(pattern)}, QDir::Files | QDir::Hidden,
                                                QDir::Name | QDir::IgnoreCase);
        // A file that cannot be removed is passed over and not counted.
        for (const QString& n : names)
            if (QFile::remove(dir.filePath(n))) ++deleted;
    }
    return deleted;
}

CompanyInfo ReadCompanyInfo(const QString& dataFolder) {
    // The site settings file start-up reads the site's role from.
    const QString file = rk_Files::gfs_RealPath(rk_Files::gfs_AddBackslash(dataFolder) + QStringLiteral("ZOL.INI"));
    // Both early returns hand back the values of the last successful read, or empty ones when
    // there has been none.
    if (!QFile::exists(file)) return gCompany;
    clsINI_Services ini;
    ini.File_Name(file);
    if (!ini.FileOpen()) return gCompany;
    const QString section = QStringLiteral("ZOLPELL");
    gCompany.company = ini.GetValue(section, QStringLiteral("Company"));
    gCompany.address = ini.GetValue(section, QStringLiteral("Address"));
    gCompany.city = ini.GetValue(section, QStringLiteral("City"));
    gCompany.state = ini.GetValue(section, QStringLiteral("State"));
    gCompany.zip = ini.GetValue(section, QStringLiteral("ZipCode"));
    return gCompany;
}

QString NextStoreProposal(const QString& lastStoreCell) {
    if (lastStoreCell.trimmed().isEmpty()) return QStringLiteral("1");
    // The cell is read as a number, so padding and leading zeros do not matter: "  12" proposes
    // "13".
    return QString::number(qint64(rk_Conv::Val(lastStoreCell.trimmed())) + 1);
}

void reset() { gCompany = {}; }

}  // namespace pellStoreDefine_Ops
