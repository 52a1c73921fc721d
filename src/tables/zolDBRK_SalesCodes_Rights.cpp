// zolFwr's rights check on the sales-code table: who may run the transfer program, edit
// transfers and receive them.
#include "zolDBRK_SalesCodes.h"

#include "common/rk_Conv.h"
#include "common/zolError.h"
#include "records/ZolDBRK_MSDE.h"
#include "zolDBRK_Common.h"

namespace zolDBRK_SalesCodes {

QString gsUserRights;

namespace {
constexpr int kPermissionsWidth = 250;

qint16 storeNumberOf(const QString& store) {
    double v = 0;
    try {
        v = rk_Conv::Val(store);
    } catch (const zolRuntimeError&) {
        v = 0;
    }
    // A store text that is no 16-bit number finds no row rather than some other store's.
    if (v < -32768.5 || v > 32767.5) return -1;
    return rk_Conv::CInt(v);
}
}  // namespace

void LoadUserRights(int, const QString& user, const QString& store) {
    const int t = kFwrSalesCodesSlot;
    gSalesCodesRec.SalesCode = user.left(8).leftJustified(8, QLatin1Char(' '));
    gSalesCodesRec.StoreNumber = storeNumberOf(store);
    bool found = false;
    try {
        found = ZolDBRK_MSDE::DBOperation(t, opGetEqual, 1);
    } catch (const std::exception&) {
        found = false;
    }
    gsUserRights = found ? gSalesCodesRec.Permissions.leftJustified(kPermissionsWidth, QLatin1Char(' '), true)
                         : QString(kPermissionsWidth, QLatin1Char('N'));
}

bool HasRight(int right, QString& user) {
    if (user.isEmpty()) user = gsUserID;
    LoadUserRights(kFwrSalesCodesSlot, user, QString::number(zolDBRK_Common::gCommonRec.StoreNumber));
    return right >= 1 && right <= gsUserRights.size() && gsUserRights.at(right - 1) == QLatin1Char('Y');
}

}  // namespace zolDBRK_SalesCodes
