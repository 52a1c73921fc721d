/*
 * Shows a print document page by page in a window with zoom and text search, and prints it or
 * saves it as a PDF. The document's signals drive the window: page starts keep the page count and
 * font size current, and the document's end opens the preview or, without preview, goes straight
 * to the printer. The page view holds zoom, page and mark; the window changes them through it and
 * shows them in its label and zoom box. A filter on the application catches keys before the
 * focused control does. The data folder and printer sources are static, so all preview windows
 * share them.
 */
#include "common/ui/frmRKPRNT_PREVIEW.h"

#include "common/rk_Files.h"
#include "common/rk_Print.h"
#include "common/rk_Prompt.h"
#include "common/ui/rk_Mouse.h"
#include "common/ui/rk_TextUi.h"
#include "common/ui/zolPrintDocument.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// ---- The page view: one page of the document at the zoom, on a grey desk ------------

class zolPreviewPageView : public QScrollArea {
public:
    // The view keeps `doc` without owning it and asks it for the page size at once, through
    // relayout(), so it must be a live document here and for as long as the view is painted.
    explicit zolPreviewPageView(zolPrintDocument* doc, QWidget* parent = nullptr)
        : QScrollArea(parent), doc_(doc) {
        canvas_ = new Canvas(this);
        setWidget(canvas_);
        setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        setFrameShape(QFrame::NoFrame);
        // The scroll area fills what lies outside the canvas with this role, and paintCanvas()
        // fills the desk with the same palette colour, so no seam shows between the two.
        setBackgroundRole(QPalette::Dark);
        QPalette pal = palette();
        pal.setColor(QPalette::Dark, QColor(0xd5, 0xd8, 0xdc));
        setPalette(pal);
        relayout();
    }

    // Called after the new layout, and only when the zoom really changed. It lets a change made
    // inside the view (Ctrl and the wheel) reach the window's zoom box.
    std::function<void(double)> onZoomChanged;

    double zoom() const { return zoom_; }
    void setZoom(double z) {
        // The zoom is clamped before it is compared: at 300, a request for 325 becomes 300 again
        // and ends here, with no layout and no callback.
        z = std::clamp(z, 10.0, 300.0);
        if (z == zoom_) return;
        zoom_ = z;
        relayout();
        if (onZoomChanged) onZoomChanged(zoom_);
    }
    int page() const { return page_; }
    void setPage(int p) {
        page_ = p;
        relayout();
        // A new page starts at its top. find() therefore scrolls to its hit only after the page
        // has been set.
        verticalScrollBar()->setValue(0);
    }
    // The mark is kept in twips of the page, not in pixels, so it stays on its text when the zoom
    // changes. An empty rectangle removes it.
    void setMark(const QRectF& twips) {
        mark_ = twips;
        canvas_->update();
    }
    QRectF mark() const { return mark_; }
    void refresh() { relayout(); }
    // Makes a rectangle (twips) of the shown page visible.
    void scrollIntoView(const QRectF& twips) {
        // ensureVisible() takes a point and margins around it, so half the rectangle's size plus
        // 40 pixels brings the whole rectangle into view with some space around it, if the view is
        // large enough.
        const QRect r = toCanvas(twips).toAlignedRect();
        ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 40, r.height() / 2 + 40);
    }

protected:
    void wheelEvent(QWheelEvent* e) override {
        if (e->modifiers() & Qt::ControlModifier) {
            const double step = e->angleDelta().y() > 0 ? 25 : -25;
            // Steps land on multiples of 25 even from a typed zoom: 110 and a step up give 135 /
            // 25 = 5.4, rounded to 5, so 125. From 25 a step down gives 0, which setZoom() raises
            // to 10.
            setZoom(std::round((zoom_ + step) / 25) * 25);
            e->accept();
            return;
        }
        QScrollArea::wheelEvent(e);
    }

private:
    // relayout() adds this on both sides, while toCanvas() and paintCanvas() use it as the page's
    // origin. All three must use the same value or the mark drifts off its text.
    static constexpr int kDesk = 24;  // pixels of desk around the page

    // The canvas is as large as page and desk together, so the scroll area does all the scrolling.
    // It holds no state of its own: painting goes back to the view, which has the page, the zoom
    // and the mark.
    class Canvas : public QWidget {
    public:
        explicit Canvas(zolPreviewPageView* v) : QWidget(v), v_(v) {}
    protected:
        void paintEvent(QPaintEvent*) override { v_->paintCanvas(this); }
    private:
        zolPreviewPageView* v_;
    };

    // Pixels per twip: an inch has 1440 twips, so at 96 dpi and 100% the scale is 96 / 1440 =
    // 0.0667, and a page 12240 twips wide takes 816 pixels. At 50% it takes 408.
    double scale() const { return logicalDpiX() / 1440.0 * zoom_ / 100.0; }
    QSize pagePixels() const {
        return QSize(static_cast<int>(std::lround(doc_->pageWidth() * scale())),
                     static_cast<int>(std::lround(doc_->pageHeight() * scale())));
    }
    QRectF toCanvas(const QRectF& twips) const {
        const double s = scale();
        return QRectF(kDesk + twips.left() * s, kDesk + twips.top() * s, twips.width() * s, twips.height() * s);
    }
    // Needed after each change of zoom or page, since the canvas size follows from both the scale
    // and the document's page size. With an 816 pixel page the canvas is 816 + 2 * 24 = 864 wide.
    void relayout() {
        const QSize p = pagePixels();
        canvas_->resize(p.width() + 2 * kDesk, p.height() + 2 * kDesk);
        canvas_->update();
    }
    void paintCanvas(QWidget* w) {
        QPainter p(w);
        p.fillRect(w->rect(), palette().color(QPalette::Dark));
        const QSize ps = pagePixels();
        const QRect paper(kDesk, kDesk, ps.width(), ps.height());
        p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 40));  // a soft shadow
        p.fillRect(paper, Qt::white);
        p.setPen(QColor(0xb0, 0xb4, 0xb8));
        p.drawRect(paper.adjusted(0, 0, -1, -1));
        // Pages count from 1. With page 0 (nothing shown yet) or a page the document does not
        // have, the blank paper is drawn alone.
        if (page_ >= 1 && page_ <= doc_->pageCount()) {
            p.save();
            // The painter is moved to the paper's corner and scaled so that the document can draw
            // in twips. The restore afterwards matters: the mark below is already in canvas pixels
            // and would otherwise be scaled twice.
            p.translate(kDesk, kDesk);
            p.scale(scale(), scale());
            doc_->renderPage(p, page_);
            p.restore();
        }
        // Drawn after the page, so it lies on top. The fill is mostly transparent and leaves the
        // found text readable.
        if (!mark_.isEmpty()) {
            const QRectF r = toCanvas(mark_).adjusted(-3, -2, 3, 2);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(QColor(0xd9, 0x30, 0x25), 2));
            p.setBrush(QColor(0xff, 0xe0, 0x40, 70));
            p.drawRoundedRect(r, 3, 3);
        }
    }

    zolPrintDocument* doc_;
    Canvas* canvas_ = nullptr;
    double zoom_ = 100;
    int page_ = 0;
    QRectF mark_;
};

// ---- Module state: where the data folder is and which printer prints -----------------

namespace {
// A static inside a function exists from its first use on, so a source can be set at any time,
// even before a window exists. An empty function means the standard data folder.
std::function<QString()>& dataFolderSource() {
    static std::function<QString()> f;
    return f;
}
std::function<std::unique_ptr<QPrinter>()>& printerSource() {
    static std::function<std::unique_ptr<QPrinter>()> f;
    return f;
}
// The data folder the programs run on (a test may name another).
QString dataFolder() { return dataFolderSource() ? dataFolderSource()() : rk_Files::gfs_DataFolder(); }

// The system's default printer, by name; nothing when no printer is installed.
std::unique_ptr<QPrinter> defaultPrinter() {
    // A source that is set replaces the system printer entirely. If it returns null, the callers
    // treat that as no printer installed.
    if (printerSource()) return printerSource()();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return nullptr;
    // Each call makes a new printer that belongs to the caller, so copies or duplex set for one
    // job do not carry over to the next.
    auto pr = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    pr->setPrinterName(info.printerName());
    return pr;
}

// The order counts: buildUi() works out the zoom from the index as 25 * i + 25, so index 3 is 100
// and index 7 is 200. The padding matches the text showZoom() writes.
const char* const kZoomList[] = {" 25%", " 50%", " 75%", "100%", "125%", "150%", "175%", "200%"};
const char* const kNoPrinter = "No Windows Printers setup you must setup a Printer to Print";

QPushButton* button(const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setAutoDefault(false);  // Enter belongs to the find and zoom boxes
    return b;
}
}  // namespace

void frmRKPRNT_PREVIEW::setDataFolderSource(std::function<QString()> source) {
    dataFolderSource() = std::move(source);
}

void frmRKPRNT_PREVIEW::setPrinterSource(std::function<std::unique_ptr<QPrinter>()> source) {
    printerSource() = std::move(source);
}

// ---- The window --------------------------------------------------------------------

frmRKPRNT_PREVIEW::frmRKPRNT_PREVIEW(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Print Preview"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The document must exist before buildUi(), which hands it to the page view and asks it for
    // its page count.
    doc_ = new zolPrintDocument(this);
    doc_->setTableBorder(zolPrintDocument::TableBorder::AllLines);
    connect(doc_, &zolPrintDocument::pageStarted, this, &frmRKPRNT_PREVIEW::onPageStarted);
    connect(doc_, &zolPrintDocument::newPageStarted, this, &frmRKPRNT_PREVIEW::onNewPage);
    connect(doc_, &zolPrintDocument::documentEnded, this, &frmRKPRNT_PREVIEW::onDocumentEnded);
    buildUi();
    rk_Text::gp_ApplyFormLook(this);
    // Choosing an index from code does not emit activated(), so the zoom itself is set by the next
    // call.
    cboZoom_->setCurrentIndex(3);  // "100%"
    setZoom(100);
    resize(1000, 760);
    // Installed on the application, not on the window, so that keys are seen before the find or
    // zoom box, whichever has the focus, can use them.
    qApp->installEventFilter(this);
}

frmRKPRNT_PREVIEW::~frmRKPRNT_PREVIEW() { qApp->removeEventFilter(this); }

void frmRKPRNT_PREVIEW::buildUi() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* menuBar = new QMenuBar(this);
    QMenu* mnuPrint = menuBar->addMenu(QStringLiteral("&Print"));
    mnuPrint->addAction(QStringLiteral("Printer &Setup"), this, &frmRKPRNT_PREVIEW::printerSetup);
    mnuAllPages_ = mnuPrint->addAction(QStringLiteral("&All Pages"), this, &frmRKPRNT_PREVIEW::cmdPrint_Click);
    mnuCurrentPage_ = mnuPrint->addAction(QStringLiteral("&Current Page"), this, &frmRKPRNT_PREVIEW::printCurrentPage);
    mnuPrint->addAction(QStringLiteral("&Save As"), this, &frmRKPRNT_PREVIEW::cmdSave_Click);
    mnuSendMail_ = mnuPrint->addAction(QStringLiteral("Send &E-Mail"), this, &frmRKPRNT_PREVIEW::cmdSendMail_Click);
    mnuPrint->addSeparator();
    mnuPrint->addAction(QStringLiteral("E&xit"), this, &frmRKPRNT_PREVIEW::reject);
    root->setMenuBar(menuBar);

    // Navigation bar: pages and zoom.
    auto* nav = new QFrame(this);
    nav->setObjectName(QStringLiteral("navBar"));
    auto* navLay = new QHBoxLayout(nav);
    navLay->setContentsMargins(10, 6, 10, 6);
    navLay->setSpacing(6);
    // The array order is First, Next, Previous, Last, but on screen Previous stands before the
    // page label and Next after it. Icons, signals and layout below therefore go by index, not in
    // sequence.
    const QString moveCaptions[4] = {QStringLiteral("&First"), QStringLiteral("&Next"),
                                     QStringLiteral("Pre&vious"), QStringLiteral("&Last")};
    for (int i = 0; i < 4; ++i) cmdMove_[i] = button(moveCaptions[i], nav);
    cmdMove_[0]->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    cmdMove_[2]->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    cmdMove_[1]->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    cmdMove_[3]->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    connect(cmdMove_[0], &QPushButton::clicked, this, &frmRKPRNT_PREVIEW::moveFirst);
    connect(cmdMove_[1], &QPushButton::clicked, this, &frmRKPRNT_PREVIEW::moveNext);
    connect(cmdMove_[2], &QPushButton::clicked, this, &frmRKPRNT_PREVIEW::movePrevious);
    connect(cmdMove_[3], &QPushButton::clicked, this, &frmRKPRNT_PREVIEW::moveLast);
    navLay->addWidget(cmdMove_[0]);
    navLay->addWidget(cmdMove_[2]);
    lblPageOf_ = new QLabel(nav);
    lblPageOf_->setMinimumWidth(110);
    lblPageOf_->setAlignment(Qt::AlignCenter);
    navLay->addWidget(lblPageOf_);
    navLay->addWidget(cmdMove_[1]);
    navLay->addWidget(cmdMove_[3]);
    navLay->addStretch(1);
    auto* zoomLabel = new QLabel(QStringLiteral("Zoom"), nav);
    cboZoom_ = new QComboBox(nav);
    cboZoom_->setEditable(true);
    // A typed zoom must not join the list: an added entry would break the step from index to
    // percent used by activated() below.
    cboZoom_->setInsertPolicy(QComboBox::NoInsert);
    for (const char* z : kZoomList) cboZoom_->addItem(QString::fromLatin1(z));
    cboZoom_->setMinimumContentsLength(5);
    zoomLabel->setBuddy(cboZoom_);
    connect(cboZoom_, &QComboBox::activated, this, [this](int i) { setZoom(25.0 * i + 25); });
    // This also fires when the box loses the focus. That does no harm when nothing was typed,
    // because applyZoomText() ignores a text that still ends in a percent sign.
    connect(cboZoom_->lineEdit(), &QLineEdit::editingFinished, this, &frmRKPRNT_PREVIEW::applyZoomText);
    navLay->addWidget(zoomLabel);
    navLay->addWidget(cboZoom_);
    root->addWidget(nav);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    root->addWidget(line);

    view_ = new zolPreviewPageView(doc_, this);
    view_->onZoomChanged = [this](double) { showZoom(); };
    root->addWidget(view_, 1);

    // Bottom bar: find on the left, the commands on the right.
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("buttonBar"));
    auto* barLay = new QHBoxLayout(bar);
    barLay->setContentsMargins(10, 8, 10, 8);
    barLay->setSpacing(8);
    txtFind_ = new QLineEdit(bar);
    txtFind_->setAlignment(Qt::AlignRight);
    txtFind_->setPlaceholderText(QStringLiteral("Text to find"));
    txtFind_->setClearButtonEnabled(true);
    txtFind_->setMinimumWidth(200);
    cmdFind_[0] = button(QStringLiteral("&Find"), bar);
    cmdFind_[1] = button(QStringLiteral("Find Next"), bar);
    cmdFind_[2] = button(QStringLiteral("Show Invoice"), bar);
    cmdFind_[3] = button(QStringLiteral(" Show PO"), bar);
    cmdFind_[1]->setEnabled(false);
    // These two start hidden. Their visibility is also the switch for F4 and F6 in windowKey(),
    // which do nothing of their own while the buttons cannot be seen.
    for (int i = 2; i < 4; ++i) {
        cmdFind_[i]->setVisible(false);
        cmdFind_[i]->setEnabled(false);
    }
    connect(cmdFind_[0], &QPushButton::clicked, this, &frmRKPRNT_PREVIEW::findFirst);
    connect(cmdFind_[1], &QPushButton::clicked, this, &frmRKPRNT_PREVIEW::findNext);
    // Both search buttons follow the text, but Enter in the box reaches findFirst() without them,
    // so find() checks for an empty text itself.
    connect(txtFind_, &QLineEdit::textChanged, this, [this](const QString& s) {
        cmdFind_[0]->setEnabled(!s.isEmpty());
        cmdFind_[1]->setEnabled(!s.isEmpty());
    });
    barLay->addWidget(txtFind_);
    for (auto* b : cmdFind_) barLay->addWidget(b);
    barLay->addStretch(1);
    cmdSendMail_ = button(QStringLiteral(" Email"), bar);
    cmdSave_ = button(QStringLiteral(" &Save"), bar);
    cmdPrint_ = button(QStringLiteral(" &Print"), bar);
    cmdClose_ = button(QStringLiteral("Esc Cancel"), bar);
    // Sending mail is not set up in this system: the command stays visible but off.
    cmdSendMail_->setEnabled(false);
    cmdSendMail_->setToolTip(QStringLiteral("E-mail is not set up"));
    mnuSendMail_->setEnabled(false);
    connect(cmdSendMail_, &QPushButton::clicked, this, &frmRKPRNT_PREVIEW::cmdSendMail_Click);
    connect(cmdSave_, &QPushButton::clicked, this, &frmRKPRNT_PREVIEW::cmdSave_Click);
    connect(cmdPrint_, &QPushButton::clicked, this, &frmRKPRNT_PREVIEW::cmdPrint_Click);
    connect(cmdClose_, &QPushButton::clicked, this, &frmRKPRNT_PREVIEW::reject);
    // Buttons sit from the right edge leftwards: Cancel, Print, Save, Email.
    barLay->addWidget(cmdSendMail_);
    barLay->addWidget(cmdSave_);
    barLay->addWidget(cmdPrint_);
    barLay->addWidget(cmdClose_);
    root->addWidget(bar);

    // Comes last because it writes to the move buttons and the page label made above.
    updatePaging();
}

// ---- Document events ---------------------------------------------------------------

void frmRKPRNT_PREVIEW::onPageStarted() {
    // The font size is noted as a page starts, and onNewPage() fetches it back, so that text goes
    // on in the same size across a page break. This happens for direct printing too, hence before
    // the preview test.
    rk_Print::gp_SaveTextSettings(doc_->fontSize());
    if (!doc_->preview()) return;
    // The first page becomes the shown one. Later pages only raise the count in the label and
    // leave the reader's page alone.
    if (doc_->pageCount() == 1) shownPage_ = 1;
    updatePaging();
}

void frmRKPRNT_PREVIEW::onNewPage() {
    double size = doc_->fontSize();
    // `size` goes in as the document's current size, and whatever it holds after the call is what
    // the document continues with.
    rk_Print::gp_RestoreFontSize(size);
    doc_->setFontSize(size);
}

void frmRKPRNT_PREVIEW::onDocumentEnded() {
    // Without preview the window is never opened here: the finished document goes to the printer
    // at once.
    if (!doc_->preview()) {
        printDirect();
        return;
    }
    if (doc_->pageCount() == 0) return;
    // A window that is already open keeps its page and state. Only a hidden one is set to a valid
    // page, maximized and shown.
    if (!isVisible()) {
        showPage(std::max(1, shownPage_));
        updatePaging();
        setWindowState(windowState() | Qt::WindowMaximized);
        // exec() returns only when the window is closed, so in this mode the code that ended the
        // document waits until then. show() returns at once.
        if (ModalMode == 1) exec();
        else show();
    }
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

bool frmRKPRNT_PREVIEW::event(QEvent* e) {
    // Each activation allows Esc to close the window again and brings the print controls back in
    // line with DisablePrint.
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) activate();
    return QDialog::event(e);
}

void frmRKPRNT_PREVIEW::activate() {
    escapeDone_ = false;
    enable_print();
}

// ---- Paging ------------------------------------------------------------------------

void frmRKPRNT_PREVIEW::updatePaging() {
    // An empty document counts as multi-page here, since only exactly one page turns the move
    // buttons off. windowKey() uses the same flag to decide whether paging keys belong to the
    // window.
    multiPage_ = doc_->pageCount() != 1;
    for (auto* b : cmdMove_) b->setEnabled(multiPage_);
    lblPageOf_->setText(pageLabel());
}

QString frmRKPRNT_PREVIEW::pageLabel() const {
    return QStringLiteral("Page ") + QString::number(shownPage_) + QStringLiteral(" of ") +
           QString::number(doc_->pageCount());
}

void frmRKPRNT_PREVIEW::showPage(int page) {
    // Callers may ask for a page beyond either end: with 3 pages, 4 becomes 3 and 0 becomes 1. An
    // empty document gives page 0, as the lower limit must not exceed the upper one.
    page = std::clamp(page, doc_->pageCount() > 0 ? 1 : 0, doc_->pageCount());
    // A mark belongs to the page it was found on, so it goes when the page changes. Asking again
    // for the page already shown keeps it.
    if (page != shownPage_ || view_->page() != page) view_->setMark({});
    shownPage_ = page;
    view_->setPage(page);
    lblPageOf_->setText(pageLabel());
}

void frmRKPRNT_PREVIEW::moveFirst() { showPage(1); }
void frmRKPRNT_PREVIEW::moveNext() { showPage(shownPage_ + 1); }
void frmRKPRNT_PREVIEW::movePrevious() { showPage(shownPage_ - 1); }
void frmRKPRNT_PREVIEW::moveLast() { showPage(doc_->pageCount()); }

// ---- Zoom --------------------------------------------------------------------------

double frmRKPRNT_PREVIEW::zoom() const { return view_->zoom(); }

void frmRKPRNT_PREVIEW::setZoom(double percent) {
    view_->setZoom(percent);
    // Needed although the view reports changes: an unchanged zoom gives no callback, yet the box
    // may hold other text.
    showZoom();
}

QString frmRKPRNT_PREVIEW::zoomText() const { return cboZoom_->currentText(); }

void frmRKPRNT_PREVIEW::showZoom() {
    // Padded to three places, so 50 is shown as " 50%" and 100 as "100%", just as in the list.
    const QString shown = QStringLiteral("%1%").arg(static_cast<int>(std::lround(view_->zoom())), 3);
    if (cboZoom_->currentText() != shown) cboZoom_->setEditText(shown);
}

void frmRKPRNT_PREVIEW::applyZoomText() {
    const QString t = cboZoom_->currentText();
    // A percent sign at the end means the text is the displayed zoom, not a new entry. Typed
    // entries have none, because zoomBoxKey() clears the box at the first digit.
    if (t.endsWith(u'%')) return;
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    // An empty or unreadable entry keeps the zoom in force.
    if (!ok) {
        cboZoom_->setEditText(QString());
        showZoom();
        return;
    }
    // An entry out of range takes the nearest limit: 5 gives 10 and 800 gives 300, and the box
    // then shows the zoom really in force.
    view_->setZoom(std::clamp(v, 10.0, 300.0));
    cboZoom_->setEditText(QString());
    showZoom();
}

// Returns true for a key that must not reach the box. Over "100%" the keys 1, 5, 0 first clear the
// box and then build "150", and Enter applies it.
bool frmRKPRNT_PREVIEW::zoomBoxKey(QKeyEvent* k) {
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        applyZoomText();
        return true;
    }
    const QString t = k->text();
    if (t.isEmpty()) return false;  // arrows, Delete, Tab: the box's own editing
    if (t.size() == 1 && t[0].isDigit()) {
        if (cboZoom_->currentText().endsWith(u'%')) cboZoom_->setEditText(QString());
        return false;
    }
    return true;  // any other typed character is swallowed
}

// ---- Keys --------------------------------------------------------------------------

bool frmRKPRNT_PREVIEW::windowKey(QKeyEvent* k) {
    // True means the key is used up, false that it goes on to the focused control. Keys with Ctrl
    // or Alt are left alone, so menu shortcuts and the text boxes' own combinations still work.
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    switch (k->key()) {
    case Qt::Key_Home:
        // With one page there is nowhere to go, so Home, End and the page keys stay with the
        // control that has the focus, such as the find box.
        if (!multiPage_) return false;
        moveFirst();
        return true;
    case Qt::Key_PageUp:
        if (!multiPage_) return false;
        movePrevious();
        return true;
    case Qt::Key_PageDown:
        if (!multiPage_) return false;
        moveNext();
        return true;
    case Qt::Key_End:
        if (!multiPage_) return false;
        moveLast();
        return true;
    case Qt::Key_Escape:
        if (!multiPage_) return false;  // the cancel button closes a one-page document
        // A repeated Esc must not run reject() again while the window is closing. activate()
        // clears the flag when the window is next shown or activated.
        if (!escapeDone_) {
            escapeDone_ = true;
            reject();
        }
        return true;
    case Qt::Key_F9:
        cmdPrint_Click();
        return false;  // passed on, as the original did
    case Qt::Key_F8:
        cmdSendMail_Click();
        return true;
    case Qt::Key_F7:
        cmdSave_Click();
        return true;
    case Qt::Key_F3:
        findNext();
        return true;
    case Qt::Key_F4:
        if (cmdFind_[2]->isVisible()) findNext();
        return cmdFind_[2]->isVisible();
    case Qt::Key_F6:
        if (cmdFind_[3]->isVisible()) findNext();
        return cmdFind_[3]->isVisible();
    default:
        return false;
    }
}

bool frmRKPRNT_PREVIEW::eventFilter(QObject* watched, QEvent* event) {
    // `passing_` marks the nested delivery further down. Without it the key sent there would come
    // back into this filter and be sent again without end.
    if (passing_ || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    // The filter sees the keys of the whole program; those of other windows, message boxes and
    // dialogs included, go through untouched.
    if (!w || w->window() != this || !isVisible()) return QDialog::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    // The window's keys come first, then the zoom box's, then Enter in the find box. What none of
    // them takes is handed to the control below.
    if (windowKey(k)) return true;
    if (watched == cboZoom_->lineEdit() && zoomBoxKey(k)) return true;
    if (watched == txtFind_ && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
        findFirst();
        return true;
    }
    // A key the window passes on travels to the control and then up its parents; it is
    // delivered here, out of this filter's sight, so no parent sees it as a new key.
    passing_ = true;
    QCoreApplication::sendEvent(watched, event);
    passing_ = false;
    // The control and its parents may all have refused the key. Marking it accepted ends its
    // travel here, so it is not offered to the parents a second time.
    event->accept();
    return true;
}

// ---- Find --------------------------------------------------------------------------

void frmRKPRNT_PREVIEW::findFirst() { find(true); }
void frmRKPRNT_PREVIEW::findNext() { find(false); }

QRectF frmRKPRNT_PREVIEW::foundBounds() const { return view_->mark(); }

void frmRKPRNT_PREVIEW::find(bool fromStart) {
    const QString text = txtFind_->text();
    if (fromStart) {
        // Only the test is trimmed: the search itself uses the text as typed, spaces included.
        if (text.trimmed().isEmpty()) {
            rk_Prompt::show(QStringLiteral("Please enter value for which to search"), QStringLiteral("Search for ???"));
            txtFind_->setFocus();
            return;
        }
        // `findPage_` and `findPos_` are where the next search begins. Zero in both means the
        // start of the document.
        findPage_ = 0;
        findPos_ = 0;
    }
    QRectF bounds;
    const int page = doc_->findText(text, findPage_, findPos_, &bounds);
    // Stored even when nothing is found: a result of 0, with the position reset below, makes the
    // next Find Next start from the beginning again.
    findPage_ = page;
    if (page <= 0) {
        view_->setMark({});
        rk_Prompt::show(QStringLiteral("The document has been searched.\nCannot find the string '") + text +
                            QStringLiteral("'"),
                        QStringLiteral("Not Found"), rk_Prompt::Icon::Information);
        findPos_ = 0;
        return;
    }
    // The next search goes on from the lower edge of this hit. A hit on page 2 that ends at 3000
    // twips makes Find Next start at page 2, position 3000.
    findPos_ = bounds.bottom();
    // The order matters: showPage() clears the mark and scrolls to the top on a new page, so the
    // mark and the scrolling must follow it.
    showPage(page);
    view_->setMark(bounds);
    view_->scrollIntoView(bounds);
}

// ---- Print -------------------------------------------------------------------------

void frmRKPRNT_PREVIEW::setPrintControlsEnabled(bool on) {
    cmdPrint_->setEnabled(on);
    mnuAllPages_->setEnabled(on);
    mnuCurrentPage_->setEnabled(on);
}

void frmRKPRNT_PREVIEW::disable_print() { setPrintControlsEnabled(false); }
// DisablePrint overrules every request to enable, so the controls stay off after a job or an
// activation while it is set.
void frmRKPRNT_PREVIEW::enable_print() { setPrintControlsEnabled(!DisablePrint); }

void frmRKPRNT_PREVIEW::cmdPrint_Click() { printPages(true); }
void frmRKPRNT_PREVIEW::printCurrentPage() { printPages(false); }

void frmRKPRNT_PREVIEW::printPages(bool all) {
    // F9 comes here without passing through the buttons, so a disabled button alone would not stop
    // it.
    if (DisablePrint) return;
    disable_print();
    std::unique_ptr<QPrinter> printer = defaultPrinter();
    if (!printer) {
        rk_Prompt::show(QString::fromLatin1(kNoPrinter));
    } else {
        // The job runs on a newly made printer, so the choices kept in `setup_` have to be copied
        // each time. A setting not listed here does not reach the job.
        if (setup_) {
            printer->setCopyCount(setup_->copyCount());
            printer->setDuplex(setup_->duplex());
            printer->setColorMode(setup_->colorMode());
        }
        const bool ok = all ? doc_->print(*printer, 1, doc_->pageCount())
                            : doc_->print(*printer, shownPage_, shownPage_);
        if (!ok) qWarning() << "Print Preview: the printer did not take the document";
    }
    // The print controls come back after every outcome, an error included.
    enable_print();
}

void frmRKPRNT_PREVIEW::printDirect() {
    std::unique_ptr<QPrinter> printer = defaultPrinter();
    if (!printer) {
        rk_Prompt::show(QString::fromLatin1(kNoPrinter));
        return;
    }
    // A count of 0 or less leaves the printer's own number of copies in force.
    if (doc_->copies() > 0) printer->setCopyCount(doc_->copies());
    if (!doc_->print(*printer, 1, doc_->pageCount()))
        qWarning() << "Print: the printer did not take the document";
}

void frmRKPRNT_PREVIEW::printerSetup() {
    // Made at the first call and kept with the window, so the dialog opens again with the earlier
    // choices and printPages() can read them.
    if (!setup_) setup_ = defaultPrinter();
    if (!setup_) {
        rk_Prompt::show(QString::fromLatin1(kNoPrinter));
        return;
    }
    QPrintDialog dlg(setup_.get(), this);
    dlg.setWindowTitle(QStringLiteral("Printer Setup"));
    // The page range is not offered here, because All Pages and Current Page in the menu decide
    // it.
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dlg.exec();
}

// ---- Save --------------------------------------------------------------------------

void frmRKPRNT_PREVIEW::cmdSave_Click() {
    const QString data = dataFolder();
    if (!data.isEmpty()) {
        // Found without regard to case, and moved or deleted under the name it has.
        const QString priceLevel = rk_Files::gfs_RealPath(rk_Files::gfs_AddBackslash(data) + QStringLiteral("priceLevel.tmp"));
        if (rk_Files::gfb_FileExistsFso(priceLevel)) {
            // Yes moves the waiting price level file and ends the command there. No deletes it and
            // goes on to the PDF, so the question does not come again for that file.
            if (rk_Prompt::askYesNo(QStringLiteral("Save as csv file for import into Excel"), QStringLiteral("Save Option"))) {
                QString name = rk_Files::gfs_AddBackslash(data) + QStringLiteral("priceLevel.csv");
                // Repeats until the name is free, may be overwritten, or is cancelled. After a No,
                // the name just typed is offered again as the default.
                for (;;) {
                    name = rk_Prompt::input(QStringLiteral("Save file as:"), QStringLiteral("Save as"), name);
                    if (name.trimmed().isEmpty()) return;  // cancelled: nothing is moved
                    if (!QFileInfo::exists(name)) break;
                    if (rk_Prompt::show(name + QStringLiteral("already exists. Overwrite?"), QStringLiteral("File save error"),
                                        rk_Prompt::Icon::Question, rk_Prompt::Buttons::YesNo) == rk_Prompt::Answer::Yes) {
                        // QFile::rename() does not replace an existing file, so the old one has to
                        // go first.
                        QFile::remove(name);
                        break;
                    }
                }
                if (!QFile::rename(priceLevel, name))
                    rk_Prompt::show(QStringLiteral("The file could not be saved as ") + name, QStringLiteral("File save error"),
                                    rk_Prompt::Icon::Exclamation);
                return;
            }
            QFile::remove(priceLevel);
        }
    }

    QFileDialog dlg(this, QStringLiteral("Save As"), data.isEmpty() ? QDir::homePath() : data,
                    QStringLiteral("(*.pdf)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("pdf"));
    // As the original: a chosen file is written over without a further question.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dlg.exec() != QDialog::Accepted) return;
    const QString file = dlg.selectedFiles().value(0);
    // The comparison also turns away a name that is just a single space.
    if (file.isEmpty() || file <= QStringLiteral(" ")) return;
    rk_Mouse::gp_MouseBusy();
    // QSaveFile writes to a temporary file and puts it in place only at commit(), so a PDF that
    // fails half way leaves an existing file as it was.
    QSaveFile out(file);
    bool ok = out.open(QIODevice::WriteOnly) && doc_->writePdf(&out, windowTitle());
    // commit() is reached only if opening and writing both succeeded.
    ok = ok && out.commit();
    if (!ok) out.cancelWriting();
    // The normal pointer returns before the message below, which waits for the user.
    rk_Mouse::gp_MouseNormal();
    if (!ok)
        rk_Prompt::show(QStringLiteral("The PDF file could not be written: ") + file, QStringLiteral("Save As"),
                        rk_Prompt::Icon::Exclamation);
}

// F8 calls this even though the button and the menu entry are disabled.
void frmRKPRNT_PREVIEW::cmdSendMail_Click() {
    // Nothing is sent: the system has no mail set-up to send with.
}

// ---- Close -------------------------------------------------------------------------

void frmRKPRNT_PREVIEW::reject() {
    // Cancel, Exit, Esc and the title bar's close button all end up here, so the document is told
    // before the window goes, whichever way it is closed.
    doc_->killDoc();
    QDialog::reject();
}
