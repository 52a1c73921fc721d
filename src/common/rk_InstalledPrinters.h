#pragma once
// The printer assigned to a kind of print-out ("ZOL Settings", section "<name> PRINTER"
// and its detail section "PRINTER<n>"), and the program's current printer: the assigned
// one when it is installed, else the machine's default printer. The installed printers
// come from a source the windows library installs (QPrinterInfo); tests install a list.
#include <QString>
#include <QStringList>
#include <memory>

namespace rk_InstalledPrinters {

struct PrinterSettings {
    QString Name;         // the assignment's name ("Pick List Printer")
    QString PrinterName;  // device name; "Not Assigned", "Show List" and "Email" are special
    QString PrinterType;
    qint16 ArrayLocation = -1;  // the detail section's number
    qint16 FormLength = 0;
    qint16 FormWidth = 0;
    QString FormType;
    qint16 LineFeeds = 0;
    QString Cutter, Validation, Ping, Port;
};
extern PrinterSettings gPrinterSettings;

// The machine's printers.
class PrinterSource {
public:
    virtual ~PrinterSource() = default;
    virtual QStringList DeviceNames() const = 0;
    // The default printer's device name ("" when there is none).
    virtual QString DefaultDeviceName() const = 0;
};
// Installs the source used from now on (nullptr: no printers); returns the previous one.
std::unique_ptr<PrinterSource> install(std::unique_ptr<PrinterSource> source);

// A source holding a fixed list (tests, a machine whose list is known).
class ListSource : public PrinterSource {
public:
    ListSource(QStringList names, QString defaultName) : names_(std::move(names)), default_(std::move(defaultName)) {}
    QStringList DeviceNames() const override { return names_; }
    QString DefaultDeviceName() const override { return default_; }
private:
    QStringList names_;
    QString default_;
};

inline const QString kPickListPrinter = QStringLiteral("Pick List Printer");

// Fills gPrinterSettings from the assignment `name`. A detail value that should be a whole
// number and is missing or no number shows "Error getting assigned Printer, ..." and
// stops there (what was read so far stays); False then.
bool gfb_ReadPrinterSettings(const QString& name);
// Reads the pick-list assignment and makes its printer the current one when installed,
// else the default printer (gPrinterSettings then names that one, ArrayLocation 1). With
// no printer installed it says so and goes on.
void gp_LoadPrinters();

// The device name the program prints to, and its font ("" when no printer is chosen: the
// default printer, its own font).
QString gfs_CurrentPrinter();
QString gfs_CurrentFont();

// Tests: forgets the settings and the current printer (the source stays).
void reset();

}  // namespace rk_InstalledPrinters
