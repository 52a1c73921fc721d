/*
 * Finds the inventory item for a typed or scanned code and leaves it in the shared gInventoryRec.
 * gfb_FindItem tries the single lookups one after another, starting in the order the common record
 * sets, until one succeeds. The UPC and price-code lookups only work out an SL and pass it to
 * gfb_FindItemBySL for the inventory read. A found item whose description starts with "ALT#" sends
 * the search round again with the code that follows. Failed lookups also write their keys into the
 * shared records, so use those only after True.
 */
#include "transfer/zolInventory_Ops.h"

#include "common/rk_Conv.h"
#include "common/zolFormats.h"
#include "records/ZolDBRK_MSDE.h"
#include "tables/zolDBRK_Common.h"
#include "tables/zolDBRK_Inventory.h"
#include "tables/zolDBRK_Upc.h"
#include "transfer/fwrDBRK_Interface.h"
#include "transfer/fwrGlobal.h"

#include <QSet>
#include <exception>

namespace zolInventory_Ops {

namespace {

namespace M = ZolDBRK_MSDE;
namespace F = fwrDBRK_Interface;
using zolDBRK_Inventory::gInventoryRec;

bool readItemID(const QString& text) {
    if (rk_Conv::Trim(text).size() > 25) return false;
    gInventoryRec.ItemID = zolFormats::gfs_ItemIDKey(text, fwrGlobal::gbAlphaItemCodes);
    // The engine's get-equal already compares without regard to case and surrounding
    // blanks, so one read answers what a repeated read would.
    return M::DBOperation(F::fwrInventory, opGetEqual, 2);
}

bool readUpc(const QString& code) {
    zolDBRK_Upc::gUpcRec.UPC = code;
    return M::DBOperation(F::fwrUpc, opGetEqual, 2);
}

// Position counts from 1 and must lie within the text; anything but 0 to 9 gives -1.
int digit(const QString& s, int position) {
    const QChar c = s.at(position - 1);
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : -1;
}

// Runs one lookup; a failing read counts as not found.
template <typename Fn>
bool guarded(Fn fn, const QString& code) {
    // A lookup that throws must not end the search: the next one still gets its turn.
    try {
        return fn(code);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool gfb_FindItemBySL(const QString& text) {
    const QString shown = zolFormats::gfs_NormalizeSLEntry(text);
    if (shown.isEmpty()) return false;
    return zolDBRK_Inventory::ReadBySL(zolFormats::gfs_UnformatSL(shown), false) > 10;
}

bool gfv_FindItemByItemID(const QString& text) {
    bool found = readItemID(text);
    if (!found && fwrGlobal::gbAlphaItemCodes) {
        const QString alias = QLatin1Char('=') + rk_Conv::Trim(text);
        // The limit counts the added "=", so a 25-character text gets no second read.
        if (alias.size() <= 25) found = readItemID(alias);
    }
    return found;
}

bool gfv_FindItemBySubDescription(const QString&) { return false; }

bool gfb_FindItemByUPC(const QString& text) {
    const QString code = rk_Conv::Trim(text);
    if (code.size() > 15) return false;
    bool found = readUpc(code);
    // Skips the first character and keeps the next ten: 012345678905 is tried again as 1234567890.
    if (!found && (code.size() == 11 || code.size() == 12)) found = readUpc(code.mid(1, 10));
    if (!found) return false;
    return gfb_FindItemBySL(zolFormats::gfs_FormatSL(zolDBRK_Upc::gUpcRec.SL));
}

bool gfb_FindItemByPriceUPC(const QString& text) {
    const QString code = rk_Conv::RTrim(text);
    if (code.size() != 12 || !rk_Conv::LTrim(code).startsWith(QLatin1Char('2'))) return false;
    int d[13];
    for (int k = 1; k <= 12; ++k)
        if ((d[k] = digit(code, k)) < 0) return false;
    int upc = 0;
    // Odd positions weigh 3, even ones 1, check digit included: 201234912347 gives 63 + 17 = 80,
    // which passes.
    for (int k = 1; k <= 12; ++k) upc += (k % 2 ? 3 : 1) * d[k];
    if (upc % 10 != 0) return false;
    // Digit 7 checks digits 8 to 11. For 1234 the weighted digits are 2, 4, 9 and 8, sum 23; 23 *
    // 3 = 69, so digit 7 must be 9.
    auto w2 = [](int v) { return (2 * v - 2 * v / 10) % 10; };
    auto w5 = [](int v) { return (5 * v - 5 * v / 10) % 10; };
    const int sum = w2(d[8]) + w2(d[9]) + (3 * d[10]) % 10 + w5(d[11]);
    if (sum * 3 % 10 != d[7]) return false;
    return gfb_FindItemBySL(code.mid(2, 4));
}

bool gfb_FindItem(const QString& typed) {
    QString code = typed;
    QSet<QString> seen;
    for (;;) {
        // An alias that leads back to a code already tried would search forever.
        if (seen.contains(rk_Conv::Trim(code).toUpper())) return false;
        seen.insert(rk_Conv::Trim(code).toUpper());
        using Lookup = bool (*)(const QString&);
        const Lookup sl = gfb_FindItemBySL, item = gfv_FindItemByItemID, upc = gfb_FindItemByUPC;
        Lookup order[3] = {};
        const QString letter = zolDBRK_Common::gCommonRec.OrderOfLookup.left(1);
        // With any other letter, or none, the three slots stay null and only the fallbacks below
        // run.
        if (letter == QLatin1String("U")) order[0] = upc, order[1] = sl, order[2] = item;
        else if (letter == QLatin1String("I")) order[0] = item, order[1] = sl, order[2] = upc;
        else if (letter == QLatin1String("S")) order[0] = sl, order[1] = item, order[2] = upc;
        bool found = false;
        for (Lookup fn : order)
            if (fn && !found) found = guarded(fn, code);
        if (!found) found = guarded(gfv_FindItemBySubDescription, code);
        if (!found && fwrGlobal::gbAlphaItemCodes)
            found = guarded(gfv_FindItemByItemID, QLatin1Char('=') + rk_Conv::Trim(code));
        if (!found) found = guarded(gfb_FindItemByPriceUPC, code);
        if (!found) return false;
        if (!gInventoryRec.Description.startsWith(QLatin1String("ALT#"))) return true;
        // "ALT#1234" searches again for 1234, through the whole lookup order.
        code = gInventoryRec.Description.mid(4);
    }
}

}  // namespace zolInventory_Ops
