#pragma once
// A drop-down list filled by the store list filler: each entry carries its store number
// as item data (Qt::UserRole).
#include "transfer/fwrStoreCombo.h"

#include <QComboBox>

class fwrStoreComboBox : public StoreComboList {
public:
    explicit fwrStoreComboBox(QComboBox* box) : box_(box) {}
    void clear() override { box_->clear(); }
    void addItem(const QString& text, qint32 itemData) override { box_->addItem(text, itemData); }
    void setListIndex(int index) override { box_->setCurrentIndex(index); }

private:
    QComboBox* box_;
};
