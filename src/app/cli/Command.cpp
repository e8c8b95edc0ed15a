#include "app/cli/Command.h"

namespace qhs::cli {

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
