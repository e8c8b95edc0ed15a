#include "platform/Keyring.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace qhs::keyring {

namespace {

// How long a keyring may take to answer the probe of available().
constexpr int kProbeMs = 2000;
// How long a store, lookup or removal may take: long enough for the user to
// type the keyring's own password when the desktop asks for it.
constexpr int kCallMs = 60000;

QString program()
{
    return QStandardPaths::findExecutable(QStringLiteral("secret-tool"));
}

// The Secret Service lives on the session's message bus. Without one,
// secret-tool would try to start a bus of its own (and fail, or hang under
// some X servers): nothing is run then.
bool sessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

QStringList attributes(const QString& service, const QString& account)
{
    return {QStringLiteral("service"), service, QStringLiteral("account"), account};
}

struct Run {
    bool started = false;
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs secret-tool with args, writes input (possibly empty) to its standard
// input and closes it, waits at most timeoutMs. A program still running then is
// killed.
Run run(const QString& prog, const QStringList& args, QByteArray input, int timeoutMs)
{
    Run r;
    QProcess p;
    p.setProgram(prog);
    p.setArguments(args);
    p.start(QIODevice::ReadWrite);
    if (!p.waitForStarted(timeoutMs))
        return r;
    r.started = true;
    if (!input.isEmpty())
        p.write(input);
    input.fill('\0');  // our copy of the secret does not linger in memory
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        return r;
    }
    r.finished = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return r;
}

// The program, or why the keyring cannot be reached.
Result<QString> reachable()
{
    const QString prog = program();
    if (prog.isEmpty())
        return Status::error(QStringLiteral("O programa secret-tool não está instalado (pacote libsecret-tools)."));
    if (!sessionBus())
        return Status::error(QStringLiteral("Não há sessão do desktop com chaveiro (barramento D-Bus da sessão)."));
    return prog;
}

Status failure(const Run& r, const QString& what)
{
    if (!r.started)
        return Status::error(QStringLiteral("Não foi possível executar o secret-tool para %1.").arg(what));
    if (!r.finished)
        return Status::error(QStringLiteral("O chaveiro não respondeu a tempo para %1.").arg(what));
    return Status::error(QStringLiteral("O chaveiro recusou %1: %2")
                             .arg(what, r.err.isEmpty() ? QStringLiteral("código %1").arg(r.exitCode) : r.err));
}

}  // namespace

bool available()
{
    const Result<QString> prog = reachable();
    if (!prog)
        return false;
    // A lookup of a pair nobody stores: found or not, an answer without an
    // error message means the keyring is there and unlocked enough to answer.
    const Run r = run(*prog, QStringList{QStringLiteral("lookup")}
                                 + attributes(QStringLiteral("qhs-sonda"), QStringLiteral("sonda")),
                      {}, kProbeMs);
    return r.finished && (r.exitCode == 0 || (r.exitCode == 1 && r.err.isEmpty()));
}

Status store(const QString& service, const QString& account, const QString& secret)
{
    const Result<QString> prog = reachable();
    if (!prog)
        return prog.status();
    const QStringList args = QStringList{QStringLiteral("store"),
                                         QStringLiteral("--label=QHS: banco de dados %1").arg(account)}
                             + attributes(service, account);
    const Run r = run(*prog, args, secret.toUtf8(), kCallMs);
    if (r.finished && r.exitCode == 0)
        return Status::ok();
    return failure(r, QStringLiteral("guardar a senha"));
}

Result<QString> lookup(const QString& service, const QString& account)
{
    const Result<QString> prog = reachable();
    if (!prog)
        return prog.status();
    Run r = run(*prog, QStringList{QStringLiteral("lookup")} + attributes(service, account), {}, kCallMs);
    if (r.finished && r.exitCode == 0) {
        QString secret = QString::fromUtf8(r.out);
        r.out.fill('\0');
        return secret;
    }
    if (r.finished && r.exitCode == 1 && r.err.isEmpty())
        return QString();  // nothing kept under this pair
    return failure(r, QStringLiteral("ler a senha"));
}

Status remove(const QString& service, const QString& account)
{
    const Result<QString> prog = reachable();
    if (!prog)
        return prog.status();
    const Run r = run(*prog, QStringList{QStringLiteral("clear")} + attributes(service, account), {}, kCallMs);
    if (r.finished && (r.exitCode == 0 || (r.exitCode == 1 && r.err.isEmpty())))
        return Status::ok();
    return failure(r, QStringLiteral("apagar a senha"));
}

}  // namespace qhs::keyring
