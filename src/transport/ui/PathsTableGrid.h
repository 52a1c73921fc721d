#pragma once
// A table widget as the paths module's grid (StorePathsGrid): grid row 0 is the header,
// grid row r the widget's row r - 1. Cells written are read-only; the store column is
// centred.
#include "transport/rk_Stores_Path.h"

class QDialog;
class QPushButton;
class QTableWidget;

class PathsTableGrid : public StorePathsGrid {
public:
    explicit PathsTableGrid(QTableWidget* t) : t_(t) {}
    int rows() const override;
    void setRows(int rows) override;
    int cols() const override;
    QString text(int row, int col) const override;
    void setText(int row, int col, const QString& text) override;
    void sortByFirstColumn() override;

private:
    QTableWidget* t_;
};

// The store paths window's controls: the grid above Add, Change, Delete, then Print and
// Cancel at the right. zolPell and zolFwr show the same window, so it is laid out once;
// the owner receives the grid's and buttons' keys through its event filter, and Enter on a
// button never falls through to a default button.
struct StorePathsControls {
    QTableWidget* grid = nullptr;
    QPushButton* edit[3] = {};
    QPushButton* print = nullptr;
    QPushButton* exit = nullptr;
};
StorePathsControls BuildStorePathsControls(QDialog* owner);
