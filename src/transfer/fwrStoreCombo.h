#pragma once
// The store lists of the transfer screens: every store of the store table, then the
// stores STORES.PTH alone knows, each with its number as ItemData. Headless: the list is
// whatever the caller adapts (a combo box, or a list in memory).
#include <QList>
#include <QString>

// A list or combo box whose items carry a number.
class StoreComboList {
public:
    virtual ~StoreComboList() = default;
    virtual void clear() = 0;
    virtual void addItem(const QString& text, qint32 itemData) = 0;
    virtual void setListIndex(int index) = 0;
};

// A list held in memory (tests, headless callers).
class StoreComboMemoryList : public StoreComboList {
public:
    struct Item {
        QString text;
        qint32 itemData{};
        bool operator==(const Item&) const = default;
    };
    void clear() override { items.clear(); }
    void addItem(const QString& text, qint32 itemData) override { items.append({text, itemData}); }
    void setListIndex(int index) override { listIndex = index; }
    QList<Item> items;
    int listIndex = -1;
};

namespace rk_Stores_Path {

// Fills the list: "*All" (-1) when asked; each store-table row (zolFwr's slot 11, store
// order) numbered above 0 as "Store 0012  Name" (or the name alone when it holds the
// number; "(Hub)" after the hub's number), then each STORES.PTH store with a data path
// not listed yet as "Store 0005" and a tab. Numbers "000#" with VRB.SET, else as
// stored. Sets giThisStoreIndex (this store listed) and gsHubStoreNumber; list index 0.
// `dataPath` is not used.
void gp_FillStoreCombo(StoreComboList& list, const QString& dataPath, bool includeAll);

}  // namespace rk_Stores_Path
