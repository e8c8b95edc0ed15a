#pragma once
// Exchange files: one table per file, read in either form the installed base
// writes (binary ADTG or XML, told apart by their content, whatever the file
// name says) and written in the XML form, which older installations load too.

#include "exchange/ExchangeTable.h"

#include <QByteArray>
#include <QString>

namespace qhs::exchange {

enum class ExchangeFormat { Unknown, Adtg, Xml };

ExchangeFormat sniffFormat(const QByteArray& bytes);

// Reads the bytes of an exchange file in the form they are in.
Result<ExchangeTable> readExchangeData(const QByteArray& bytes);

// Reads a file; the message names the file when it cannot be read.
Result<ExchangeTable> readExchangeFile(const QString& path);

// Writes the table in the XML form; the file appears whole or not at all.
Status writeExchangeFile(const QString& path, const ExchangeTable& table);

}  // namespace qhs::exchange
