// libFuzzer target: the readers of exchange files, which come from other
// installations (binary ADTG and XML rowset forms).
//
// Input: the first byte chooses the reader (0: by content, 1: ADTG, 2: XML);
// the rest is the file. For ADTG inputs without the header, a minimal header
// is put in front so that the fuzzer reaches the parts after it.
//
// Besides crashes and sanitizer reports, the target checks that the XML
// reader's fast rows and Qt's stream reader alone give the same table or the
// same message (input 2), and what a read table promises: every row has one value per column and every value has its
// column's form; a table that reads also goes through the XML writer and
// reads back the same (or the writer refuses it with a message).
//
//   CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja
//   cmake --build build-fuzz --target fuzz_exchange_readers
//   mkdir -p build-fuzz/corpus
//   build-fuzz/bin/fuzz_exchange_readers -max_total_time=300 -max_len=8192 -timeout=10 \
//       build-fuzz/corpus fuzz/corpus/exchange

#include "exchange/AdtgReader.h"
#include "exchange/ExchangeFile.h"
#include "exchange/RowsetXml.h"

#include <QByteArray>
#include <QDateTime>
#include <cstdint>
#include <cstdlib>

using namespace qhs::exchange;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool hasForm(ColumnType t, const QVariant& v)
{
    if (!v.isValid())
        return true;
    switch (t) {
    case ColumnType::Integer: return v.metaType().id() == QMetaType::LongLong;
    case ColumnType::Double: return v.metaType().id() == QMetaType::Double;
    case ColumnType::Text: return v.metaType().id() == QMetaType::QString;
    case ColumnType::DateTime: return v.metaType().id() == QMetaType::QDateTime && v.toDateTime().isValid();
    case ColumnType::Bool: return v.metaType().id() == QMetaType::Bool;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    qhs::Result<ExchangeTable> t = qhs::Status::error(QStringLiteral("-"));
    switch (data[0] % 3) {
    case 0: t = readExchangeData(bytes); break;
    case 1:
        if (!looksLikeAdtg(bytes))
            bytes.prepend(QByteArray::fromHex("010754472100000000"));
        t = readAdtg(bytes);
        break;
    default: {
        // The fast rows against the stream reader alone: the same table, or the same message.
        t = readRowsetXml(bytes);
        const qhs::Result<ExchangeTable> general = readRowsetXmlGeneral(bytes);
        check(t.isOk() == general.isOk());
        check(t.isOk() ? sameTable(*t, *general) : t.message() == general.message());
        break;
    }
    }
    if (!t) {
        check(!t.message().isEmpty() && t.status().severity() == qhs::Severity::Error);
        return 0;
    }
    const ExchangeTable& table = *t;
    check(table.columnCount() > 0);
    for (int r = 0; r < table.rowCount(); ++r) {
        check(table.row(r).size() == table.columnCount());
        for (int c = 0; c < table.columnCount(); ++c)
            check(hasForm(table.columns()[c].type, table.value(r, c)));
    }
    for (const Column& c : table.columns())
        check(table.indexOf(c.name) >= 0 && !c.name.trimmed().isEmpty());

    const qhs::Result<QByteArray> xml = writeRowsetXml(table);
    if (!xml) {
        check(!xml.message().isEmpty());
        return 0;
    }
    const qhs::Result<ExchangeTable> back = readRowsetXml(*xml);
    check(back.isOk());
    check(back->sameAs(table));
    return 0;
}
