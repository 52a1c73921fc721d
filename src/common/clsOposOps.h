#pragma once
// Point-of-sale devices of the OPOS standard: lists the device classes and the logical
// device names the service objects registered, and opens (claims, enables, checks the
// health of) and closes one device through its control, which the caller owns.
//
// The class drives two interfaces of ours: the device control (the eight members of the
// standard it uses) and the listing of the registration keys. On Windows the listing is
// the machine-wide registry key "SOFTWARE\OLEforRetail\ServiceOPOS" and the controls are
// the makers' COM components; elsewhere no OPOS control exists, and the listing reads
// the same layout from a read-only system file (see IniListing).
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The members of an OPOS device control the class uses. A member may raise (throw);
// the class then goes on as if it had not been called.
class OposControl {
public:
    virtual ~OposControl() = default;
    virtual long Open(const QString& deviceName) = 0;
    virtual long ClaimDevice(long timeout) = 0;
    virtual void setDeviceEnabled(bool enabled) = 0;
    virtual long ResultCode() = 0;
    virtual long CheckHealth(long level) = 0;
    virtual void setDataEventEnabled(bool enabled) = 0;
    virtual long ReleaseDevice() = 0;
    virtual long Close() = 0;
};

// The registration keys, read only. Paths are registry paths below HKEY_LOCAL_MACHINE,
// parts separated by "\".
class OposListing {
public:
    virtual ~OposListing() = default;
    // The names of the key's sub-keys in order; nullopt when the key cannot be opened.
    virtual std::optional<QStringList> SubKeys(const QString& keyPath) const = 0;
};

// The layout in a text file: one "[section]" per key, named by its path below the
// ServiceOPOS key ("[POSPrinter]", "[POSPrinter\TM-T88 Thermal]"); the ServiceOPOS key
// exists when the file does. Sections' contents are not read.
class IniListing : public OposListing {
public:
    // The system file: /etc/xdg/OLEforRetail/ServiceOPOS.ini.
    static QString defaultPath();
    explicit IniListing(QString path = defaultPath()) : path_(std::move(path)) {}
    std::optional<QStringList> SubKeys(const QString& keyPath) const override;
private:
    QString path_;
};

// The platform's listing: the registry on Windows, IniListing elsewhere.
std::shared_ptr<OposListing> gfo_DefaultOposListing();

class clsOposOps {
public:
    static inline const QString kServiceKey = QStringLiteral("SOFTWARE\\OLEforRetail\\ServiceOPOS");
    static inline const QString kSkipHealthCheckFile = QStringLiteral("SkipHeathCheck.set");
    enum ResultCodes : long { OPOS_SUCCESS = 0, OPOS_E_ILLEGAL = 106, OPOS_E_FAILURE = 111 };

    explicit clsOposOps(std::shared_ptr<OposListing> listing = gfo_DefaultOposListing());

    // Disables, releases and closes the device; the close's code (the release's when the
    // close raises, 0 when both do).
    long CloseDevice(OposControl& control);
    long OpenDevice(OposControl& control, const QString& deviceName);
    // The classes (and a device listing of each, whose counts are not kept).
    void EnumerateClasses(QStringList& classNames, long& classesCount);
    // The devices of a class; a class with none gives one empty name and 0.
    long EnumerateDevices(const QString& subKey, QStringList& deviceNames);
    // Open, claim (time-out 0), enable, check the health: 0 when the device is ready
    // (a health check that is not supported, 106, passes; so do devices named "Thermal"
    // and, with SkipHeathCheck.set in the program folder, a failing check, 111). Else
    // the failing code, with the device closed (open or claim failed), released and
    // closed (enable failed) or released (health check failed, after a box).
    long mflDevice_Open(OposControl& control, const QString& deviceName);
    long OposClassesCount();
    // Element k - 1 holds index k (1..bound) of the original's arrays; empty when the key
    // cannot be opened (or the count is 0 or less).
    QStringList OposClassNames(long arrayBound);
    long OposDevicesCount(const QString& subKey);
    QStringList OposDeviceNames(const QString& subKey, long deviceCount);

    const QStringList& ClassNames() const { return msClassNames; }

private:
    long ReadClassKeys();
    long ReadDeviceKeys(const QString& keyPath);
    long ReleaseAndClose(OposControl& control);
    QStringList ClassNameList(long arrayBound);
    QStringList DeviceNameList(const QString& className, long arrayBound);
    // Element k holds sub-key k of the key (up to the bound); empty after the box when the
    // key cannot be opened.
    QStringList NameList(const QString& keyPath, long arrayBound);
    std::optional<QStringList> subKeys(const QString& keyPath) const;
    void cantOpen() const;

    std::shared_ptr<OposListing> listing_;
    QStringList msClassNames;
    long mlClassCount = 0;
    QStringList msDeviceNames;
};
