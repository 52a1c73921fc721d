#pragma once
// The document a report writer draws into: the stand-in for the preview control of the
// print preview window. Writers set the text settings, start the document, add tables
// (a column format and lines of cells as one text) and paragraphs, force new pages and
// end the document; the document lays the content out on pages as it comes (a page that
// is full starts the next one) and can render any page, print pages or write a PDF.
// All positions are twips (1440 per inch) from the paper's top-left corner; font sizes
// are points.
#include <QObject>
#include <QRectF>
#include <QString>
#include <vector>

class QIODevice;
class QPainter;
class QPrinter;

class zolPrintDocument : public QObject {
    Q_OBJECT
public:
    enum class Orientation { Portrait, Landscape };
    enum class TableBorder { None = 0, AllLines = 7 };
    // Document actions as the report writers number them.
    enum Action { StartDoc = 3, NewPage = 4, EndDoc = 6, KillDoc = 7 };

    explicit zolPrintDocument(QObject* parent = nullptr);
    ~zolPrintDocument() override;

    // ---- Settings a writer changes while it draws ----
    bool preview() const { return preview_; }  // on: keep for the preview; off: straight to the printer
    void setPreview(bool on) { preview_ = on; }
    int copies() const { return copies_; }
    void setCopies(int n) { copies_ = n; }
    double fontSize() const { return fontSize_; }
    void setFontSize(double points) { fontSize_ = points > 0 ? points : fontSize_; }
    bool bold() const { return bold_; }
    void setBold(bool on) { bold_ = on; }
    Orientation orientation() const { return orientation_; }
    // Takes effect for the whole document; set it before the document starts.
    void setOrientation(Orientation o) { orientation_ = o; }
    long pageWidth() const;   // twips, following the orientation
    long pageHeight() const;
    long marginLeft() const { return marginLeft_; }
    long marginRight() const { return marginRight_; }
    long marginTop() const { return marginTop_; }
    long marginBottom() const { return marginBottom_; }
    // Header and footer: "|" separates left, centre and right fields, "%d" is the page number.
    QString header() const { return header_; }
    void setHeader(const QString& s) { header_ = s; }
    QString footer() const { return footer_; }
    void setFooter(const QString& s) { footer_ = s; }
    void setTableSeparators(QChar column, QChar row) { colSep_ = column; rowSep_ = row; }
    TableBorder tableBorder() const { return border_; }
    void setTableBorder(TableBorder b) { border_ = b; }
    // Paragraph alignment: code % 4 gives 0 left, 1 right, 2 centre, 3 justified (as left).
    void setTextAlign(int code) { textAlign_ = code; }

    // ---- Document actions ----
    void startDoc();   // empties the document and begins page 1
    void newPage();    // ends the current page and begins the next
    void endDoc();     // finishes the document and raises documentEnded
    void killDoc();    // discards the document
    void action(int code);  // one of Action
    bool isDrawing() const { return drawing_; }

    // A table text: the column format ("<" "^" ">" and a width in twips per column,
    // joined by the column separator), the row separator, then lines of cells joined by
    // the column separator, each ended by the row separator. Each line is one table row.
    void addTable(const QString& tableText);
    // A paragraph of text across the printable width, below what is already there.
    void addParagraph(const QString& text);

    int pageCount() const { return static_cast<int>(pages_.size()); }
    // Text of a page, its runs in reading order joined by line feeds (for tests and search).
    QString pageText(int page) const;

    // Searches (case ignored) from page fromPage (below 1 = page 1) for text at or below
    // position fromPos (twips from the top of that page), then on the later pages.
    // Returns the page where it was found and its bounds, or 0 when it is nowhere.
    int findText(const QString& text, int fromPage, double fromPos, QRectF* bounds) const;

    // Draws page `page` (from 1) with a painter whose unit is one twip, origin at the
    // paper's corner; the caller fills the paper itself.
    void renderPage(QPainter& p, int page) const;
    // Prints pages from..to (clamped) to a printer; false when the printer refused.
    bool print(QPrinter& printer, int fromPage, int toPage) const;
    // Writes every page as a PDF into out; false when nothing could be written.
    bool writePdf(QIODevice* out, const QString& title) const;

signals:
    void pageStarted();      // a page begins (page 1 too)
    void newPageStarted();   // raised after pageStarted for every page
    void documentEnded();    // the document has ended

private:
    struct Run {
        QRectF rect;
        QString text;
        double size;
        bool bold;
        int align;  // Qt::Alignment of the text in its rectangle
    };
    struct Page {
        std::vector<Run> runs;
        std::vector<QRectF> boxes;
    };
    struct Column {
        QChar align;
        long width;
    };

    void beginPage();
    long bodyBottom() const { return pageHeight() - marginBottom_; }
    void drawFields(QPainter& p, const QString& fields, int page, double top) const;
    QRectF runBounds(const Run& r, qsizetype from, qsizetype len) const;

    bool preview_ = true;
    int copies_ = 1;
    double fontSize_ = 10;
    bool bold_ = false;
    Orientation orientation_ = Orientation::Portrait;
    long marginLeft_ = 1440, marginRight_ = 1440, marginTop_ = 1440, marginBottom_ = 1440;
    QString header_, footer_;
    QChar colSep_ = u'|', rowSep_ = u'\n';
    TableBorder border_ = TableBorder::AllLines;
    int textAlign_ = 0;

    bool drawing_ = false;
    double y_ = 0;  // where the next content goes on the last page
    std::vector<Page> pages_;
};
