// dos import-txt: loads a dosimeter text copy back into the database.

#include "app/cli/Command.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "noise/DosTextCopy.h"

#include <exception>

namespace qhs::cli {

namespace {

int importTxt(Context& ctx, const QStringList& args)
{
    QString file, serial, firmware;
    bool haveSerial = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--serial" && i + 1 < args.size()) {
            serial = args[++i];
            haveSerial = true;
        } else if (a == u"--firmware" && i + 1 < args.size()) {
            firmware = args[++i];
        } else if (!a.startsWith(u"--") && file.isEmpty()) {
            file = a;
        } else {
            file.clear();
            haveSerial = false;
            break;
        }
    }
    if (file.isEmpty() || !haveSerial) {
        *ctx.err << "Uso: dos import-txt FILE --serial DIGITS10 [--firmware TEXT]" << Qt::endl;
        return 2;
    }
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
    if (!r.ok()) {
        *ctx.err << "Falha ao importar o arquivo TXT.\n" << r.store.error << Qt::endl;
        return 1;
    }
    *ctx.out << r.store.numArquivo << " ok " << r.store.headerId << Qt::endl;
    if (!r.store.calibrationWarning.isEmpty()) {
        QString w = r.store.calibrationWarning;
        w.replace(u'\r', u' ');
        *ctx.err << "Aviso: " << w << Qt::endl;
    }
    *ctx.err << "Resumo: " << r.lineCount << " linhas importadas do arquivo (" << r.kind << ")." << Qt::endl;
    return 0;
}

}  // namespace

void registerDosRecordCommands(Registry& r)
{
    r.add(QStringLiteral("dos import-txt"),
          QStringLiteral("dos import-txt FILE --serial DIGITS10 [--firmware TEXT]   carrega uma copia TXT do Acudose"),
          importTxt);
}

}  // namespace qhs::cli
