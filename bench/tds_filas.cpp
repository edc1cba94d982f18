// 100,000 rows of mixed types fetched through Quillon's ODBC provider over the
// TDS endpoint (FreeTDS's ODBC driver underneath), beside FreeTDS's own bsqldb
// fetching the same query from the same endpoint. Target: Quillon within 1.3x.
//
//   build-release/bench/bench_tds_filas
//
// bsqldb is timed as a process (start, login, fetch, print to /dev/null); its
// start and login cost a few milliseconds of the total.
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ado/embedded/Embebido.h"
#include "ado/odbc/AjustesOdbc.h"
#include "ado/tds/TdsServidor.h"
#include "platform/Ini.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace {

constexpr int kFilas = 100000;
const QString kServidor = QStringLiteral("BENCHTDS");
const QString kConsulta = QStringLiteral("SELECT * FROM Mezcla");

QTemporaryDir& carpeta() {
    static QTemporaryDir dir;
    return dir;
}

void llenar() {
    ado::embedded::crearServidor(kServidor);
    ado::embedded::crearBase(kServidor, QStringLiteral("Prueba"));
    ado::embedded::crearLogin(kServidor, QStringLiteral("sa"), QStringLiteral("clave"), true);
    auto cn = ado::embedded::abrir(kServidor, QStringLiteral("Prueba"), QStringLiteral("sa"),
                                   QStringLiteral("clave"));
    cn->ejecutar(QStringLiteral("CREATE TABLE Mezcla (id int PRIMARY KEY, nombre nvarchar(40), "
                                "precio decimal(12,2), alta datetime, activo bit, "
                                "nota varchar(60), cantidad float)"),
                 0);
    cn->beginTrans();
    for (int desde = 0; desde < kFilas; desde += 1000) {
        QStringList filas;
        for (int i = desde; i < desde + 1000; ++i) {
            filas << QStringLiteral("(%1, N'Artículo %1', %2.%3, '2024-01-%4 10:%5:00', %6, "
                                    "'nota %1', %7)")
                         .arg(i)
                         .arg(i % 997)
                         .arg(i % 100, 2, 10, QLatin1Char('0'))
                         .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                         .arg(i % 60, 2, 10, QLatin1Char('0'))
                         .arg(i % 2)
                         .arg(i * 0.25);
        }
        cn->ejecutar(QStringLiteral("INSERT INTO Mezcla VALUES ") + filas.join(QLatin1Char(',')),
                     0);
    }
    cn->commitTrans();
}

ado::tds::ServidorTds& endpoint() {
    static std::unique_ptr<ado::tds::ServidorTds> e = [] {
        llenar();
        ado::tds::ConfiguracionTds c;
        c.puerto = 0;
        c.servidor = kServidor;
        auto s = std::make_unique<ado::tds::ServidorTds>(c);
        s->iniciar();
        return s;
    }();
    return *e;
}

void BM_QuillonOdbc(benchmark::State& state) {
    const int puerto = endpoint().puerto();
    ado::Connection cn;
    cn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=127.0.0.1,%1;Database =Prueba;UId=sa;"
                           "Pwd=clave;")
                .arg(puerto));
    for (auto _ : state) {
        auto rs = cn.Execute(kConsulta);
        long n = 0;
        for (; !rs->EOF_(); rs->MoveNext(), ++n) {
            for (int c = 0; c < rs->fields().Count(); ++c) {
                benchmark::DoNotOptimize(rs->fields().Item(c).Value());
            }
        }
        if (n != kFilas) {
            state.SkipWithError("wrong row count");
        }
    }
}

void BM_Bsqldb(benchmark::State& state) {
    const int puerto = endpoint().puerto();
    const QString entrada = carpeta().filePath(QStringLiteral("consulta.sql"));
    QFile f(entrada);
    f.open(QIODevice::WriteOnly);
    f.write(kConsulta.toUtf8() + "\ngo\n");
    f.close();
    for (auto _ : state) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TDSPORT"), QString::number(puerto));
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QStringLiteral("/dev/null"));
        p.start(QStringLiteral("bsqldb"),
                {QStringLiteral("-S"), QStringLiteral("127.0.0.1"), QStringLiteral("-U"),
                 QStringLiteral("sa"), QStringLiteral("-P"), QStringLiteral("clave"),
                 QStringLiteral("-D"), QStringLiteral("Prueba"), QStringLiteral("-i"), entrada});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError("bsqldb failed");
        }
    }
}

BENCHMARK(BM_QuillonOdbc)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK(BM_Bsqldb)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qputenv("QUILLON_DATOS", carpeta().filePath(QStringLiteral("datos")).toUtf8());
    qputenv("XDG_CONFIG_HOME", carpeta().filePath(QStringLiteral("config")).toUtf8());
    platform::EscribirIni(QString::fromLatin1(ado::odbc::kArchivoAjustes),
                          QString::fromLatin1(ado::odbc::kSeccionAjustes),
                          QString::fromLatin1(ado::odbc::kClaveDriverSqlServer),
                          QStringLiteral("FreeTDS"));
    platform::EscribirIni(QString::fromLatin1(ado::odbc::kArchivoAjustes),
                          QString::fromLatin1(ado::odbc::kSeccionAjustes),
                          QString::fromLatin1(ado::odbc::kClaveEncrypt), QStringLiteral("no"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
