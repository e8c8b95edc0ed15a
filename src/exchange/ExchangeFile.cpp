/*
 * Entry points for exchange files. The content of the bytes, not the file name, picks the ADTG or
 * XML reader. Reading a file adds a size limit and puts the file name in front of every message.
 * Writing always goes through the XML writer into a QSaveFile.
 */
#include "exchange/ExchangeFile.h"

#include "exchange/AdtgReader.h"
#include "exchange/RowsetXml.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qhs::exchange {

namespace {

// A file larger than this is not an exchange file of one evaluation.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

}  // namespace

ExchangeFormat sniffFormat(const QByteArray& bytes)
{
    // The ADTG test comes first. An input that passes neither test, an empty one included, is
    // Unknown.
    if (looksLikeAdtg(bytes))
        return ExchangeFormat::Adtg;
    if (looksLikeXml(bytes))
        return ExchangeFormat::Xml;
    return ExchangeFormat::Unknown;
}

Result<ExchangeTable> readExchangeData(const QByteArray& bytes)
{
    switch (sniffFormat(bytes)) {
    case ExchangeFormat::Adtg: return readAdtg(bytes);
    case ExchangeFormat::Xml: return readRowsetXml(bytes);
    case ExchangeFormat::Unknown: break;
    }
    // An empty input is told apart from an unrecognised one only for the sake of the message.
    if (bytes.isEmpty())
        return Status::error(QStringLiteral("Arquivo de intercâmbio vazio."));
    return Status::error(QStringLiteral("Arquivo de intercâmbio em formato desconhecido (nem ADTG nem XML)."));
}

Result<ExchangeTable> readExchangeFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Status::error(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(name, f.errorString()));
    // The size is checked before readAll, so a file above 1 GiB is never loaded into memory.
    if (f.size() > kMaxFileBytes)
        return Status::error(QStringLiteral("O arquivo %1 é grande demais para um arquivo de intercâmbio.").arg(name));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return Status::error(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(name, f.errorString()));
    Result<ExchangeTable> t = readExchangeData(bytes);
    // A reader's message gets the file name in front of it, as in "name: message".
    if (!t)
        return t.status().prefixed(name + QStringLiteral(": "));
    return t;
}

Status writeExchangeFile(const QString& path, const ExchangeTable& table)
{
    const QString name = QFileInfo(path).fileName();
    Result<QByteArray> xml = writeRowsetXml(table);
    if (!xml)
        return xml.status().prefixed(name + QStringLiteral(": "));
    QSaveFile f(path);
    // Nothing reaches the path unless commit succeeds, so a failed open or a short write leaves
    // any existing file untouched.
    if (!f.open(QIODevice::WriteOnly) || f.write(*xml) != xml->size() || !f.commit())
        return Status::error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(name, f.errorString()));
    return Status::ok();
}

}  // namespace qhs::exchange
