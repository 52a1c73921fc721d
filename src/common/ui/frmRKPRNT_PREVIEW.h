#pragma once
// The print preview window: holds the document a report writer draws into
// (vsvPrinter()), and when the document ends shows itself (modally when ModalMode is 1)
// so the user can page, zoom, find a text, print all or the shown page, set up the
// printer, save as PDF (or move the price-level file to CSV), or close it, which
// discards the document. The window sees every key before its controls.
#include <QDialog>
#include <QRectF>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class zolPrintDocument;
class zolPreviewPageView;

class frmRKPRNT_PREVIEW : public QDialog {
    Q_OBJECT
public:
    explicit frmRKPRNT_PREVIEW(QWidget* parent = nullptr);
    ~frmRKPRNT_PREVIEW() override;

    // The show style of the finished document: 1 modal (what every writer sets), else modeless.
    int ModalMode = 0;
    // When set, the print button and the two print menu items stay disabled.
    bool DisablePrint = false;

    zolPrintDocument* vsvPrinter() const { return doc_; }

    // Public routines behind the window's buttons and keys.
    void cmdPrint_Click();      // print all pages
    void cmdSave_Click();       // price-level file to CSV, or the document as PDF
    void cmdSendMail_Click();   // e-mail is not set up: sends nothing
    void disable_print();
    void enable_print();        // keeps them disabled when DisablePrint is set
    void printCurrentPage();
    void printerSetup();
    void findFirst();           // "&Find": from the start of the document
    void findNext();            // "Find Next" / F3: from the last find position

    // Paging: the shown page runs from 1 to the page count.
    int shownPage() const { return shownPage_; }
    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();
    bool multiPage() const { return multiPage_; }
    QString pageLabel() const;

    // Zoom in percent (10 to 300).
    double zoom() const;
    void setZoom(double percent);
    QString zoomText() const;   // what the zoom box shows

    // Bounds (twips) of the text the last find framed; empty when none.
    QRectF foundBounds() const;

    // Where the data folder is (the program installs the station's data path). Empty:
    // no price-level file is looked for and the save dialog starts in the home folder.
    static void setDataFolderSource(std::function<QString()> source);
    // The printer a print goes to: the system's default printer unless replaced. A
    // source that returns nothing means no printer is installed.
    static void setPrinterSource(std::function<std::unique_ptr<QPrinter>()> source);

public slots:
    void reject() override;   // "Esc Cancel" / "E&xit": discard the document and close

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* e) override;

private:
    void buildUi();
    void onPageStarted();
    void onNewPage();
    void onDocumentEnded();
    void activate();
    void updatePaging();
    void showPage(int page);
    void printPages(bool all);
    void printDirect();
    void find(bool fromStart);
    void applyZoomText();
    void showZoom();
    bool zoomBoxKey(QKeyEvent* k);
    bool windowKey(QKeyEvent* k);
    void setPrintControlsEnabled(bool on);

    zolPrintDocument* doc_ = nullptr;
    zolPreviewPageView* view_ = nullptr;
    QLineEdit* txtFind_ = nullptr;
    QPushButton* cmdFind_[4] = {};
    QPushButton* cmdSendMail_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
    QPushButton* cmdPrint_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
    QPushButton* cmdMove_[4] = {};
    QComboBox* cboZoom_ = nullptr;
    QLabel* lblPageOf_ = nullptr;
    QAction* mnuAllPages_ = nullptr;
    QAction* mnuCurrentPage_ = nullptr;
    QAction* mnuSendMail_ = nullptr;
    std::unique_ptr<QPrinter> setup_;  // settings chosen in Printer Setup

    int shownPage_ = 0;
    bool multiPage_ = false;
    bool escapeDone_ = false;
    int findPage_ = 0;
    double findPos_ = 0;
    bool passing_ = false;  // a passed-on key is being delivered
};
