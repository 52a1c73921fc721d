#pragma once
// The splash of zolFwr: the program's name and version while it starts.
#include <QWidget>

class frmFWSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmFWSplash(QWidget* parent = nullptr);
};
