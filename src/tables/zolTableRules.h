#pragma once
// Rules that several table modules share beyond what the frame knows: the quote rule of
// name and address fields, column names some engines reserve, and the numbering of rows an
// older layout kept without row numbers.
#include "common/rk_Files.h"
#include "records/ZolDBRK_MSDE.h"
#include "records/zolDBRK_Frame.h"
#include "zolTables.h"

#include <QRegularExpression>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>

namespace zolTableRules {

// A table whose text fields may keep a lone quote only while the text is shorter than its
// field or starts with a blank (so a full field never grows when the quote is written), and
// whose columns may carry another name on engines that reserve the column's own name.
// The rule is data of the field: insert, update and key values all follow it, so a row
// stored with a quote turned into a blank is found again by the same text.
template <class Rec>
class RuledTable : public zolDBRK_Frame::Table<Rec> {
public:
    using Base = zolDBRK_Frame::Table<Rec>;
    // `keepWhenShort`: the field indices under the rule above. `otherNames`: field index ->
    // the column's name on SQLite and PostgreSQL (SQL Server keeps the field's own name).
    RuledTable(Rec& rec, zolDBRK_Frame::Spec<Rec> spec, std::set<int> keepWhenShort,
               std::map<int, QString> otherNames = {})
        : Base(rec, std::move(spec)), keepWhenShort_(std::move(keepWhenShort)), otherNames_(std::move(otherNames)) {
        for (int i = 0; i < Base::fieldCount(); ++i) view_.push_back(Base::field(i));
        for (const auto& [i, name] : otherNames_) {
            renamed_[i] = Base::field(i);
            renamed_[i].name = name;
        }
        sqlServerColumns_ = this->columns;
        // The CREATE text follows the engine in use each time a table is initialised.
        this->tableNameFor = [this](int, const zolDBRK_Frame::InitArgs&) {
            this->columns = columnsForEngine();
            return this->sqlName;
        };
    }

    // A rule on the value every writer sees (update, insert, key, packed record); the record
    // itself keeps what its caller put there. Unset: the field as it stands.
    std::function<QVariant(int i, const QVariant& v)> writtenValue;

    QVariant get(int i) const override {
        const QVariant v = Base::get(i);
        return writtenValue ? writtenValue(i, v) : v;
    }

    const zolDBRK_Frame::FieldDef& field(int i) const override {
        if (!otherNames_.empty() && reservedEngine()) {
            if (auto it = renamed_.find(i); it != renamed_.end()) return it->second;
        }
        if (!keepWhenShort_.count(i)) return Base::field(i);
        zolDBRK_Frame::FieldDef& d = view_[i];
        d.quote = rk_Files::gfv_HasOuterBlanks(this->get(i).toString()) ? zolDBRK_Frame::Quote::Keep
                                                                       : zolDBRK_Frame::Quote::Blank;
        return d;
    }

    // The column definitions of the CREATE text for the engine in use.
    QString columnsForEngine() const {
        QString text = sqlServerColumns_;
        if (!reservedEngine()) return text;
        for (const auto& [i, name] : otherNames_) {
            const QString own = Base::field(i).name;
            // Each definition starts the text or follows a comma (and blanks).
            const QRegularExpression rx(QStringLiteral("(^|,\\s*)") + QRegularExpression::escape(own) +
                                        QStringLiteral("(?=\\s)"));
            text.replace(rx, QStringLiteral("\\1") + name);
        }
        return text;
    }

private:
    static bool reservedEngine() {
        return ZolDBRK_MSDE::dialect().engine() != SqlDialect::Engine::SQLServer;
    }
    std::set<int> keepWhenShort_;
    std::map<int, QString> otherNames_;
    std::map<int, zolDBRK_Frame::FieldDef> renamed_;
    mutable std::vector<zolDBRK_Frame::FieldDef> view_;
    QString sqlServerColumns_;
};

// Key k over the named columns, in order: {key(0, {"PO", "LineNum"}), ...}.
zolDBRK_Frame::KeyDef key(int k, std::initializer_list<const char*> columns);

// The SQL name of a numbered copy of a table: `base` followed by `number` when that is 1 to
// 4 digits, `base` alone when it is blank, "" (refused) otherwise.
QString NumberedName(const QString& base, const QString& number);
// Makes InitTable name the module's table NumberedName(sqlName, the store it is given).
void NameByNumber(zolDBRK_Frame::TableModule& table);

// Brings a table of the old layout without row numbers up to date: adds the UID column,
// numbers the rows 1 to n in the order the table holds them, and replaces the indexes
// idx_0 to idx_2 by `indexes` ("%T" = the table name). All of it lands in one transaction
// or none of it does, so a start that stops halfway is done again at the next start.
// Nothing happens while the table has its UID column. False when a step failed (reported).
bool NumberRows(int t, const QStringList& indexes);

}  // namespace zolTableRules
