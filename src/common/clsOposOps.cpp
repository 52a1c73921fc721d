/*
 * Lists device classes and their devices from a tree of keys, and opens and closes a device
 * control. The tree is read through an OposListing, either the Windows registry or an INI file;
 * subKeys() tidies the names, and the Read methods also keep the latest lists in members that the
 * Enumerate methods hand out. Opening goes through open, claim, enable and health check before
 * data events are switched on. Errors thrown by the control are swallowed, so these steps are
 * steered by result codes.
 */
#include "common/clsOposOps.h"

#include "common/rk_Files.h"
#include "common/rk_Prompt.h"

#include <QFile>
#include <QSettings>

#include <exception>

namespace {

// A registry name as the original kept it: a 200-character buffer, trimmed.
QString cleanName(const QString& name) { return name.left(199).trimmed(); }

// Runs a member of the control; an error it raises leaves `r` as it was.
template <class F>
void call(long& r, F&& f) {
    // Because `r` keeps its earlier value when the member throws, a throw right after a successful
    // step leaves 0 and the sequence goes on.
    try {
        r = f();
    } catch (const std::exception&) {
    } catch (...) {
    }
}
template <class F>
void callVoid(F&& f) {
    // No trace of an error is left here; after enabling a device, mflDevice_Open asks for the
    // ResultCode to learn how it went.
    try {
        f();
    } catch (...) {
    }
}

#ifdef Q_OS_WIN
class RegistryListing : public OposListing {
public:
    std::optional<QStringList> SubKeys(const QString& keyPath) const override {
        // Read access to the machine-wide key; a key that is not there reads as missing.
        const int cut = keyPath.lastIndexOf(QLatin1Char('\\'));
        // The parent is asked first, because a missing key and a key without subkeys would both
        // give an empty list. For a path "A\B\C" the parent is "A\B" and the name looked for is
        // "C".
        QSettings parent(QStringLiteral("HKEY_LOCAL_MACHINE\\") + keyPath.left(cut), QSettings::NativeFormat);
        if (!parent.childGroups().contains(keyPath.mid(cut + 1), Qt::CaseInsensitive)) return std::nullopt;
        QSettings key(QStringLiteral("HKEY_LOCAL_MACHINE\\") + keyPath, QSettings::NativeFormat);
        return key.childGroups();
    }
};
#endif

}  // namespace

QString IniListing::defaultPath() { return QStringLiteral("/etc/xdg/OLEforRetail/ServiceOPOS.ini"); }

// The sections stand for keys, named by their path below the root. With "[P]", "[P\A]" and
// "[P\A\B]", the root lists "P" and the key P lists "A"; deeper levels are left out. A key needs a
// header of its own: with "[P\A]" alone, P reads as missing.
std::optional<QStringList> IniListing::SubKeys(const QString& keyPath) const {
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString root = clsOposOps::kServiceKey;
    // The added backslash keeps out keys whose names merely begin with the text of the root.
    if (keyPath.compare(root, Qt::CaseInsensitive) != 0 &&
        !keyPath.startsWith(root + QLatin1Char('\\'), Qt::CaseInsensitive))
        return std::nullopt;
    // For the root itself the start lies past the end of the text, and mid() then gives an empty
    // string.
    const QString below = keyPath.mid(root.size() + 1);  // "" for the root
    QStringList sections;
    while (!f.atEnd()) {
        const QString line = QString::fromLatin1(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) sections << line.mid(1, line.size() - 2);
    }
    if (!below.isEmpty() && !sections.contains(below, Qt::CaseInsensitive)) return std::nullopt;
    const QString prefix = below.isEmpty() ? QString() : below + QLatin1Char('\\');
    QStringList out;
    for (const QString& s : sections) {
        if (!s.startsWith(prefix, Qt::CaseInsensitive)) continue;
        const QString rest = s.mid(prefix.size());
        if (!rest.isEmpty() && !rest.contains(QLatin1Char('\\'))) out << rest;
    }
    return out;
}

std::shared_ptr<OposListing> gfo_DefaultOposListing() {
#ifdef Q_OS_WIN
    return std::make_shared<RegistryListing>();
#else
    return std::make_shared<IniListing>();
#endif
}

clsOposOps::clsOposOps(std::shared_ptr<OposListing> listing) : listing_(std::move(listing)) {}

// A missing listing reads like a missing key. Callers rely on the difference between no value, the
// key is not there, and an empty list, it has no subkeys.
std::optional<QStringList> clsOposOps::subKeys(const QString& keyPath) const {
    if (!listing_) return std::nullopt;
    auto keys = listing_->SubKeys(keyPath);
    if (keys)
        for (QString& k : *keys) k = cleanName(k);
    return keys;
}

void clsOposOps::cantOpen() const {
    rk_Prompt::show(QStringLiteral("Can't open key"), QStringLiteral("Open Failure"), rk_Prompt::Icon::None,
                    rk_Prompt::Buttons::OK);
}

// A missing key gives 0 without a message, and msClassNames then keeps the list of the last
// successful read.
long clsOposOps::ReadClassKeys() {
    const auto keys = subKeys(kServiceKey);
    if (!keys) return 0;
    msClassNames = *keys;
    return static_cast<long>(keys->size());
}

long clsOposOps::ReadDeviceKeys(const QString& keyPath) {
    const auto keys = subKeys(keyPath);
    if (!keys) {
        cantOpen();
        return 0;
    }
    // A key without subkeys stores one empty name, yet the count returned is 0, so the count and
    // not the list size tells whether there are devices.
    msDeviceNames = keys->isEmpty() ? QStringList{QString()} : *keys;
    return static_cast<long>(keys->size());
}

// The result has exactly `arrayBound` entries: two keys with a bound of 3 give two names and an
// empty text, and with a bound of 1 only the first name. The key is read before the bound is
// tested, so a missing key is reported even for a bound of 0.
QStringList clsOposOps::NameList(const QString& keyPath, long arrayBound) {
    const auto keys = subKeys(keyPath);
    if (!keys) {
        cantOpen();
        return {};
    }
    if (arrayBound <= 0) return {};
    QStringList out(arrayBound);
    for (long k = 0; k < keys->size() && k < arrayBound; ++k) out[k] = keys->at(k);
    return out;
}

QStringList clsOposOps::ClassNameList(long arrayBound) { return NameList(kServiceKey, arrayBound); }

QStringList clsOposOps::DeviceNameList(const QString& className, long arrayBound) {
    return NameList(kServiceKey + QLatin1Char('\\') + className, arrayBound);
}

void clsOposOps::EnumerateClasses(QStringList& classNames, long& classesCount) {
    mlClassCount = ReadClassKeys();
    // Each pass replaces msDeviceNames, so afterwards it holds the devices of the last class that
    // could be read. The index is within range because the count is the size of the list just
    // stored, or 0.
    for (long i = 0; i < mlClassCount; ++i) ReadDeviceKeys(kServiceKey + QLatin1Char('\\') + msClassNames.at(i));
    classNames = msClassNames;
    classesCount = mlClassCount;
}

long clsOposOps::EnumerateDevices(const QString& subKey, QStringList& deviceNames) {
    const long count = ReadDeviceKeys(kServiceKey + QLatin1Char('\\') + subKey);
    deviceNames = msDeviceNames;
    return count;
}

long clsOposOps::OposClassesCount() { return ReadClassKeys(); }

QStringList clsOposOps::OposClassNames(long arrayBound) { return ClassNameList(arrayBound); }

long clsOposOps::OposDevicesCount(const QString& subKey) { return ReadDeviceKeys(kServiceKey + QLatin1Char('\\') + subKey); }

QStringList clsOposOps::OposDeviceNames(const QString& subKey, long deviceCount) {
    return DeviceNameList(subKey, deviceCount);
}

// Returns 0 when the device is ready, otherwise the code of the step that stopped it.
long clsOposOps::mflDevice_Open(OposControl& c, const QString& deviceName) {
    long r = 0;
    call(r, [&] { return c.Open(deviceName); });
    if (r != 0) return r;
    call(r, [&] { return c.ClaimDevice(0); });
    if (r != 0) {
        // Clean-up results go into a separate variable so that the code of the failed step is what
        // the caller gets.
        long ignored = 0;
        call(ignored, [&] { return c.Close(); });
        return r;
    }
    callVoid([&] { c.setDeviceEnabled(true); });
    call(r, [&] { return c.ResultCode(); });
    if (r != 0) {
        long ignored = 0;
        call(ignored, [&] { return c.ReleaseDevice(); });
        call(ignored, [&] { return c.Close(); });
        return r;
    }
    if (deviceName.contains(QLatin1String("4610"))) call(r, [&] { return c.CheckHealth(2); });
    call(r, [&] { return c.CheckHealth(1); });
    // The marker file in the program folder excuses only OPOS_E_FAILURE; other codes are still
    // judged by the test below.
    const bool skipCheck =
        r == OPOS_E_FAILURE &&
        !rk_Files::gfs_FindNameInFolder(rk_Files::gfs_ProgramFolder(), kSkipHealthCheckFile).isEmpty();
    // A device with "Thermal" in its name passes whatever the health check returned. The return is
    // a plain 0, not `r`, so a tolerated code does not look like a failure to the caller.
    if (r == OPOS_SUCCESS || r == OPOS_E_ILLEGAL || deviceName.contains(QLatin1String("Thermal")) || skipCheck) {
        callVoid([&] { c.setDataEventEnabled(true); });
        return 0;
    }
    rk_Prompt::show(QStringLiteral("Check health failed  Error ") + QString::number(r), QString(), rk_Prompt::Icon::None,
                    rk_Prompt::Buttons::OK);
    long ignored = 0;
    call(ignored, [&] { return c.ReleaseDevice(); });
    return r;
}

long clsOposOps::OpenDevice(OposControl& control, const QString& deviceName) { return mflDevice_Open(control, deviceName); }

// Undoes the opening in reverse order: disable, release, close. All three are tried even when one
// fails. The result is that of Close; if Close throws, the result of ReleaseDevice remains.
long clsOposOps::ReleaseAndClose(OposControl& c) {
    long r = 0;
    callVoid([&] { c.setDeviceEnabled(false); });
    call(r, [&] { return c.ReleaseDevice(); });
    call(r, [&] { return c.Close(); });
    return r;
}

long clsOposOps::CloseDevice(OposControl& control) { return ReleaseAndClose(control); }
