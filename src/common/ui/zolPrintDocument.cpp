/*
 * Lays tables and paragraphs out on pages as they arrive and keeps the result as positioned text
 * runs and cell boxes, so painting needs no second layout. addTable and addParagraph place content
 * at y_ on the last page and move y_ down, opening a new page when the next row or line does not
 * fit. renderPage replays the stored pages for both print and writePdf and adds header and footer
 * at that moment. startDoc has to come first, because content is ignored while drawing_ is false;
 * the pages stay available after endDoc, but not after killDoc.
 */
#include "common/ui/zolPrintDocument.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {
// US Letter, the paper the stores print on.
constexpr long kPaperWidth = 12240;
// At 1440 twips per inch the sheet is 8.5 by 11 inches; landscape swaps the two values.
constexpr long kPaperHeight = 15840;
// Space between a cell's border and its text.
constexpr double kPadX = 60;
constexpr double kPadY = 30;
// Header and footer text size, and their distance from the body.
constexpr double kFieldSize = 10;
constexpr double kFieldGap = 240;

// Layout, search and painting all take their fonts from here, so a line wrapped at one width is
// painted at the same width. A size of 10 points gives 200 pixels.
QFont fontFor(double points, bool bold) {
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    // One pixel is one twip in the document's own units (20 twips per point).
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 20))));
    f.setBold(bold);
    // Hinting would fit glyph widths to the device grid, and text measured in twips could then
    // come out wider or narrower once a painter scales it.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Lines of a text as they fit in `width`: line breaks (CR LF, CR, LF) are kept, long
// lines wrap at word boundaries, or anywhere when a word alone is too wide.
QStringList wrapLines(const QString& text, const QFont& font, double width) {
    QString t = text;
    // CR LF has to be folded first; replacing a lone CR first would turn each pair into two line
    // breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    QStringList out;
    for (const QString& para : t.split(u'\n')) {
        // A blank line yields an empty entry and so keeps its height. An empty text also gives one
        // entry, so the result is never an empty list.
        if (para.isEmpty()) {
            out << QString();
            continue;
        }
        QTextLayout layout(para, font);
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            // A column narrower than its padding asks for a negative width (100 - 2 * 60 = -20),
            // so the width is held at 1 or more.
            line.setLineWidth(std::max(1.0, width));
            // Blanks left at the wrap point are cut, since they would push centred and
            // right-aligned lines to the left.
            QString s = para.mid(line.textStart(), line.textLength());
            while (s.endsWith(u' ')) s.chop(1);
            out << s;
        }
        layout.endLayout();
    }
    return out;
}

int qtAlign(QChar code) {
    if (code == u'^') return Qt::AlignHCenter;
    if (code == u'>') return Qt::AlignRight;
    return Qt::AlignLeft;
}
}  // namespace

zolPrintDocument::zolPrintDocument(QObject* parent) : QObject(parent) {}
zolPrintDocument::~zolPrintDocument() = default;

long zolPrintDocument::pageWidth() const {
    return orientation_ == Orientation::Portrait ? kPaperWidth : kPaperHeight;
}

long zolPrintDocument::pageHeight() const {
    return orientation_ == Orientation::Portrait ? kPaperHeight : kPaperWidth;
}

// The page exists and y_ is reset before the signals go out, so a directly connected slot can
// already add content to the new page.
void zolPrintDocument::beginPage() {
    pages_.emplace_back();
    y_ = marginTop_;
    emit pageStarted();
    emit newPageStarted();
}

// drawing_ is set before beginPage because slots of pageStarted may add content, which would
// otherwise be ignored on page 1.
void zolPrintDocument::startDoc() {
    pages_.clear();
    drawing_ = true;
    beginPage();
}

void zolPrintDocument::newPage() {
    if (!drawing_) return;
    beginPage();
}

// The pages are kept for rendering, searching and printing. drawing_ is cleared before the signal,
// so a slot sees the document as finished.
void zolPrintDocument::endDoc() {
    if (!drawing_) return;
    drawing_ = false;
    emit documentEnded();
}

// Discards the pages without raising documentEnded.
void zolPrintDocument::killDoc() {
    drawing_ = false;
    pages_.clear();
}

void zolPrintDocument::action(int code) {
    switch (code) {
    case StartDoc: startDoc(); break;
    case NewPage: newPage(); break;
    case EndDoc: endDoc(); break;
    case KillDoc: killDoc(); break;
    default: break;
    }
}

void zolPrintDocument::addTable(const QString& tableText) {
    if (!drawing_) return;
    // Only the first row separator splits format from rows: "<2000|>1440", a line feed, then "a|b"
    // gives two columns and one row. Without a separator the whole text is format and nothing is
    // drawn.
    const qsizetype cut = tableText.indexOf(rowSep_);
    const QString format = cut < 0 ? tableText : tableText.left(cut);
    QString body = cut < 0 ? QString() : tableText.mid(cut + 1);

    std::vector<Column> columns;
    if (!format.isEmpty()) {
        for (const QString& entry : format.split(colSep_)) {
            Column c{u'<', 0};
            QString w = entry.trimmed();
            if (!w.isEmpty() && (w[0] == u'<' || w[0] == u'^' || w[0] == u'>')) {
                c.align = w[0];
                w.remove(0, 1);
            }
            // An unreadable or negative width becomes 0, and a fraction is dropped. The column
            // stays in the list, so later cells keep their places.
            c.width = std::max(0L, static_cast<long>(w.toDouble()));
            columns.push_back(c);
        }
    }
    if (columns.empty() || body.isEmpty()) return;
    // The separator that ends the last row would otherwise make split return one more, blank row.
    if (body.endsWith(rowSep_)) body.chop(1);

    const QFont font = fontFor(fontSize_, bold_);
    const QFontMetricsF fm(font);
    const double lh = fm.lineSpacing();
    const double bodyHeight = bodyBottom() - marginTop_;

    for (const QString& line : body.split(rowSep_)) {
        const QStringList cells = line.split(colSep_);
        // Each cell is wrapped before anything is placed, because the tallest one sets the height
        // of the whole row. Missing cells count as blank, and cells beyond the last column are
        // ignored.
        std::vector<QStringList> cellLines(columns.size());
        int most = 1;
        for (size_t i = 0; i < columns.size(); ++i) {
            const QString text = static_cast<qsizetype>(i) < cells.size() ? cells[static_cast<qsizetype>(i)] : QString();
            cellLines[i] = wrapLines(text, font, columns[i].width - 2 * kPadX);
            most = std::max(most, static_cast<int>(cellLines[i].size()));
        }
        // A row never grows past one page: what does not fit is cut off at the page foot.
        const double h = std::min(most * lh + 2 * kPadY, bodyHeight);
        // A row is not split between pages: if it does not fit below y_, it moves whole to the
        // next one.
        if (y_ + h > bodyBottom() && y_ > marginTop_) beginPage();
        // Fetched only after the possible beginPage, which can reallocate pages_ and leave an
        // earlier reference dangling.
        Page& page = pages_.back();
        double x = marginLeft_;
        for (size_t i = 0; i < columns.size(); ++i) {
            const double w = columns[i].width;
            const QRectF cell(x, y_, w, h);
            if (border_ != TableBorder::None) page.boxes.push_back(cell);
            double ty = y_ + kPadY;
            for (const QString& s : cellLines[i]) {
                // Matters only for a row capped at the body height. With 12960 twips of body and a
                // line height of 230, 56 lines are stored: the last ends at 30 + 56 * 230 = 12910,
                // and the next would end at 13140. The half twip absorbs rounding.
                if (ty + lh > y_ + h + 0.5) break;
                // A blank line stores no run but still advances ty, so the lines after it keep
                // their distance.
                if (!s.isEmpty())
                    page.runs.push_back(Run{QRectF(x + kPadX, ty, std::max(0.0, w - 2 * kPadX), lh), s,
                                            fontSize_, bold_, qtAlign(columns[i].align)});
                ty += lh;
            }
            x += w;
        }
        y_ += h;
    }
}

void zolPrintDocument::addParagraph(const QString& text) {
    if (!drawing_) return;
    const QFont font = fontFor(fontSize_, bold_);
    const double lh = QFontMetricsF(font).lineSpacing();
    const double width = pageWidth() - marginLeft_ - marginRight_;
    int align = Qt::AlignLeft;
    // In C++ the remainder of a negative number is negative, so 4 is added and the remainder taken
    // again: -2 becomes 2, centred, and 5 becomes 1, right.
    switch (((textAlign_ % 4) + 4) % 4) {
    case 1: align = Qt::AlignRight; break;
    case 2: align = Qt::AlignHCenter; break;
    default: break;
    }
    y_ += lh / 2;  // a little air between a table and the text below it
    for (const QString& s : wrapLines(text, font, width)) {
        // The fit is tested line by line, so a paragraph can run on over several pages, unlike a
        // table row.
        if (y_ + lh > bodyBottom() && y_ > marginTop_) beginPage();
        if (!s.isEmpty())
            pages_.back().runs.push_back(Run{QRectF(marginLeft_, y_, width, lh), s, fontSize_, bold_, align});
        y_ += lh;
    }
}

// Runs come in the order they were stored: within a table row, all wrapped lines of one cell
// precede those of the next cell.
QString zolPrintDocument::pageText(int page) const {
    if (page < 1 || page > pageCount()) return {};
    QStringList out;
    for (const Run& r : pages_[static_cast<size_t>(page - 1)].runs) out << r.text;
    return out.join(u'\n');
}

// A run's rectangle is the whole line area, so the start of the text is worked out from its
// alignment first. For centred text 400 wide in a rectangle 1000 wide starting at 1440, it is 1440
// + 300 = 1740; the width of the characters before the match is then added.
QRectF zolPrintDocument::runBounds(const Run& r, qsizetype from, qsizetype len) const {
    const QFontMetricsF fm(fontFor(r.size, r.bold));
    const double full = fm.horizontalAdvance(r.text);
    double left = r.rect.left();
    if (r.align & Qt::AlignHCenter) left += (r.rect.width() - full) / 2;
    else if (r.align & Qt::AlignRight) left = r.rect.right() - full;
    const double x = left + fm.horizontalAdvance(r.text.left(from));
    const double w = fm.horizontalAdvance(r.text.mid(from, len));
    return QRectF(x, r.rect.top(), w, r.rect.height());
}

// Each run is searched alone, so words divided by a wrap or a cell border are not found as one
// phrase, and only the first match in a run is reported. bounds is left untouched when the result
// is 0.
int zolPrintDocument::findText(const QString& text, int fromPage, double fromPos, QRectF* bounds) const {
    if (text.isEmpty()) return 0;
    const int first = std::max(1, fromPage);
    for (int p = first; p <= pageCount(); ++p) {
        for (const Run& r : pages_[static_cast<size_t>(p - 1)].runs) {
            // The position limits the first page only. With the half twip of slack, passing back
            // the top of a found line finds that line again, so a search that goes on must start
            // lower.
            if (p == first && r.rect.top() < fromPos - 0.5) continue;
            const qsizetype at = r.text.indexOf(text, 0, Qt::CaseInsensitive);
            if (at < 0) continue;
            if (bounds) *bounds = runBounds(r, at, text.size());
            return p;
        }
    }
    return 0;
}

void zolPrintDocument::drawFields(QPainter& p, const QString& fields, int page, double top) const {
    if (fields.isEmpty()) return;
    QStringList parts = fields.split(u'|');
    const QFont font = fontFor(kFieldSize, false);
    p.setFont(font);
    const double lh = QFontMetricsF(font).lineSpacing();
    const QRectF area(marginLeft_, top, pageWidth() - marginLeft_ - marginRight_, lh);
    const int aligns[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    // "Page %d" alone lands on the left and "|Page %d" in the centre; parts after the third are
    // ignored.
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        QString s = parts[i];
        s.replace(QLatin1String("%d"), QString::number(page));
        p.drawText(area, aligns[i] | Qt::AlignVCenter | Qt::TextSingleLine, s);
    }
}

void zolPrintDocument::renderPage(QPainter& p, int page) const {
    if (page < 1 || page > pageCount()) return;
    const Page& pg = pages_[static_cast<size_t>(page - 1)];
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setPen(QPen(Qt::black, 10));  // half a point
    p.setBrush(Qt::NoBrush);
    for (const QRectF& b : pg.boxes) p.drawRect(b);
    for (const Run& r : pg.runs) {
        p.setFont(fontFor(r.size, r.bold));
        p.drawText(r.rect, r.align | Qt::AlignTop | Qt::TextSingleLine, r.text);
    }
    // The header ends 240 twips above the body, and the footer starts 240 below it, at 15840 -
    // 1440 + 240 = 14640 in portrait. Both texts are read now, so a change made after layout shows
    // on every page rendered later.
    const double fieldHeight = QFontMetricsF(fontFor(kFieldSize, false)).lineSpacing();
    drawFields(p, header_, page, marginTop_ - kFieldGap - fieldHeight);
    drawFields(p, footer_, page, pageHeight() - marginBottom_ + kFieldGap);
    p.restore();
}

bool zolPrintDocument::print(QPrinter& printer, int fromPage, int toPage) const {
    fromPage = std::max(1, fromPage);
    toPage = std::min(pageCount(), toPage);
    if (fromPage > toPage) return false;
    // Stored positions already include the margins, so the origin must be the paper's corner and
    // not the printable area's.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(orientation_ == Orientation::Portrait ? QPageLayout::Portrait
                                                                     : QPageLayout::Landscape);
    QPainter p;
    if (!p.begin(&printer)) return false;
    // At 600 dots per inch the scale is 600 / 1440, so an inch of 1440 twips covers 600 dots.
    const double scale = printer.resolution() / 1440.0;
    for (int page = fromPage; page <= toPage; ++page) {
        // Starting the painter already opens the first sheet, so newPage is called only between
        // pages.
        if (page != fromPage && !printer.newPage()) return false;
        p.save();
        p.scale(scale, scale);
        renderPage(p, page);
        p.restore();
    }
    return p.end();
}

bool zolPrintDocument::writePdf(QIODevice* out, const QString& title) const {
    if (!out || pageCount() == 0) return false;
    QPdfWriter w(out);
    w.setTitle(title);
    w.setCreator(QStringLiteral("ZOL"));
    // With this resolution renderPage needs no scaling here, unlike in print, and the zero margins
    // below put the origin at the paper's corner.
    w.setResolution(1440);  // one device unit per twip
    w.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter),
                                orientation_ == Orientation::Portrait ? QPageLayout::Portrait
                                                                      : QPageLayout::Landscape,
                                QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&w)) return false;
    for (int page = 1; page <= pageCount(); ++page) {
        if (page > 1 && !w.newPage()) return false;
        renderPage(p, page);
    }
    return p.end();
}
