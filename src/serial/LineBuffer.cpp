#include "serial/LineBuffer.h"

namespace qhs::serial {

void LineBuffer::append(const QByteArray& bytes)
{
    // Drop the consumed head once it dominates, so a long download does not
    // keep every byte it has seen.
    if (m_pos > 65536 && m_pos > m_data.size() / 2) {
        m_data.remove(0, m_pos);
        m_scan -= m_pos;
        m_pos = 0;
    }
    m_data.append(bytes);
}

void LineBuffer::clear()
{
    m_data.clear();
    m_pos = 0;
    m_scan = 0;
}

qsizetype LineBuffer::findEnd() const
{
    // A CR at the very end may still be followed by its LF: resume there.
    qsizetype from = qMax(m_pos, m_scan);
    const qsizetype at = m_data.indexOf("\r\n", from);
    if (at < 0)
        m_scan = qMax(m_pos, m_data.size() - 1);
    return at;
}

bool LineBuffer::hasLine() const
{
    return findEnd() >= 0;
}

std::optional<QByteArray> LineBuffer::takeLine()
{
    const qsizetype at = findEnd();
    if (at < 0)
        return std::nullopt;
    QByteArray line = m_data.mid(m_pos, at - m_pos);
    m_pos = at + 2;
    m_scan = m_pos;
    if (m_pos == m_data.size())
        clear();
    return line;
}

}  // namespace qhs::serial
