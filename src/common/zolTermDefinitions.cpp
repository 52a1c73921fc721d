/*
 * Holds one list of captions for the whole program and turns a term's number or default name into
 * the text to show. gp_SetTerms has to run first: with an empty list, each text lookup shows the
 * missing-term box and returns "ERROR".
 */
#include "common/zolTermDefinitions.h"

#include "common/rk_Conv.h"
#include "common/rk_Messages.h"
#include "common/rk_Prompt.h"
#include "common/zolError.h"

namespace zolTermDefinitions {

namespace {
// Built on first use, so the list is ready whenever it is first asked for.
std::vector<TermEntry>& terms() {
    static std::vector<TermEntry> t;
    return t;
}
}  // namespace

void gp_SetTerms(std::vector<TermEntry> list) { terms() = std::move(list); }

const std::vector<TermEntry>& gTermDefinitions() { return terms(); }

// Positions count from 1, which leaves 0 free to mean no match; of duplicates the first wins.
int gfi_TermIndex(const QString& name) {
    const QString want = name.trimmed().toUpper();
    const auto& t = terms();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].DefaultText.trimmed().toUpper() == want) return static_cast<int>(i) + 1;
    return 0;
}

QString gfs_TermText(const QString& term, int letterCase) {
    double number = 0;
    // A text whose value cannot be read is looked up by name.
    try {
        number = rk_Conv::Val(term);
    } catch (const zolRuntimeError&) {
        number = 0;
    }
    int index = 0;
    // The limits keep CInt within 16 bits: "40000" leaves index at 0 and ends as a missing term.
    if (number == 0) index = gfi_TermIndex(term);
    else if (number >= -32768.5 && number <= 32767.5) index = rk_Conv::CInt(number);
    QString text;
    // A number outside the list finds no term, as a name that matches none.
    const auto& t = terms();
    if (index >= 1 && index <= static_cast<int>(t.size())) {
        const TermEntry& e = t[static_cast<size_t>(index) - 1];
        text = e.DefinedText.trimmed().isEmpty() ? e.DefaultText : e.DefinedText;
    }
    if (letterCase == 1) text = text.toUpper();
    else if (letterCase == 2) text = text.toLower();
    if (text.isEmpty()) {
        gp_ShowTermMissing(QStringLiteral("Defined\\Default"));
        text = QStringLiteral("ERROR");
    }
    return text.trimmed();
}

void gp_ShowTermMissing(const QString& name) {
    rk_Prompt::show(QStringLiteral("ZOL Term '") + name + QStringLiteral("' Not Found\rCall ZOL Support"),
                    rk_Messages::gfs_ProductName(), rk_Prompt::Icon::None, rk_Prompt::Buttons::OK);
}

}  // namespace zolTermDefinitions
