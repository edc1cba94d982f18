// Removing a custom column from a table of 1,000,000 rows: the designer's
// rebuild (definition read from the database, script, runner stopping at the
// first error) against SQLite's own ALTER TABLE ... DROP COLUMN on a copy of the
// same file. One run each; the peak memory of this process is reported too.
#include "ado/Connection.h"
#include "ado/Lanzamiento.h"
#include "ado/embedded/Embebido.h"
#include "ado/embedded/Funciones.h"
#include "app/Inicio.h"
#include "db/DB_Dll.h"
#include "designer/LectorDefinicion.h"
#include "designer/Reconstruccion.h"
#include "scripts/Ejecutar.h"
#include "ui/OperadorGuionado.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kFilas = 1000000;
const QString kServidor = QStringLiteral("BANCO");
const QString kBase = QStringLiteral("BANCO");
const QString kClave = QStringLiteral("Clave.Banco1");

QString archivoBase() {
    return QDir(ado::embedded::raizDatos())
        .filePath(kServidor + QStringLiteral("/") + kBase + QStringLiteral(".sqlite"));
}

void sqlite(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error);
        std::exit(1);
    }
}

// The engine's collation and functions, so that SQLite reads the file as the
// engine wrote it (both sides of the comparison use them).
sqlite3* abrirDirecto(const QString& ruta) {
    static ado::embedded::Sesion sesion{QStringLiteral("admin"), kBase, kServidor, 0};
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(ruta).constData(), &db);
    ado::embedded::registrarFunciones(db, &sesion);
    return db;
}

// The table as the family ships it, with three custom columns (a default and a
// rule among them), created through the engine; the rows go in with SQLite's
// own bulk insert to save time.
void prepararDatos() {
    ado::embedded::crearServidor(kServidor);
    ado::embedded::crearBase(kServidor, kBase);
    ado::embedded::crearLogin(kServidor, QStringLiteral("admin"), kClave, true);
    {
        ado::Connection cn;
        cn.Open(ado::cadenaSqlServer({kServidor, kBase, {}, {}}), QStringLiteral("admin"), kClave);
        for (const char* sql : {
                 "CREATE TABLE dbo.MA_VEHICULOS (Codigo nvarchar(25) NOT NULL, Matricula "
                 "nvarchar(20) NULL, Modelo nvarchar(50) NULL, Serie nvarchar(20) NULL, "
                 "Descripcion nvarchar(150) NULL, Ubicacion nvarchar(150) NULL, Caracteristicas "
                 "ntext NULL, Imagen image NULL) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]",
                 "ALTER TABLE dbo.MA_VEHICULOS ADD CONSTRAINT PK_MA_VEHICULOS PRIMARY KEY "
                 "NONCLUSTERED (Codigo) ON [PRIMARY]",
                 "CREATE NONCLUSTERED INDEX IX_MA_VEHICULOS ON dbo.MA_VEHICULOS (Matricula)",
                 "CREATE NONCLUSTERED INDEX IX_MA_VEHICULOS_1 ON dbo.MA_VEHICULOS (Modelo)",
                 "ALTER TABLE dbo.MA_VEHICULOS ADD P_Km int Null  CONSTRAINT DF_MA_VEHICULOS_P_Km "
                 "DEFAULT (0)",
                 "ALTER TABLE dbo.MA_VEHICULOS ADD P_Color nvarchar(20) Null ",
                 "ALTER TABLE dbo.MA_VEHICULOS ADD P_Alta datetime Null ",
             }) {
            cn.Execute(QString::fromLatin1(sql));
        }
        cn.Execute(QStringLiteral(
            " CREATE TRIGGER FMT_MA_VEHICULOS_P_Km ON [MA_VEHICULOS]\r\n FOR INSERT, UPDATE AS "
            "\r\n IF EXISTS (SELECT * FROM Inserted WHERE NOT (P_Km > -1))\r\n BEGIN RAISERROR "
            "('Km invalido',16,1) ROLLBACK TRANSACTION END"));
        cn.Close();
    }
    sqlite3* db = abrirDirecto(archivoBase());
    sqlite(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO MA_VEHICULOS (Codigo, Matricula, Modelo, Serie, Descripcion, "
                       "Ubicacion, P_Km, P_Color) VALUES (?1, ?2, ?3, ?4, ?5, 'Deposito central', "
                       "?6, ?7)",
                       -1, &st, nullptr);
    for (int i = 0; i < kFilas; ++i) {
        const QByteArray codigo = QByteArray::number(i).rightJustified(9, '0');
        const QByteArray matricula = "AB" + QByteArray::number(i % 99991);
        const QByteArray modelo = "Modelo " + QByteArray::number(i % 37);
        const QByteArray descripcion = "Unidad de la flota numero " + QByteArray::number(i);
        sqlite3_bind_text(st, 1, codigo.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, matricula.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, modelo.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, codigo.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, descripcion.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 6, i % 250000);
        sqlite3_bind_text(st, 7, (i % 3) ? "Blanco" : "Rojo", -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite(db, "COMMIT");
    sqlite(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close(db);
    for (const QString& copia : {QStringLiteral(".copia"), QStringLiteral(".reconstruida")}) {
        QFile::remove(archivoBase() + copia);
        QFile::copy(archivoBase(), archivoBase() + copia);
    }
}

long picoKb() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
}

double msQuillon = 0;
double msSqlite = 0;
double msReconstruccionSqlite = 0;

void BM_QuitarCampoQuillon(benchmark::State& state) {
    ui::OperadorGuionado operador;
    operador.aceptarAvisos(true);
    ui::OperadorEnUso enUso(operador);
    const QString lanzamiento =
        ado::textoLanzamiento({kServidor, kBase, QStringLiteral("admin"), kClave});
    if (!app::AbrirConexionPrincipal(lanzamiento, QString(), 3)) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer reloj;
        reloj.start();
        const designer::DefinicionTabla def =
            designer::leerDefinicion(db::principal(), QStringLiteral("MA_VEHICULOS"));
        const QString ruta = QDir(QDir::tempPath()).filePath(QStringLiteral("ScriptMantBanco.TXT"));
        bool permitir = true;
        const scripts::ResultadoEjecutar r = designer::correrReconstruccion(
            designer::lotesQuitarCampo(def, QStringLiteral("P_Color")), ruta, permitir);
        msQuillon = static_cast<double>(reloj.nsecsElapsed()) / 1e6;
        state.SetIterationTime(msQuillon / 1000);
        if (r.detenido) {
            state.SkipWithError(r.descripcionError.toStdString().c_str());
        }
    }
    state.counters["pico_MB"] = static_cast<double>(picoKb()) / 1024.0;
}

void BM_QuitarCampoSqlite(benchmark::State& state) {
    sqlite3* db = abrirDirecto(archivoBase() + QStringLiteral(".copia"));
    sqlite(db, "PRAGMA journal_mode=WAL");
    sqlite(db, "PRAGMA synchronous=NORMAL");
    for (auto _ : state) {
        QElapsedTimer reloj;
        reloj.start();
        sqlite(db, "ALTER TABLE MA_VEHICULOS DROP COLUMN P_Color");
        msSqlite = static_cast<double>(reloj.nsecsElapsed()) / 1e6;
        state.SetIterationTime(msSqlite / 1000);
    }
    sqlite3_close(db);
}

// The least any rebuild costs: the same steps written straight for SQLite, with
// plain types and binary comparisons (SQLite's fastest index builds), no
// catalogue, no T-SQL, no runner. DROP COLUMN rewrites the rows and keeps the
// indexes; a rebuild must build the primary key and both indexes again.
void BM_ReconstruccionSqlite(benchmark::State& state) {
    sqlite3* db = abrirDirecto(archivoBase() + QStringLiteral(".reconstruida"));
    sqlite(db, "PRAGMA journal_mode=WAL");
    sqlite(db, "PRAGMA synchronous=NORMAL");
    sqlite(db, "PRAGMA threads=2");  // as the engine sorts
    sqlite(db, "PRAGMA secure_delete=FAST");
    for (auto _ : state) {
        QElapsedTimer reloj;
        reloj.start();
        sqlite(db,
               "BEGIN;"
               "CREATE TABLE Tmp_MA_VEHICULOS (Codigo TEXT NOT NULL, Matricula TEXT, Modelo TEXT, "
               "Serie TEXT, Descripcion TEXT, Ubicacion TEXT, Caracteristicas TEXT, Imagen BLOB, "
               "P_Km INTEGER DEFAULT 0, P_Alta TEXT);"
               "INSERT INTO Tmp_MA_VEHICULOS SELECT Codigo, Matricula, Modelo, Serie, Descripcion, "
               "Ubicacion, Caracteristicas, Imagen, P_Km, P_Alta FROM MA_VEHICULOS;"
               "DROP TABLE MA_VEHICULOS;"
               "ALTER TABLE Tmp_MA_VEHICULOS RENAME TO MA_VEHICULOS;"
               "CREATE UNIQUE INDEX PK_MA_VEHICULOS ON MA_VEHICULOS (Codigo);"
               "CREATE INDEX IX_MA_VEHICULOS ON MA_VEHICULOS (Matricula);"
               "CREATE INDEX IX_MA_VEHICULOS_1 ON MA_VEHICULOS (Modelo);"
               "COMMIT;");
        msReconstruccionSqlite = static_cast<double>(reloj.nsecsElapsed()) / 1e6;
        state.SetIterationTime(msReconstruccionSqlite / 1000);
    }
    sqlite3_close(db);
}

BENCHMARK(BM_QuitarCampoQuillon)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuitarCampoSqlite)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReconstruccionSqlite)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir raiz;
    qputenv("QUILLON_DATOS", QFile::encodeName(raiz.path()));
    // The rows are made in a child process, so this process's peak memory is
    // the removal's own.
    const pid_t hijo = fork();
    if (hijo == 0) {
        prepararDatos();
        std::_Exit(0);
    }
    int estado = 0;
    waitpid(hijo, &estado, 0);
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
        std::fprintf(stderr, "could not prepare the data\n");
        return 1;
    }
    QCoreApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("quillon %.0f ms, sqlite DROP COLUMN %.0f ms, ratio %.2f, peak %.1f MB\n",
                msQuillon, msSqlite, msSqlite > 0 ? msQuillon / msSqlite : 0.0,
                static_cast<double>(picoKb()) / 1024.0);
    std::printf("the same rebuild straight in SQLite %.0f ms, ratio to DROP COLUMN %.2f\n",
                msReconstruccionSqlite, msSqlite > 0 ? msReconstruccionSqlite / msSqlite : 0.0);
    return 0;
}
