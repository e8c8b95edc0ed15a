/*
 * Resolves the source tree and the simulator program from environment variables with fallbacks,
 * and holds one process-wide mapper for the value after each --db in qhs-cli arguments. ScratchDir
 * makes a temporary folder current and restores the previous one.
 */
#include "TestSupport.h"

#include <QCoreApplication>

namespace qhs::test {

QString sourceDir()
{
    const QByteArray env = qgetenv("QHS_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(".") : QString::fromLocal8Bit(env);
}

QString fixture(const QString& name)
{
    return sourceDir() + QStringLiteral("/tests/fixtures/") + name;
}

QString simulatorProgram()
{
    const QByteArray env = qgetenv("QHS_SIM");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QCoreApplication::applicationDirPath() + QStringLiteral("/qhs-cli");
}

namespace {
DbArgMapper g_dbArgMapper = nullptr;
}

void setDbArgMapper(DbArgMapper mapper)
{
    g_dbArgMapper = mapper;
}

QStringList mapDbArgs(const QStringList& args)
{
    QStringList out = args;
    if (!g_dbArgMapper)
        return out;
    // A trailing "--db" without a value stays as it is; after mapping, the index skips the value
    // so it is never read as a flag.
    for (qsizetype i = 0; i + 1 < out.size(); ++i)
        if (out[i] == QStringLiteral("--db")) {
            out[i + 1] = g_dbArgMapper(out[i + 1]);
            ++i;
        }
    return out;
}

ScratchDir::ScratchDir() : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
}

ScratchDir::~ScratchDir()
{
    QDir::setCurrent(m_previous);
}

}  // namespace qhs::test
