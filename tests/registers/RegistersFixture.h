/*
 * Gives each register test a fresh database opened under its own connection name, with the schema
 * ensured, a data module over it, scripted dialogs, the scratch folder as program folder and an
 * empty picker script. TearDown undoes these in reverse order, so the next test starts clean. The
 * helpers run bound statements, count rows, insert companies and people, and write JPEG files of a
 * chosen size into the scratch folder.
 */
#pragma once
// A fresh working database, data module, scripted dialogs and program folder
// for each register test.

#include "TestSupport.h"
#include "data/DM.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "platform/Dialogs.h"
#include "registers/Pickers.h"
#include "registers/Pictures.h"
#include "TestEngine.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace qhs::registers::test {

class RegistersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter is shared by every test, so each connection gets a unique name
        // (registers_test_1, then registers_test_2, and so on) and a new database never reuses a
        // name an earlier test still holds.
        static int n = 0;
        m_conn = QStringLiteral("registers_test_%1").arg(++n);
        db = qhs::data::openDatabase(qhs::test::localDoBanco(scratch.file(QStringLiteral("Database/ibugttalvern.db"))), m_conn).value();
        ASSERT_TRUE(qhs::data::ensureSchema(db).isOk());
        dm = std::make_unique<qhs::data::DM>(db);
        dlg = &qhs::installScriptedDialogs();
        setProgramFolder(scratch.path());
        setPickerScript({});
    }
    void TearDown() override
    {
        setPickerScript({});
        setProgramFolder({});
        // The data module and the last handle on the connection are dropped before removeDatabase,
        // because Qt warns when a connection name is removed while it is still in use.
        dm.reset();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_conn);
    }

    // Runs a statement with bound values; fails the test on error.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q;
    }
    int count(const QString& table)
    {
        QSqlQuery q = exec(QStringLiteral("select count(*) from ") + table);
        // Returns -1 when the count query yields no row, so a failed statement shows up as a
        // mismatch instead of as zero.
        return q.next() ? q.value(0).toInt() : -1;
    }
    int addEmpresa(const QString& nome, const QString& tipo)
    {
        QSqlQuery q = exec(QStringLiteral("insert into tb_empresa (Empresa, Tipo) values (?, ?)"), {nome, tipo});
        return q.lastInsertId().toInt();
    }
    int addPessoa(const QString& nome, const QString& tipo, const QString& empresa)
    {
        QSqlQuery q = exec(QStringLiteral("insert into tb_avaliado (Nome, Tipo, Empresa) values (?, ?, ?)"), {nome, tipo, empresa});
        return q.lastInsertId().toInt();
    }
    // A JPEG file padded to exactly `bytes` bytes (data after the image's end
    // marker is ignored by readers).
    QString makeJpeg(const QString& name, qint64 bytes = 0)
    {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QByteArray data;
        QBuffer buf(&data);
        buf.open(QIODevice::WriteOnly);
        EXPECT_TRUE(img.save(&buf, "JPG"));
        // This only pads the file. A target at or below the encoded size leaves the image as it
        // is, so the default bytes = 0 keeps the natural size.
        if (bytes > data.size())
            data.append(QByteArray(bytes - data.size(), '\0'));
        const QString path = scratch.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }

    qhs::test::ScratchDir scratch;
    QSqlDatabase db;
    std::unique_ptr<qhs::data::DM> dm;
    qhs::ScriptedDialogs* dlg = nullptr;

private:
    QString m_conn;
};

}  // namespace qhs::registers::test
