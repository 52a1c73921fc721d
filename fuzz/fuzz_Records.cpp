// libFuzzer target of the readers of exchange payloads: the packed-record reader over
// every table module (so every packed kind's unpacking), the section reader and the
// section unpacking over every section layout the kinds declare, the value-line readers,
// the price-change line reader and the AR-code change copy. The first byte chooses the
// reader, the second the module or layout; the rest is the payload as it came.
#include "zolFuzz.h"

#include "exchange/pellExchangeKinds.h"
#include "exchange/pellTables.h"
#include "hubexport/pellHub_Snd_ArCodes.h"
#include "records/pellDBRK_Interface.h"
#include "records/pellRecordCodec.h"
#include "storeimport/pellStore_Rcv_PriceChanges.h"

#include <QBuffer>
#include <QFile>

#include <set>

namespace {

namespace C = pellRecordCodec;
using Module = zolDBRK_Frame::TableModule;

// The values are the remainders LLVMFuzzerTestOneInput switches on, and kReaders is their number:
// a first byte of 7 gives 7 % 5 = 2, kValueLines. A new reader goes before kReaders and needs its
// own case there.
enum Reader { kPacked, kSections, kValueLines, kPriceChanges, kArCodes, kReaders };

// Filled once by collect() and not reordered afterwards, because the second byte of an input picks
// a module by its position here.
std::vector<Module*>& modules() {
    static std::vector<Module*> m;
    return m;
}
// Every section layout with a module holding its fields.
struct LayoutRead {
    // Borrowed from pellExchangeKinds, not copied, so the layouts must live as long as the
    // process.
    const C::SectionLayout* layout;
    Module* module;
};
std::vector<LayoutRead>& layouts() {
    static std::vector<LayoutRead> l;
    return l;
}

void collect() {
    pellTables::gp_RegisterAll();
    std::set<Module*> seen;
    // Several table numbers may lead to the same module. The set admits each one once, so the list
    // holds 256 entries at most and an index fits in the one selector byte.
    for (int t = 0; t < 256; ++t)
        if (Module* m = pellDBRK_Interface::registry().Module(t); m && seen.insert(m).second) modules().push_back(m);
    std::vector<const C::SectionLayout*> all;
    for (const auto& k : pellExchangeKinds::All())
        for (const auto& s : k.sections) all.push_back(&s);
    for (const C::SectionLayout* s : {&pellExchangeKinds::POHeadSection(), &pellExchangeKinds::POLineSection(),
                                       &pellExchangeKinds::StoreTransferSection(),
                                       &pellExchangeKinds::DirectTransferSection()})
        all.push_back(s);
    // Reading an empty value list serves as a probe: ReadSection's result tells whether the module
    // holds the layout's fields. The first module that does is taken, so a layout gets one entry.
    for (const C::SectionLayout* s : all) {
        const auto before = layouts().size();
        for (Module* m : modules())
            if (C::ReadSection(*m, *s, QStringList())) {
                layouts().push_back({s, m});
                break;
            }
        // A layout no table holds would go unread here: say so rather than skip it.
        if (layouts().size() == before) zolFuzz::Fail(QStringLiteral("no module holds the fields of [") + s->name + u']');
    }
    // The target takes remainders by both list sizes, so an empty list would mean a division by
    // zero there.
    if (modules().empty() || layouts().empty()) zolFuzz::Fail(QStringLiteral("no module or layout to read into"));
}

// An AR-code export that lets the target reach the copy its stores' files are made by.
struct ArCodes : pellHub_Snd_ArCodes::ArCodesExport {
    using HubExport::CopyLines;
};

void readPacked(Module& m, const QByteArray& payload) {
    QBuffer in;
    in.setData(payload);
    in.open(QIODevice::ReadOnly);
    C::PackedFileReader reader(in);
    rk_Packed::Writer w;
    while (reader.next(m)) {
        // A record read packs back to a record of the module's size at least.
        w.clear();
        // The writer gathers whatever is packed into it, as seeds() uses to put two records in one
        // payload. Without the clear before it, earlier records would add to the size and hide a
        // short one.
        m.Pack(w);
        if (w.size() < m.PackedSize()) zolFuzz::Fail(QStringLiteral("a record packs shorter than its size"));
    }
    // The bytes of a cut-off last record came from the payload, so for 200 bytes a count of 1 to
    // 200 is possible, while 0 or 201 stops the run.
    if (reader.isShort() && (reader.shortBytes() <= 0 || reader.shortBytes() > payload.size()))
        zolFuzz::Fail(QStringLiteral("a short record of impossible length"));
}

void readSections(const LayoutRead& l, const QByteArray& payload) {
    QBuffer in;
    in.setData(payload);
    in.open(QIODevice::ReadOnly);
    C::SectionReader reader(in);
    QStringList values;
    while (reader.findSection(l.layout->marker())) {
        const bool whole = reader.readValues(l.layout->values(), values);
        // Checked before the break below, so that a section cut off by the end of the payload is
        // held to the limit too.
        if (values.size() > l.layout->values()) zolFuzz::Fail(QStringLiteral("more values than the layout holds"));
        if (!whole) break;
        // collect() paired this layout and module because the same call succeeded without values;
        // the values read must not change that answer.
        if (!C::ReadSection(*l.module, *l.layout, values)) zolFuzz::Fail(QStringLiteral("a layout lost its module"));
    }
}

// The converters' results are dropped on purpose: whatever a line holds, they have to return.
void readValueLines(Module& m, const QByteArray& payload) {
    const QStringList lines = C::SplitLines(payload);
    int field = 0;
    for (const QString& line : lines) {
        C::ReadText(line, 11);
        C::ReadNumber(line);
        C::ReadInt16(line);
        C::ReadInt32(line);
        C::ReadSingle(line);
        C::ReadCurrency(line);
        C::ReadDate(line);
        C::SetFieldFromLine(m, field, line);
        // Successive lines go to successive fields and wrap round: with 3 fields, five lines go to
        // 0, 1, 2, 0, 1. The max keeps a module without fields from causing a remainder by zero.
        field = (field + 1) % std::max(1, m.fieldCount());
    }
}

void readPriceChanges(const QByteArray& payload) {
    for (const QString& line : C::SplitLines(payload)) {
        // Declared inside the loop so that the reason given for an earlier line can't stand in for
        // a missing one.
        QString why;
        const auto change = pellStore_Rcv_PriceChanges::ParsePriceChangeLine(line, why);
        if (!change && why.isEmpty()) zolFuzz::Fail(QStringLiteral("a refused price change without a reason"));
    }
}

void readArCodes(const QByteArray& payload) {
    static ArCodes exporter;
    const QString source = zolFuzz::Folder() + QStringLiteral("/HBAC0001.EXP");
    zolFuzz::WriteFile(source, payload);
    bool stopped = false;
    int leftOver = 0;
    // Any bytes at all count as a readable file here, so a negative count or a stop is a failure.
    // The left-over count is not judged.
    const qint64 records = exporter.CopyLines(source, nullptr, pellHub_Snd_ArCodes::ChangeCopy(), stopped, &leftOver);
    if (records < 0 || stopped) zolFuzz::Fail(QStringLiteral("the AR-code copy failed on a readable file"));
}

// Needs collect() to have run, since the packed and section seeds are built from its lists. Their
// index byte is the one the target reads back as the second byte of the input.
std::vector<QByteArray> seeds() {
    std::vector<QByteArray> out;
    for (size_t i = 0; i < modules().size(); ++i) {
        Module& m = *modules()[i];
        m.ClearRecord();
        rk_Packed::Writer w;
        m.Pack(w);
        // A second record makes the reader's loop go on past the first.
        m.Pack(w);
        out.push_back(zolFuzz::Seed(kPacked, char(i) + w.bytes()));
    }
    for (size_t i = 0; i < layouts().size(); ++i) {
        const LayoutRead& l = layouts()[i];
        l.module->ClearRecord();
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        C::SectionWriter w(b);
        w.section(*l.layout, *l.module);
        w.section(*l.layout, *l.module);
        out.push_back(zolFuzz::Seed(kSections, char(i) + b.data()));
    }
    // The leading \x01 selects the module and is not part of the text. -32768 is the lowest 16-bit
    // integer, and 922337203685477.5807 is the largest 64-bit integer taken with four decimals.
    out.push_back(zolFuzz::Seed(kValueLines, "\x01 12.5\r\n .5\r\n1/2/2024 1:02:03 PM\r\n-32768\r\n922337203685477.5807\r\n"));
    out.push_back(zolFuzz::Seed(kPriceChanges, "A1000001\tWidget\t1.25\t2.50\tEA\tY\r\nB2\tGone\t0\t0\tEA\tN\r\n"));
    out.push_back(zolFuzz::Seed(kArCodes, "\x00\r\nOLD001\r\nNEW001\r\n\x00\r\nOLD002\r\nNEW002\r\n"));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // SetUp calls this function only when ZOL_FUZZ_SEEDS is set, and then ends the process once
    // the seeds are written. Otherwise it returns without calling it, so collect() runs once
    // either way and the lists are not doubled.
    zolFuzz::SetUp(argc, argv, [] {
        collect();
        return seeds();
    });
    collect();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both selector bytes must be present; an input of exactly two bytes is a valid one with an
    // empty payload.
    if (size < 2) return 0;
    const QByteArray payload = zolFuzz::Bytes(data + 2, size - 2);
    switch (data[0] % kReaders) {
    case kPacked:
        readPacked(*modules()[data[1] % modules().size()], payload);
        break;
    case kSections:
        readSections(layouts()[data[1] % layouts().size()], payload);
        break;
    case kValueLines:
        readValueLines(*modules()[data[1] % modules().size()], payload);
        break;
    case kPriceChanges:
        readPriceChanges(payload);
        break;
    case kArCodes:
        readArCodes(payload);
        break;
    }
    return 0;
}
