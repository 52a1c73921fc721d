#pragma once
// A row's values by column ordinal. A row read for some of its table's columns holds those
// only, in the order read, beside the statement's map from ordinal to place (one map
// shared by every row the statement read): a page of such rows is made and let go with a
// few small blocks each, where a row by ordinal holds a value for every column up to the
// last one read. A column not held reads as an invalid value, as one past a row's end.
#include <QList>
#include <QVariant>
#include <QVector>

class zolRowValues {
public:
    zolRowValues() = default;
    // A whole row (or a row built by hand): its values by ordinal.
    explicit zolRowValues(QVector<QVariant> byOrdinal) : values_(std::move(byOrdinal)) {}
    // Some columns: `values` in place order, `places` the place of each ordinal (-1: not
    // held), shared by the rows of one statement.
    zolRowValues(QVector<QVariant> values, QList<qint16> places) : values_(std::move(values)), places_(std::move(places)) {}

    QVariant value(int ordinal) const {
        if (places_.isEmpty()) return values_.value(ordinal);
        const int at = ordinal >= 0 && ordinal < places_.size() ? places_[ordinal] : -1;
        return at < 0 ? QVariant() : values_.value(at);
    }
    // Sets one column; a row of some columns becomes a row by ordinal first.
    void set(int ordinal, const QVariant& v) {
        if (ordinal < 0) return;
        if (!places_.isEmpty()) {
            QVector<QVariant> all(places_.size());
            for (qsizetype o = 0; o < places_.size(); ++o)
                if (places_[o] >= 0) all[o] = values_.value(places_[o]);
            values_ = std::move(all);
            places_.clear();
        }
        if (ordinal >= values_.size()) values_.resize(ordinal + 1);
        values_[ordinal] = v;
    }
    bool isEmpty() const { return values_.isEmpty(); }

private:
    QVector<QVariant> values_;
    QList<qint16> places_;
};
