// dos import-txt: loads a dosimeter text copy back into the database.

#include "app/cli/Command.h"
#include "noise/DosTextCopy.h"
#include "noise/DosTextCopyMessages.h"

namespace qhs::cli {

namespace {

// The dialogs' CR LF line ends as a terminal's.
QString linhasTerminal(QString t)
{
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

int importTxt(Context& ctx, const Args& a)
{
    if (a.positional().size() != 1 || !a.isSet(QStringLiteral("serial")))
        return usage(ctx, a);
    const QString file = a.positional().first();
    const QString serial = a.value(QStringLiteral("serial"));
    const QString firmware = a.value(QStringLiteral("firmware"));
    if (!noise::isValidDosSerial(serial)) {
        *ctx.err << QString::fromUtf8(noise::kDosSerialInvalid) << Qt::endl;
        return 2;
    }

    auto opened = openWorkingDatabase(ctx);
    if (!opened)
        return 1;
    QSqlDatabase db = *opened;

    QTextStream* err = ctx.err;
    const auto log = [err](const QString& level, const QString& text) {
        *err << '[' << level << "] " << text << Qt::endl;
    };
    const noise::DosTextImportResult r = noise::importDosTextCopy(db, file, serial, firmware, log);
    const noise::DosTxtImportMessages m = noise::dosTxtImportMessages(r);
    if (!m.status) {
        *ctx.err << linhasTerminal(m.status.message()) << Qt::endl;
        return 1;
    }
    *ctx.out << r.store->numArquivo << " ok " << r.store->headerId << Qt::endl;
    if (!m.calibrationWarning.isEmpty())
        *ctx.err << "Aviso: " << QString(m.calibrationWarning).replace(u'\r', u' ') << Qt::endl;
    *ctx.err << m.summary << Qt::endl;
    return 0;
}

}  // namespace

void registerDosRecordCommands(Registry& r)
{
    r.add({QStringLiteral("dos import-txt"), QStringLiteral("FILE --serial DIGITS10 [--firmware TEXT]"),
           QStringLiteral("Carrega no banco de dados uma cópia TXT de avaliação do Acudose."),
           {option(QStringLiteral("serial"), QStringLiteral("DIGITS10")),
            option(QStringLiteral("firmware"), QStringLiteral("TEXT"))},
           importTxt});
}

}  // namespace qhs::cli
