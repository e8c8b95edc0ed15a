#include "platform/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <sys/statvfs.h>

namespace qhs::shell {

namespace {
Opener& opener()
{
    static Opener o;
    return o;
}
}  // namespace

void setOpener(Opener o)
{
    opener() = std::move(o);
}

QString messageFor(int code)
{
    switch (code) {
    case 2: return QStringLiteral("Arquivo não encontrado.");
    case 3: return QStringLiteral("Caminho não encontrado.");
    case 5: return QStringLiteral("Windows 95 somente: O sistema operando negou o acesso ao arquivo especificado.");
    case 8: return QStringLiteral("Windows 95 somente: Não havia memória suficiente para terminar a operação.");
    case 11: return QStringLiteral("O arquivo .EXE não é válido(non-Win32 .EXE or error in .EXE image).");
    case 26: return QStringLiteral("Uma violação decompartilhamento ocorreu.");
    case 27: return QStringLiteral("O nome do arquivo está incompleto ou inválido.");
    case 28: return QStringLiteral("A transação do DDE não pode ser completada porque o tempo expirou.");
    case 29: return QStringLiteral("A transação do DDE falhou.");
    case 30: return QStringLiteral("A transação do DDE não pode ser completada porque outras transações do DDE foram processadas.");
    case 31: return QStringLiteral("Não há nenhum aplicação associada com a extensão dada do nome de arquivo.");
    case 32: return QStringLiteral("Windows 95 somente: A biblioteca especificada da ligação dinamica não foi encontrada.");
    default: return {};
    }
}

Status execFile(const QString& file)
{
    int code = kOpened;
    const QFileInfo fi(file);
    if (file.trimmed().isEmpty())
        code = kBadFileName;
    else if (!fi.absoluteDir().exists())
        code = kPathNotFound;
    else if (!fi.exists())
        code = kFileNotFound;
    else if (!opener() || !opener()(fi.absoluteFilePath()))
        code = kNoAssociation;
    const QString msg = messageFor(code);
    return msg.isEmpty() ? Status::ok() : Status::warning(msg);
}

QString volumeSerial(const QString& path)
{
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("00000000");
    const auto serial = static_cast<quint32>(st.f_fsid ^ (quint64(st.f_fsid) >> 32));
    return QStringLiteral("%1").arg(serial, 8, 16, QLatin1Char('0')).toUpper();
}

}  // namespace qhs::shell
