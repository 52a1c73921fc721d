#pragma once
// Finding an item from whatever a user types for it: its stock number, its item ID, a UPC
// bar code or a bar code with the price in it, tried in the order the company row asks
// for (OrderOfLookup), alias items ("ALT#" and the code they stand for) followed to their
// item. Reads this store's items (slot 5) and bar codes (slot 6); a found item is left in
// zolDBRK_Inventory::gInventoryRec. Nothing here shows a message.
#include <QString>

namespace zolInventory_Ops {

// The item whose stock number the text is (typed form, normalised); record numbers 1 to
// 10 (the special stock numbers) are never found.
bool gfb_FindItemBySL(const QString& text);
// The item whose ItemID key the text is; with alphanumeric item codes also the one keyed
// "=" followed by the text.
bool gfv_FindItemByItemID(const QString& text);
// Items are never chosen by their sub-description: always False, nothing read.
bool gfv_FindItemBySubDescription(const QString& text);
// The item of a UPC (at most 15 characters); a code of 11 or 12 characters not found as
// typed is tried once more without its number-system digit (and check digit).
bool gfb_FindItemByUPC(const QString& text);
// A 12-digit bar code beginning with "2" that carries a price: UPC and price check
// digits must hold; the item is the four-character stock number in positions 3 to 6.
bool gfb_FindItemByPriceUPC(const QString& text);
// The item of a typed code, every kind tried; aliases followed (a chain that meets a code
// twice ends, not found). Errors of a read count as not found.
bool gfb_FindItem(const QString& code);

}  // namespace zolInventory_Ops
