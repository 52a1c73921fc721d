#pragma once
// Whether a grid shows its texts whole, measured as a view lays a cell and a header section
// out: the text's natural width in its font (rounded up) between a margin on each side. A
// header is measured in bold, as it draws a section while a cell of its column is selected.
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTextLayout>

#include <cmath>

namespace zolGridText {

namespace detail {
inline int width(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return static_cast<int>(std::ceil(line.naturalTextWidth()));
}
inline void note(QStringList& out, const QString& text, int needs, int has) {
    if (needs > has) out << QStringLiteral("%1: needs %2, has %3").arg(text).arg(needs).arg(has);
}
}  // namespace detail

// The caption of column `col` when the column cuts it, as "text: needs n, has m" pixels.
inline QStringList captionCut(const QTableView* v, int col) {
    QStringList out;
    const QHeaderView* h = v->horizontalHeader();
    QFont bold = h->font();
    bold.setBold(true);
    const int margin = v->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const QString caption = v->model()->headerData(col, Qt::Horizontal).toString();
    int needs = 0;
    for (const QString& part : caption.split('\n')) needs = std::max(needs, detail::width(part, bold));
    needs += 2 * margin;
    if (h->isSortIndicatorShown() && h->sortIndicatorSection() == col)
        needs += v->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h) + margin;
    detail::note(out, caption, needs, h->sectionSize(col));
    return out;
}

// The caption and the cell texts of column `col` that the column cuts; empty when all
// read whole.
inline QStringList cut(const QTableView* v, int col) {
    QStringList out = captionCut(v, col);
    const QAbstractItemModel* m = v->model();
    const int margin = v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1;
    for (int r = 0; r < m->rowCount(); ++r) {
        const QModelIndex i = m->index(r, col);
        QString text = i.data().toString();
        while (!text.isEmpty() && text.back().isSpace()) text.chop(1);  // blanks at the end show nothing
        if (text.isEmpty()) continue;
        const QVariant font = i.data(Qt::FontRole);
        detail::note(out, text, detail::width(text, font.canConvert<QFont>() ? font.value<QFont>() : v->font()) + 2 * margin,
                     v->visualRect(i).width());
    }
    return out;
}

// The header captions in column order.
inline QStringList captions(const QTableView* v) {
    QStringList out;
    for (int c = 0; c < v->model()->columnCount(); ++c) out << v->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

}  // namespace zolGridText
