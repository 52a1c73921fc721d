#include "transfer/ui/fwrPickListPrint.h"

#include "common/rk_Print.h"
#include "common/ui/frmRKPRNT_PREVIEW.h"
#include "common/ui/rk_Mouse.h"
#include "common/ui/zolPrintDocument.h"
#include "transfer/fwrPickList.h"

#include <QCoreApplication>
#include <QWidget>

namespace fwrPickListPrint {

namespace {
// The table texts end their rows with ";" and a carriage return; the document takes "|"
// between cells and a line feed after each row.
QString row(QString text) {
    while (text.endsWith(u'\r') || text.endsWith(u';')) text.chop(1);
    return text + rk_Print::kRowSeparator;
}
}  // namespace

void PrintPickList(const QString& xferID, frmRKPRNT_PREVIEW& preview) {
    zolPrintDocument& doc = *preview.vsvPrinter();
    doc.setTableSeparators(rk_Print::kColumnSeparator, rk_Print::kRowSeparator);
    const QString format = row(fwrPickList::kColumnFormat);
    doc.addParagraph(QString());
    doc.setFontSize(12);
    doc.setBold(true);
    doc.setTextAlign(1);
    doc.addParagraph(fwrPickList::Title());
    doc.setTextAlign(0);
    for (const QString& line : fwrPickList::HeaderLines(xferID)) {
        // The label's tab stop: the values line up after the longest label.
        const qsizetype tab = line.indexOf(u'\t');
        doc.addParagraph(line.left(tab).leftJustified(16, u' ') + line.mid(tab + 1));
    }
    doc.addParagraph(QString());
    doc.setFontSize(11);
    doc.setTableBorder(zolPrintDocument::TableBorder::None);
    doc.addTable(format + row(fwrPickList::kHeaderText));
    doc.setFontSize(10);
    doc.setBold(false);
    for (const QString& line : fwrPickList::RowTexts()) {
        doc.addTable(format + row(line));
        QCoreApplication::processEvents();
    }
}

void gp_PrintTransferOrder(const QString& xferID, QWidget* editor) {
    // A modal window that is hidden ends its modal run, and with it the editor and every
    // line not saved yet: such a window stays in its place, disabled, under the preview.
    const bool hide = editor && !editor->isModal();
    if (editor) {
        if (hide) editor->hide();
        editor->setEnabled(false);
    }
    {
        frmRKPRNT_PREVIEW preview;
        preview.ModalMode = 1;
        preview.vsvPrinter()->action(zolPrintDocument::StartDoc);
        PrintPickList(xferID, preview);
        // The preview shows itself modally as the document ends; this returns when it closes.
        preview.vsvPrinter()->action(zolPrintDocument::EndDoc);
    }
    if (editor) {
        if (hide) editor->show();
        editor->setEnabled(true);
    }
    QCoreApplication::processEvents();
    rk_Mouse::gp_MouseNormal();
}

}  // namespace fwrPickListPrint
