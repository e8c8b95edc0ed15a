#pragma once
// Helpers shared by the tests: a scratch folder that becomes the current
// folder, a fresh database in it, and the path of the committed fixtures.

#include <QDir>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace qhs::test {

// Source tree root (QHS_SOURCE_DIR, set by ctest).
QString sourceDir();
// tests/fixtures/<name>
QString fixture(const QString& name);
// The simulator executable (qhs-cli), from QHS_SIM.
QString simulatorProgram();

// Command-line words for qhs-cli with the database after "--db" turned into
// the test engine's (a file stays a file under SQLite; see TestEngine.h,
// which installs the mapping in every test program that includes it).
using DbArgMapper = QString (*)(const QString&);
void setDbArgMapper(DbArgMapper mapper);
QStringList mapDbArgs(const QStringList& args);

// A temporary folder made current for the test's lifetime; the previous
// current folder is restored on destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

}  // namespace qhs::test
