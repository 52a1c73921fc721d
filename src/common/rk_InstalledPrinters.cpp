/*
 * Reads a named printer assignment from the settings into one shared record and, for the pick
 * list, decides which device the program prints to. gp_LoadPrinters first has
 * gfb_ReadPrinterSettings fill the record, then turns the stored name into a device name and looks
 * for it among the names the installed source reports. The outcome lands in gPrinterSettings and
 * in the current printer and font, which stay until the next load or reset. A source has to be
 * installed before loading, otherwise the machine counts as having no printers.
 */
#include "common/rk_InstalledPrinters.h"

#include "common/rk_Conv.h"
#include "common/rk_Prompt.h"
#include "common/rk_Registry.h"
#include "common/zolError.h"

namespace rk_InstalledPrinters {

PrinterSettings gPrinterSettings;

namespace {

// A static inside a function is built on first use, so install works even when called while other
// files' globals are still being set up.
std::unique_ptr<PrinterSource>& sourceSlot() {
    static std::unique_ptr<PrinterSource> s;
    return s;
}

QString gCurrent;
QString gFont;

QString setting(const QString& section, const QString& key, const QString& def = {}) {
    return rk_Registry::GetSetting(rk_Registry::kZolSettings, section, key, def);
}

// A whole number as the settings hold it; a missing or non-numeric value raises.
qint16 integerSetting(const QString& section, const QString& key, const QString& def = {}) {
    return rk_Conv::CInt(rk_Conv::CDbl(setting(section, key, def)));
}

// "Laser On OFFICE" is the network printer \\OFFICE\Laser.
QString deviceNameOf(const QString& printerName) {
    // For "Laser On OFFICE" the match is at 5: the text before it, "Laser", is the printer and the
    // last word, "OFFICE", the machine. A name without " On " is taken as a local device name.
    // Once matched, words holds at least "On", so last() has a word to return.
    const qsizetype on = printerName.indexOf(QLatin1String(" On "));
    if (on < 0) return printerName;
    const QStringList words = printerName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return QStringLiteral("\\\\") + words.last() + QLatin1Char('\\') + printerName.left(on).trimmed();
}

}  // namespace

std::unique_ptr<PrinterSource> install(std::unique_ptr<PrinterSource> source) {
    // The old source is moved out before the slot is overwritten, so ownership passes to the
    // caller; ignoring the result destroys it.
    auto old = std::move(sourceSlot());
    sourceSlot() = std::move(source);
    return old;
}

QString gfs_CurrentPrinter() { return gCurrent; }
QString gfs_CurrentFont() { return gFont; }

void reset() {
    gPrinterSettings = PrinterSettings{};
    gCurrent.clear();
    gFont.clear();
}

bool gfb_ReadPrinterSettings(const QString& name) {
    PrinterSettings& p = gPrinterSettings;
    try {
        // Set before anything is read, so the "Show List" return and an early error leave no
        // section number from a previous read. The other fields are not cleared: the early returns
        // keep what an earlier read put there.
        p.ArrayLocation = -1;
        const QString head = name + QStringLiteral(" PRINTER");
        const QString printer = setting(head, QStringLiteral("PrinterName"));
        if (printer.isEmpty() || printer == QLatin1String("Not Assigned")) {
            p.PrinterName = rk_Conv::RTrim(printer);
            p.ArrayLocation = -1;
            return true;
        }
        if (printer == QLatin1String("Show List")) {
            p.PrinterName = printer;
            return true;
        }
        p.Name = name;
        p.PrinterName = rk_Conv::RTrim(printer);
        if (!p.PrinterName.trimmed().isEmpty()) p.PrinterType = setting(head, QStringLiteral("PrinterType"));
        const QString location = setting(head, QStringLiteral("ArrayLocation")).trimmed();
        // A blank location is tested first because converting it would raise. Blank or negative
        // ends as -1, which makes the detail section "PRINTER-1"; a location of 3 gives
        // "PRINTER3".
        p.ArrayLocation = location.isEmpty() ? -1 : rk_Conv::CInt(rk_Conv::CDbl(location));
        if (p.ArrayLocation < 0) p.ArrayLocation = -1;
        const QString detail = QStringLiteral("PRINTER") + QString::number(p.ArrayLocation);
        const bool email = p.PrinterName == QLatin1String("Email");
        p.Cutter = setting(detail, QStringLiteral("Cutter"));
        p.FormLength = integerSetting(detail, QStringLiteral("FormLength"), QStringLiteral("0"));
        p.Ping = setting(detail, QStringLiteral("Ping"));
        // E-mail takes a fixed form type and width, so it needs no FormWidth setting. For other
        // printers that value has no default, and its absence ends in the catch below.
        if (email) {
            p.FormType = QStringLiteral("G");
            p.FormWidth = 80;
        } else {
            p.FormType = setting(detail, QStringLiteral("FormType"), QStringLiteral("P"));
            p.FormWidth = integerSetting(detail, QStringLiteral("FormWidth"));
        }
        p.LineFeeds = integerSetting(detail, QStringLiteral("LineFeeds"), QStringLiteral("0"));
        p.Port = setting(detail, QStringLiteral("Port"));
        p.Validation = setting(detail, QStringLiteral("Validation"));
        p.PrinterType = setting(detail, QStringLiteral("PrinterType"));
        return true;
    } catch (const zolRuntimeError&) {
        rk_Prompt::show(QStringLiteral("Error getting assigned Printer,\r\nplease check Printer Setup in Configuration."),
                        QStringLiteral("Printer Setup"), rk_Prompt::Icon::None, rk_Prompt::Buttons::OK);
        return false;
    }
}

void gp_LoadPrinters() {
    PrinterSettings& p = gPrinterSettings;
    // The result is not checked: a failure has already shown its box, and loading goes on with the
    // name held in the record.
    gfb_ReadPrinterSettings(kPickListPrinter);
    const QString wanted = deviceNameOf(p.PrinterName);
    const PrinterSource* source = sourceSlot().get();
    const QStringList names = source ? source->DeviceNames() : QStringList();
    const QString defaultName = source ? source->DefaultDeviceName() : QString();
    bool installed = false;
    // Blank names do not count, so a list holding just blanks is treated as no printer installed.
    for (const QString& n : names) installed = installed || !n.trimmed().isEmpty();
    if (wanted == QLatin1String("Not Assigned")) {
        p.ArrayLocation = 1;
        // This path leaves gCurrent and gFont alone: a printer chosen by an earlier load stays
        // current, and the default is named only when there is none.
        p.PrinterName = gCurrent.isEmpty() ? defaultName : gCurrent;
        return;
    }
    // Follow the default printer unless the assigned one is found.
    gCurrent = defaultName;
    gFont.clear();
    for (const QString& n : names) {
        if (n.trimmed() == wanted.trimmed()) {
            // The comparison ignores outer blanks, but the name is kept exactly as the source gave
            // it.
            gCurrent = n;
            gFont = QStringLiteral("Arial");
            break;
        }
    }
    if (!installed) {
        rk_Prompt::show(QStringLiteral("Error, No printer drivers installed. You must install a printer to run this program."),
                        QStringLiteral("Printer Error"), rk_Prompt::Icon::None, rk_Prompt::Buttons::OK);
        return;
    }
    // A difference means the assigned printer was not found, so the record is switched to the
    // fallback. When "Laser On OFFICE" is found as \\OFFICE\Laser the two agree, and PrinterName
    // keeps its stored form.
    if (gCurrent.trimmed() != wanted) {
        p.ArrayLocation = 1;
        p.PrinterName = gCurrent;
    }
}

}  // namespace rk_InstalledPrinters
