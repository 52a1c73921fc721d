#pragma once
// The system's single-byte (ANSI) code page, Windows-1252. Every file the system shares
// with other sites (exchange records, sections, logs, INI files, lists) holds text in it;
// in memory text is QString. Convert only at that edge.
#include <QByteArray>
#include <QString>

namespace rk_Ansi {

// One byte per character; a character outside the code page becomes '?'.
QByteArray encode(const QString& text);
// One character per byte. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) come back as the control characters of the same number, as Windows does.
QString decode(const QByteArray& bytes);
QString decode(const char* data, qsizetype size);
// The code of one character in the code page, or -1 when it has none.
int codeOf(QChar c);

// A fixed-width "text n" field: encoded, cut at n bytes, blank-padded on the right.
QByteArray encodeFixed(const QString& text, int width);

// The characters outside the code page that encode (and a packed record's texts) have
// replaced by '?' since the program started: a writer that reads it before and after a row
// knows whether the row lost a character on the way.
qint64 replacedCount();
// Counts one more such character (for the writers that encode a text themselves).
void countReplaced();
// True when every character of the text has a code in the code page.
bool carries(const QString& text);
// The letters of the text that have no code in the code page, each once, in the order met
// ("" when it carries them all).
QString uncarried(const QString& text);
// The text as the files give it back: each character outside the code page as '?'.
QString carried(const QString& text);

}  // namespace rk_Ansi
