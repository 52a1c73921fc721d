#pragma once
// The lookup grid as a headless table model: the cells of the page (grid row 0 is the
// header, rows 1 .. Rows - 1 the data rows), the current row and column, the selection's
// last column, the highlight, the column widths, alignments and cell colours. The grid
// engine drives it as the window's grid; the window shows it in a table view (model row
// i is grid row i + 1, the header comes from grid row 0).
#include <QAbstractTableModel>
#include <QString>
#include <QVector>

class rk_LookupGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    // The background colour of a cell as the column set-up gives it (&H00BBGGRR, 0: none).
    static constexpr int BackColorRole = Qt::UserRole + 1;

    explicit rk_LookupGrid(QObject* parent = nullptr);

    // ---- What the engine sets and reads, in grid rows and columns ----
    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    void setRows(int n);
    void setCols(int n);
    // Empties every cell (the layout stays).
    void Clear();
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // The cells of `row` from column `first` on take `texts` (by column): one change signal
    // for the span of cells that changed.
    void setRowTexts(int row, int first, const QVector<QString>& texts);
    // Empties every cell of data rows `from` .. `to`: one change signal for the block of
    // cells that changed.
    void clearRows(int from, int to);
    // Data rows may show a page of texts kept outside the grid (the lookup's page buffer):
    // a data row the page holds in full (a row of at least Cols texts) is that page row,
    // read and written there, so a shown text has no second holder in the grid. The owner
    // may change its rows itself and then passes the page row to setRowTexts (or calls
    // clearRows), which tells the view. nullptr: every cell is the grid's own.
    void showPage(QVector<QVector<QString>>* page) { page_ = page; }
    int Row = 0, Col = 0, ColSel = 0;
    int HighLight = 0;  // 0 never, 1 always
    bool WordWrap = false;
    int Width = 0;
    qint32 ColWidth(int col) const { return colWidth_.value(col); }
    void setColWidth(int col, qint32 twips);
    qint16 ColAlignment(int col) const { return colAlign_.value(col); }
    void setColAlignment(int col, qint16 a);
    qint16 CellAlignment(int row, int col) const;
    void setCellAlignment(int row, int col, qint16 a);
    qint32 CellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, qint32 bgr);
    qint32 RowHeight(int row) const { return rowHeight_.value(row); }
    void setRowHeight(int row, qint32 twips);

    // ---- QAbstractTableModel ----
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int at(int row, int col) const { return row * cols_ + col; }
    // The page row data row `row` shows, else nullptr (the row is the grid's own).
    const QVector<QString>* shownPageRow(int row) const {
        if (!page_ || row < 1 || row >= page_->size()) return nullptr;
        const QVector<QString>& texts = page_->at(row);  // read only: the page is not made its own
        return texts.size() >= cols_ ? &texts : nullptr;
    }
    // The texts of `row` from column 0, where they are kept; to write, a page row shared
    // with another row is made its own first.
    const QString* rowTexts(int row) const;
    QString* rowTexts(int row);
    bool valid(int row, int col) const { return row >= 0 && row < rows_ && col >= 0 && col < cols_; }
    void resize(int rows, int cols);
    // The cells from..to of `row` changed: the header's or the data's signal.
    void changed(int row, int from, int to);
    int rows_ = 0, cols_ = 0;
    QVector<QString> text_;
    QVector<QVector<QString>>* page_ = nullptr;
    QVector<qint32> back_;
    QVector<qint16> cellAlign_;
    QVector<qint32> colWidth_;
    QVector<qint16> colAlign_;
    QVector<qint32> rowHeight_;
};
