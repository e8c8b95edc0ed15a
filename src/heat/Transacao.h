#include "data/Database.h"
#pragma once
// A transaction rolled back on destruction unless committed.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace qhs::heat {

class Transacao {
public:
    explicit Transacao(QSqlDatabase& db) : m_db(db)
    {
        m_ativa = data::beginTransaction(m_db);
        if (!m_ativa)
            m_erro = m_db.lastError().text();
    }
    ~Transacao()
    {
        if (m_ativa)
            m_db.rollback();
    }
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;
    bool iniciada() const { return m_ativa; }
    QString erroInicio() const { return m_erro; }
    // false with the driver's message in *erro when the commit fails.
    bool confirmar(QString* erro)
    {
        if (!m_db.commit()) {
            if (erro)
                *erro = m_db.lastError().text();
            return false;
        }
        m_ativa = false;
        return true;
    }

private:
    QSqlDatabase& m_db;
    bool m_ativa = false;
    QString m_erro;
};

}  // namespace qhs::heat
