#include "app/cli/Command.h"

#include "data/Database.h"
#include "data/Schema.h"

#include <exception>

namespace qhs::cli {

std::optional<QSqlDatabase> openWorkingDatabase(Context& ctx)
{
    try {
        QSqlDatabase db = data::openDatabase(ctx.dbPath);
        data::ensureSchema(db);
        return db;
    } catch (const std::exception& e) {
        *ctx.err << "Falha ao abrir o banco de dados: " << QString::fromUtf8(e.what()) << Qt::endl;
        return std::nullopt;
    }
}

int withDatabase(Context& ctx, const std::function<int(QSqlDatabase&)>& fn)
{
    auto db = openWorkingDatabase(ctx);
    if (!db)
        return 1;
    try {
        return fn(*db);
    } catch (const std::exception& e) {
        *ctx.err << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
}

void Registry::add(const QString& name, const QString& usage, CommandFn fn)
{
    m_commands[name] = Command{usage, std::move(fn)};
}

const Command* Registry::find(QStringList& args) const
{
    for (int words = 2; words >= 1; --words) {
        if (args.size() < words)
            continue;
        const QString name = args.mid(0, words).join(u' ');
        auto it = m_commands.find(name);
        if (it != m_commands.end()) {
            args = args.mid(words);
            return &it->second;
        }
    }
    return nullptr;
}

QStringList Registry::usages() const
{
    QStringList lines;
    for (const auto& [name, cmd] : m_commands)
        lines << QStringLiteral("  qhs-cli [--db PATH] ") + cmd.usage;
    return lines;
}

}  // namespace qhs::cli
