#pragma once
// Display terms: captions of the suite a site may rename. Each term has a built-in
// default text and an optional text the site defined; the term is found by its number
// (from 1) or by its default text. A program that shows terms fills the list first.
#include <QString>
#include <vector>

namespace zolTermDefinitions {

struct TermEntry {
    QString DefaultText;
    QString DefinedText;  // empty: the default is shown
};

// Replaces the term list (entry i is term i + 1).
void gp_SetTerms(std::vector<TermEntry> terms);
const std::vector<TermEntry>& gTermDefinitions();

// The first term whose default text equals `name` (trimmed, without regard to case); 0 when none.
int gfi_TermIndex(const QString& name);
// The text of a term given by number (a text whose value is not 0) or by default text;
// letterCase 1 upper case, 2 lower case. A term not found (a number outside the list
// included) shows the missing-term box and gives "ERROR". Trimmed.
QString gfs_TermText(const QString& term, int letterCase = 0);
// "ZOL Term '<name>' Not Found", CR, "Call ZOL Support".
void gp_ShowTermMissing(const QString& name);

}  // namespace zolTermDefinitions
