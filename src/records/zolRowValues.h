#pragma once
// A row's values by column ordinal. A row read for some of its table's columns holds those
// only, in the order read, beside the statement's layout of them (one layout shared by
// every row the statement read): a page of such rows is made and let go with a few small
// blocks each, where a row by ordinal holds a value for every column up to the last one
// read. A column not held reads as an invalid value, as one past a row's end.
// Such a row keeps a fixed-width text as the database gave it, without the blanks its
// width adds: `value` gives it padded, as a record sees it; `stored` as held, for callers
// that trim it anyway (a page's cells), so that the two share one text.
// A row a keyset walk read also holds where the walk continues from it (its key values
// and row identity): the identity after the columns, at the places the layout names.
#include <QList>
#include <QVariant>
#include <QVector>
#include <memory>

// How the rows of one statement hold their columns.
struct zolRowLayout {
    QList<qint16> places;          // by ordinal: the column's place in the row (-1: not held)
    QList<qint16> widths;          // by place: the width a text is padded to when read (0: as held)
    // The row's position: the key's columns (by ordinal), then the places of the row
    // identity (past the columns).
    QList<qint16> keyOrdinals;
    QList<qint16> identityPlaces;
};

class zolRowValues {
public:
    zolRowValues() = default;
    // A whole row (or a row built by hand): its values by ordinal.
    explicit zolRowValues(QVector<QVariant> byOrdinal) : values_(std::move(byOrdinal)) {}
    // A row as a statement's layout places its values.
    zolRowValues(QVector<QVariant> values, std::shared_ptr<const zolRowLayout> layout)
        : values_(std::move(values)), layout_(std::move(layout)) {}

    // The column's value as a record sees it (a fixed-width text padded to its width).
    QVariant value(int ordinal) const {
        const int at = placeOf(ordinal);
        if (at < 0) return {};
        const QVariant& v = values_.at(at);
        const qint16 width = layout_ && at < layout_->widths.size() ? layout_->widths[at] : 0;
        if (width > 0 && v.typeId() == QMetaType::QString) {
            const QString& s = *static_cast<const QString*>(v.constData());
            if (s.size() < width) return s.leftJustified(width, QLatin1Char(' '));
        }
        return v;
    }
    // The column's value as the row holds it: a fixed-width text may lack the blanks
    // that pad it to its width.
    QVariant stored(int ordinal) const {
        const int at = placeOf(ordinal);
        return at < 0 ? QVariant() : values_.at(at);
    }
    // Where a walk continues from the row: its key values as held (a walk compares texts
    // without their trailing blanks), then its row identity (left out when the row came
    // without one). Empty for a row no walk read.
    QVariantList position() const {
        QVariantList out;
        if (!layout_) return out;
        out.reserve(layout_->keyOrdinals.size() + layout_->identityPlaces.size());
        for (const qint16 ordinal : layout_->keyOrdinals) out << stored(ordinal);
        for (const qint16 at : layout_->identityPlaces)
            if (values_.value(at).isValid()) out << values_.value(at);
        return out;
    }
    // Sets one column, held as given (a column not held becomes held). The position is
    // the row's own key values: setting one of them moves it.
    void set(int ordinal, const QVariant& v) {
        if (ordinal < 0) return;
        if (layout_) {
            const int at = placeOf(ordinal);
            if (at >= 0) {
                values_[at] = v;
                return;
            }
            auto layout = std::make_shared<zolRowLayout>(*layout_);
            if (ordinal >= layout->places.size()) layout->places.resize(ordinal + 1, -1);
            layout->places[ordinal] = static_cast<qint16>(values_.size());
            layout->widths.resize(values_.size() + 1);
            values_ << v;
            layout_ = std::move(layout);
            return;
        }
        if (ordinal >= values_.size()) values_.resize(ordinal + 1);
        values_[ordinal] = v;
    }
    bool isEmpty() const { return values_.isEmpty(); }

private:
    int placeOf(int ordinal) const {
        if (!layout_) return ordinal >= 0 && ordinal < values_.size() ? ordinal : -1;
        return ordinal >= 0 && ordinal < layout_->places.size() ? layout_->places[ordinal] : -1;
    }
    QVector<QVariant> values_;
    std::shared_ptr<const zolRowLayout> layout_;
};
