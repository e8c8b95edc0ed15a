// qhs-cli "dos report": the dosimetry report of a stored evaluation as the
// options screen makes it (its initial choices, or a report profile applied),
// written as a PDF file. Exit status 0 on success, 1 when the report could
// not be made, 2 on usage.

#include "app/cli/Command.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "noise/BandasDb.h"
#include "noise/EvaluationQueries.h"
#include "noise/reports/DosReport.h"
#include "noise/reports/DosReportOptions.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <exception>

namespace qhs::cli {

namespace {

using namespace qhs::noise;
using namespace qhs::noise::reports;

const char* const kUsoReport = "dos report ID --pdf OUT [--profile NAME]";

int usar(Context& ctx)
{
    *ctx.err << "Uso: " << kUsoReport << Qt::endl;
    return 2;
}

int report(Context& ctx, const QStringList& args)
{
    qint64 id = 0;
    QString pdf;
    QString perfil;
    bool comPerfil = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--pdf" && i + 1 < args.size()) {
            pdf = args[++i];
        } else if (a == u"--profile" && i + 1 < args.size()) {
            perfil = args[++i];
            comPerfil = true;
        } else if (id == 0) {
            bool ok = false;
            id = a.toLongLong(&ok);
            if (!ok || id <= 0)
                return usar(ctx);
        } else {
            return usar(ctx);
        }
    }
    if (id == 0 || pdf.isEmpty())
        return usar(ctx);
    // Text and pictures are laid out with fonts, which need the GUI
    // application (offscreen is enough).
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        *ctx.err << "Este comando precisa do qhs-cli iniciado como aplicação gráfica (QT_QPA_PLATFORM=offscreen)."
                 << Qt::endl;
        return 1;
    }
    try {
        QSqlDatabase db = data::openDatabase(ctx.dbPath);
        data::ensureSchema(db);
        const QVariantMap cab = lerLinha(db, QStringLiteral("tb_dos_cab"), id);
        if (cab.isEmpty()) {
            *ctx.err << QString::fromUtf8(kMsgRegistroNaoEncontrado) << Qt::endl;
            return 1;
        }
        // As the evaluation screen does before opening the options.
        const StatusDos prep = prepararRelatorio(db, id);
        if (!prep.ok) {
            *ctx.err << prep.mensagem << Qt::endl;
            return 1;
        }
        OpcoesRelatorio o = opcoesIniciais(cab.value(QStringLiteral("modelo")).toString(),
                                           cab.value(QStringLiteral("analisefreq")).toInt(), cab);
        if (comPerfil) {
            QString erro;
            const auto p = lerPerfil(db, perfil, &erro);
            if (!p) {
                *ctx.err << (erro.isEmpty() ? QString::fromUtf8(kMsgPerfilNaoEncontrado) : erro) << Qt::endl;
                return 1;
            }
            aplicarPerfil(*p, o);
        }
        QTemporaryDir imagens;
        AmbienteRelatorio amb;
        amb.appDir = QCoreApplication::applicationDirPath();
        amb.pastaImagens = imagens.path();
        amb.copiaPdf = false;
        const ResultadoImpressao r = imprimirRelatorioDos(db, id, o, amb);
        if (!r.ok) {
            *ctx.err << r.erro << Qt::endl;
            return 1;
        }
        if (!r.impresso) {
            *ctx.err << "Nenhum dosímetro selecionado: nada foi impresso." << Qt::endl;
            return 1;
        }
        QString erro;
        if (!report::writePdf(r.documento, pdf, &erro, QString::fromUtf8(kCaptionRelatorio))) {
            *ctx.err << erro << Qt::endl;
            return 1;
        }
        *ctx.out << pdf << ": " << r.paginas << " páginas" << Qt::endl;
        return 0;
    } catch (const std::exception& e) {
        *ctx.err << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
}

}  // namespace

void registerDosReportCommands(Registry& r)
{
    r.add(QStringLiteral("dos report"), QString::fromLatin1(kUsoReport), report);
}

}  // namespace qhs::cli
