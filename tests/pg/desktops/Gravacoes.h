#pragma once
// One small store of each instrument for the tests of several desktops: the
// store itself and the rows each of its tables holds once it is whole.

#include "TestSupport.h"
#include "../../noise/records/records_test_util.h"

#include "heat/CalorvaStore.h"
#include "noise/DosStore.h"
#include "vibration/VibStore.h"

#include <QFile>
#include <QSqlQuery>

#include <functional>
#include <map>
#include <ostream>
#include <string>

namespace qhs::test {

// Lines of a vibration fixture (CR LF ended, Latin-1).
inline QStringList vibFixture(const QString& nome)
{
    QFile f(fixture(QStringLiteral("vibration/") + nome));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "fixture missing: " << f.fileName().toStdString();
        return {};
    }
    QStringList linhas = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    while (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

// A heat monitor's memory: three readings of bar IBU0000000001, then two
// tag points (the cut falls on the first point, after the readings).
inline heat::StagingMonitor memoriaCalor()
{
    heat::StagingMonitor st;
    st.regua = QStringLiteral("IBU0000000001");
    for (int i = 0; i < 3; ++i) {
        heat::LeituraMonitor l;
        l.data = QDate(2024, 3, 12);
        l.hora = QTime(8, i, 0);
        l.tempBS = 25.0 + i;
        l.tempBU = 20.0;
        l.tempBG = 30.0;
        l.umidade = 60.0;
        st.leituras.push_back(l);
    }
    st.pontos.push_back({QDate(2024, 3, 12), QTime(8, 0, 30), QStringLiteral("0000000A1B2C"), QStringLiteral("E")});
    st.pontos.push_back({QDate(2024, 3, 12), QTime(8, 2, 30), QStringLiteral("0000000A1B2C"), QStringLiteral("S")});
    return st;
}

struct Gravacao {
    const char* nome;
    const char* tabelaCortada;  // the server ends the session at its first row
    // Rows each table holds after the whole store (counted in the fixture).
    std::map<std::string, int> linhas;
    std::function<Status(QSqlDatabase&)> gravar;
};

inline void PrintTo(const Gravacao& g, std::ostream* os) { *os << g.nome; }

inline const Gravacao kGravacoes[] = {
    // classic_small.txt: 3 "L*" readings, 4 "E*" events, one "R#" result.
    {"dosimetria", "tb_dos_lei",
     {{"tb_dos_cab", 1}, {"tb_dos_eve", 4}, {"tb_dos_lei", 3}, {"tb_dos_res", 1}},
     [](QSqlDatabase& db) {
         return noise::importDosDownload(db, recordFixture(QStringLiteral("classic_small.txt")),
                                         noise::DosFormat::Classic, classicOptions())
             .status();
     }},
    // legado_ab.txt: 2 "L#" history rows, 2 "E#" events, one "C#", one "F#", one "G#".
    {"vibracao", "tb_vib_med",
     {{"tb_vib_cab", 1}, {"tb_vib_eve", 2}, {"tb_vib_med", 2}, {"tb_vib_res_c", 1}, {"tb_vib_res_f", 1}, {"tb_vib_gps", 1}},
     [](QSqlDatabase& db) {
         return vibration::importVibLines(db, vibFixture(QStringLiteral("legado_ab.txt")),
                                          vibration::VibDialect::Legado)
             .status();
     }},
    {"calor", "tb_ponto",
     {{"tb_temperatura", 3}, {"tb_ponto", 2}},
     [](QSqlDatabase& db) { return heat::gravarMonitor(db, memoriaCalor()).status(); }},
};

inline int contar(QSqlDatabase& db, const std::string& tabela)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select count(*) from %1").arg(QString::fromStdString(tabela))) && q.next()
               ? q.value(0).toInt()
               : -1;
}

}  // namespace qhs::test
