#pragma once
// Received characters not yet consumed as lines. A line ends with the pair
// CR LF and only with it: a lone CR or a lone LF stays inside the line.

#include <QByteArray>
#include <optional>

namespace qhs::serial {

class LineBuffer {
public:
    void append(const QByteArray& bytes);
    void clear();
    // The next line without its CR LF (blank lines included), or nullopt when
    // no complete line is waiting.
    std::optional<QByteArray> takeLine();
    bool hasLine() const;
    // Bytes waiting (complete and incomplete lines).
    qsizetype size() const { return m_data.size() - m_pos; }
    QByteArray contents() const { return m_data.mid(m_pos); }

private:
    qsizetype findEnd() const;

    QByteArray m_data;
    qsizetype m_pos = 0;   // start of the unconsumed part
    mutable qsizetype m_scan = 0;  // where the search for CR LF resumes
};

}  // namespace qhs::serial
