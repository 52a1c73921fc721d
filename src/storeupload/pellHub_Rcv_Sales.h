#pragma once
// Task HSALERCV: the stores' STSA packages into the hub's two copies of the sales: each
// store's own tables (SALESHEAD<store>, SALESITEM<store>, the store as four digits), kept
// equal to the store's rows, and the consolidated ones (SALESHUBHEAD, SALEHUBITEM), where
// every sale carries the hub-wide number HubUID given when the hub first sees it. The
// names found go through the work list HSALERCV.LST in the program folder.
//
// - Before each store's packages the hub's own new sales are folded in: every own sale
//   with a blank status that the consolidated heads lack, in sale order, numbered on and
//   left with Poll " " and its number.
// - A sale block (its head and the lines its Spare announces) is one record of the
//   package's transaction: its head and lines, in both table pairs, stand or fall
//   together. Sales are saved a page at a time (their keys read in one statement a
//   table, their rows written in batches); a page that cannot be written whole is taken
//   back and saved sale by sale, so a refused sale is rolled back alone. A sale already at the hub is updated in place and keeps its number; a new
//   one gets the highest number + 1 (1 in an empty table).
// - Refused, reported and counted (the package then kept as .ERROR, the rest stored): a
//   sale whose head or line names another store than the package's, a line of another
//   sale, a last block cut short, a head that cannot be numbered ("Skipped Inv.").
// - A head whose sale number is outside 0 to 111111111 ends the file ("Export File Error:
//   Corrupt Sales import file Store <store>"); the sales before it stay.
// - The sales a package numbered are posted to the customers' accounts (history rows of
//   ConsolidatedSales, the customers' balances and totals) inside that package's
//   transaction, after its blocks, whatever became of its other sales: a crash leaves a
//   package either stored and posted or neither. A sale the hub held already is posted
//   again from its values as the package left them: its history row is corrected in place
//   (a row its earlier values made at another customer or day is set to 0) and the
//   customer's balance and total move by the difference, so a balance always follows the
//   sale's last values, never twice.
// - An account sale whose customer the hub does not keep is stored, said in the log and
//   left waiting (its consolidated head's Spare, which the tables leave free, holds
//   kWaitsForCustomer): every later store package and every customer package of the hub
//   posts the waiting sales whose customer is there by then, so it moves its account once,
//   as soon as the customer exists.
#include "storeupload/pellHub_Rcv_Frame.h"
#include "tables/zolDBRK_ConsolidatedHistory.h"
#include "tables/zolDBRK_Names.h"
#include "tables/zolDBRK_SalesHead.h"
#include "tables/zolDBRK_SalesItem.h"

#include <QHash>
#include <QSet>
#include <map>
#include <optional>
#include <vector>

namespace pellHub_Rcv_Sales {

// The account movement of one consolidated sale, as its history row would carry it.
struct Movement {
    qint64 amount = 0;      // currency, rounded to cents; positive raises the balance
    QString paymentDesc;    // text 15
    bool any = false;       // False: the sale moves no account
};

// The Spare of a consolidated head whose sale waits for its customer to reach the hub.
inline constexpr qint64 kWaitsForCustomer = -10000;

class SalesImport : public pellHub_Rcv_Frame::HubImport {
public:
    SalesImport();
    // Run alone (not by the receive-all): the waiting sales first, then the frame's run.
    bool RunTask() override;
    // The own-site fold, then the store's packages as the frame.
    bool ImportStoreFiles(const QString& store) override;
    // The sale blocks, then the posting of the sales they numbered.
    void ReadPayload(QIODevice& payload, pellStore_Rcv_Frame::PackageTally& tally) override;

    // Folds the hub's own new sales into the consolidated tables (one transaction, a
    // savepoint per sale). False when the tables could not be read.
    bool FoldOwnSales();
    // Posts the consolidated sales numbered from `firstNewHubUID` on, then corrects the
    // posting of the sales of the package that the hub held before it. Always True.
    bool PostAccountHistory(qint32 firstNewHubUID);
    // Posts the sales that wait for their customer (see the top) whose customer the hub now
    // keeps, in HubUID order, with the tables of data folder `dataFolder`; the others keep
    // waiting. Runs inside the caller's transaction. May raise.
    // `say`: each sale that still waits is said in the log again.
    void PostWaitingSales(const QString& dataFolder, bool say = false);
    // At the start of a hub run that can post (the receive-all, the sales and the customer
    // imports alone): the waiting sales whose customer the hub now keeps (keyed in here, or
    // come with an earlier package) posted in a transaction of their own, and each sale
    // still waiting said, so that a sale waits neither for a store's next package nor in
    // silence. Once a run: the imports the receive-all runs leave it to the receive-all.
    // False when the tables could not be read or written (said in the log; nothing posted).
    bool PostWaitingSalesAtStart(const QString& dataFolder);
    // The sum of LineTotal over the merchandise lines (item 1 and above 10) of consolidated
    // sale `hubUID`, its lines taken from 1 up to the first number missing.
    qint64 SumItemAmounts(qint32 hubUID);
    // SumItemAmounts of each of the consolidated heads `heads`, their lines read in one
    // statement; a head without lines is not in the result.
    QHash<qint32, qint64> SumItemAmountsOf(const std::vector<SalesHeadRecord>& heads);
    // The movement of the consolidated head `h` (its line 1 `line1` when it has one) for a
    // customer whose recurring-charge text is `recurDesc`.
    static Movement AccountMovement(const SalesHeadRecord& h, const SalesItemRecord* line1, const QString& recurDesc);

    // This site's own store number (the COMMON row).
    int OwnStore() const;

protected:
    // Folds the own sales before the store's first package, then the frame's package.
    PackageResult ImportPackage(const QString& zipPath) override;

private:
    bool OpenSalesTables();
    // One own sale into the consolidated tables; False when it was not folded.
    bool FoldSale(const SalesHeadRecord& own);
    // The lines of a sale in table t (column = value), 1, 2, 3 ... up to the first missing.
    std::vector<SalesItemRecord> SaleLines(int t, const QString& column, qint32 value);
    // Stores one block in both table pairs; False (the failure shown) when the sale fails.
    bool SaveSale(SalesHeadRecord head, const std::vector<SalesItemRecord>& lines);
    // The sales read and not yet saved, saved together (see SaveSalesPage).
    struct PendingSale {
        SalesHeadRecord head;
        std::vector<SalesItemRecord> lines;
    };
    void TakeSale(SalesHeadRecord head, std::vector<SalesItemRecord> lines, pellStore_Rcv_Frame::PackageTally& tally);
    // Saves the pending sales: as one page where it can, else (or when the page is refused)
    // sale by sale, each under its own savepoint. Nothing is pending afterwards.
    void SaveSalesPage(pellStore_Rcv_Frame::PackageTally& tally);
    // Writes the pending sales at once, their keys read in one statement a table and their
    // rows inserted and updated in batches; True when all were written. May raise.
    bool WriteSalesPage();
    // One sale alone, under its own savepoint; False when it failed (shown and counted).
    bool StoreSale(const SalesHeadRecord& head, const std::vector<SalesItemRecord>& lines,
                   pellStore_Rcv_Frame::PackageTally& tally);
    bool InsertNumberedHead();
    // One try of the numbered insert of the hub head in gSalesHeadRec; False when refused.
    bool TryNumberedInsert();
    // Posts consolidated head h; `itemAmounts`: SumItemAmounts of its page's heads, read
    // together (nullptr: read for h alone when it is posted).
    void PostSale(const SalesHeadRecord& h, const QHash<qint32, qint64>* itemAmounts);
    // Posts the consolidated heads `heads` (in their order; those whose customer, loosened,
    // is not in `known` left out) as PostSale posts each, their customers read in one
    // statement and each moved customer written once, by batch. False, with nothing
    // written, when a head's customer is not surely its one row of the very code (the page
    // is then posted sale by sale).
    bool PostPage(const std::vector<SalesHeadRecord>& heads, const QSet<QString>& known,
                  const QHash<qint32, qint64>& itemAmounts);
    // Line 1 of consolidated head h where its movement depends on it (a layaway paid off, a
    // payroll charge).
    std::optional<SalesItemRecord> PostedLine1(const SalesHeadRecord& h);
    // The history row of head h's movement, unless the sale moves no account, has no
    // invoice or has its row already; True when it was written (the account is to move).
    bool WriteHistoryRow(const SalesHeadRecord& h, const Movement& move);
    // A posting refused (a value its account or history row cannot hold): raises the fault
    // that refuses the package whole; `sale` names the sale, blank: none.
    [[noreturn]] static void RefusePosting(const QString& code, const QString& sale);
    // A customer's balances and totals after a posted movement of `amount` whose sale's
    // merchandise lines sum to `itemTotal`.
    static void MoveCustomer(NamesRecord& customer, qint64 amount, qint64 itemTotal);
    // Up to a walk's page of consolidated heads (SELECT TOP ... FROM the heads + `rest`), of
    // each its HubUID and ARCode only, the other fields blank. The heads read.
    int readPostingKeys(const QString& rest, const QVariantList& params, std::vector<SalesHeadRecord>& out);
    // The customer codes (loosened, see pellStore_Rcv_Frame::LooseText) of the customers the
    // heads name, read in one statement; none when they cannot be read so (each head then
    // looks for its customer itself).
    std::optional<QSet<QString>> KnownCustomers(const std::vector<SalesHeadRecord>& heads);

    // What an earlier posting left for a sale the hub held before the package: the history
    // row at the sale's key as it stood, and the merchandise total that posting added.
    struct EarlierPosting {
        ConsolidatedHistoryRecord row;
        qint64 itemTotal = 0;
    };
    // Before a page is saved: the sales of the page the hub holds already whose posting may
    // change (an earlier posting, or an account in the file), with what was posted for them.
    void NoteHeldSales();
    // The posting of consolidated head `h` made to follow its values (see the top).
    void CorrectPosting(const SalesHeadRecord& h, const std::optional<EarlierPosting>& earlier);
    // Moves the account of customer `code` by `amount` and its total by `itemTotal`.
    static void MoveAccount(const QString& code, qint64 amount, qint64 itemTotal);
    // An account sale whose customer is not at the hub, said in the log and marked as
    // waiting for it; nothing when the sale moves no account.
    void ReportMissingCustomer(const SalesHeadRecord& h);
    // Sets the Spare of consolidated head `hubUID` (the waiting mark, or 0).
    static void MarkWaiting(qint32 hubUID, qint64 spare);

    bool folded_ = false;         // the own sales were folded for this store
    bool tablesRefused_ = false;  // this store's tables did not open
    bool lastStoreHeadNew_ = false;  // the package's sale before was new to the store's table
    bool lastHubHeadNew_ = false;    // ... and new to the hub
    qint32 nextHubUID_ = 0;          // the package's next HubUID; 0: to be read from the table
    std::vector<PendingSale> pending_;
    qint32 firstNew_ = 0;            // the package's first new HubUID
    // The held sales of the package to post again, by HubUID (see NoteHeldSales).
    std::map<qint32, std::optional<EarlierPosting>> held_;
    bool historyOpen_ = false;       // the history table was opened for NoteHeldSales
    pellStore_Rcv_Frame::PackageTally* tally_ = nullptr;  // the package's, while it is read
};

const pellHub_Rcv_Frame::HubKind& kind();
SalesImport& importer();
bool RunTask();

}  // namespace pellHub_Rcv_Sales
