// The lookup on a table of 1,000,000 articles with an index on its search
// column, through Lib_ClsCons3 and the list dialog's model on the demo server:
// opening the lookup (its query built and its first rows on screen) and a
// prefix search typed in the search box. Target: each under 20 ms median.
//
//   build-release/bench/bench_consulta
//   QUILLON_CAPTURA=consulta.png build-release/bench/bench_consulta   (also saves
//   the dialog after the search, drawn offscreen)
//
// The setup prints the search's statement as the engine runs it and SQLite's
// plan for it.
#include "ado/Lanzamiento.h"
#include "ado/demo/Demo.h"
#include "ado/embedded/Embebido.h"
#include "ado/embedded/Funciones.h"
#include "ado/embedded/Lexico.h"
#include "ado/embedded/RangoLike.h"
#include "ado/embedded/Traductor.h"
#include "app/ClavesPredeterminadas.h"
#include "app/Inicio.h"
#include "db/DB_Dll.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/ModeloConsulta.h"
#include "lookup/qt/Lib_FrmCons3.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QString kTabla = QStringLiteral("BENCH_ARTICULOS");
const QString kTexto = QStringLiteral("Articulo 2999");

void ejecutar(const QString& sql) {
    db::DB_Dll& base = db::principal();
    base.EjecutaConsultaSQL(sql);
    if (base.gCnn->errors().Count() > 0) {
        std::fprintf(stderr, "%s\n  -> %s\n", qPrintable(sql),
                     qPrintable(base.gCnn->errors().Item(0).Description));
        std::exit(1);
    }
}

// 1,000,000 articles "Articulo 0" ... "Articulo 999999" (in no particular
// order of insertion), made from a table of ten digits.
void prepararDatos() {
    const ado::Lanzamiento l = ado::demo::crear(QStringLiteral("Clave-Bench-1"),
                                                app::usuarioEstadisticas(),
                                                app::claveEstadisticas());
    if (!app::InicioSistema(false, ado::textoLanzamiento(l), QString(), 3)) {
        std::fprintf(stderr, "no connection to the demo\n");
        std::exit(1);
    }
    ejecutar(QStringLiteral("CREATE TABLE DIGITOS (d int NOT NULL)"));
    for (int d = 0; d < 10; ++d) {
        ejecutar(QStringLiteral("INSERT INTO DIGITOS VALUES (%1)").arg(d));
    }
    ejecutar(QStringLiteral("CREATE TABLE %1 (ID int NOT NULL, IDARTICULO nvarchar(20) NOT NULL, "
                            "DESCRIPCION nvarchar(100) NOT NULL, FAMILIA nvarchar(30) NULL, "
                            "PRECIO money NULL)")
                 .arg(kTabla));
    ejecutar(QStringLiteral(
                 "INSERT INTO %1 SELECT n, 'A' + CONVERT(nvarchar(10), n), 'Articulo ' + "
                 "CONVERT(nvarchar(10), (n * 7919) %% 1000000), 'Familia ' + CONVERT(nvarchar(3), "
                 "n %% 50), n %% 1000 FROM (SELECT a.d + 10 * b.d + 100 * c.d + 1000 * e.d + "
                 "10000 * f.d + 100000 * g.d AS n FROM DIGITOS a CROSS JOIN DIGITOS b CROSS JOIN "
                 "DIGITOS c CROSS JOIN DIGITOS e CROSS JOIN DIGITOS f CROSS JOIN DIGITOS g) x")
                 .arg(kTabla)
                 .replace(QStringLiteral("%%"), QStringLiteral("%")));
    ejecutar(QStringLiteral("CREATE INDEX IX_%1 ON %1 (DESCRIPCION)").arg(kTabla));
}

lookup::Lib_ClsCons3& motor() {
    static lookup::Lib_ClsCons3 m;
    return m;
}

// What the engine hands the list dialog for the table.
lookup::PedidoLista pedido() {
    QString campo;
    QString where;
    const lookup::ConsultaArmada a = motor().ArmarConsultaSearch(kTabla, campo, where);
    lookup::PedidoLista p;
    p.SQL = a.sql;
    p.Busqueda = a.partes;
    p.Filas = lookup::Lib_ClsCons3::filasConfiguradas();
    p.CampoBusqueda = campo;
    p.CampoDevuelto = QStringLiteral("IDARTICULO");
    return p;
}

// The search's statement as the engine translates it, and SQLite's plan for it.
void imprimirPlan(const QString& sentencia) {
    const QString archivo = ado::embedded::raizDatos() + QStringLiteral("/DEMO/DEMO.sqlite");
    sqlite3* db = nullptr;
    sqlite3_open_v2(archivo.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    ado::embedded::Sesion sesion;
    ado::embedded::registrarFunciones(db, &sesion);
    ado::embedded::OpcionesTraduccion op;
    op.columnaTextoCi = [db](const QString& t, const QString& c) {
        return ado::embedded::columnaDeTextoCi(db, t, c);
    };
    const auto tokens = ado::embedded::tokenizar(sentencia);
    const QString sql =
        ado::embedded::traducir(tokens, 0, static_cast<int>(tokens.size()), op).sql;
    std::printf("search: %s\nas run: %s\nplan:\n", qPrintable(sentencia), qPrintable(sql));
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        std::printf("  %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// The lookup opens: its query built from the table, run, first rows read.
void BM_AbrirConsulta(benchmark::State& state) {
    for (auto _ : state) {
        const lookup::PedidoLista p = pedido();
        lookup::ModeloConsulta modelo;
        modelo.abrirPaginada([&p](int) { return p.SQL; }, p.Filas);
        modelo.fetchMore({});
        benchmark::DoNotOptimize(modelo.rowCount());
    }
}

// "Articulo 2999" typed in the search box: the server is asked for the rows
// that begin with it.
void BM_BuscarPrefijo(benchmark::State& state) {
    const lookup::PedidoLista p = pedido();
    for (auto _ : state) {
        lookup::ModeloConsulta modelo;
        modelo.abrirPaginada(
            [&p](int filas) { return lookup::SentenciaBusqueda(p.Busqueda, kTexto, false, filas); },
            p.Filas);
        modelo.fetchMore({});
        if (modelo.rowCount() != 111) {
            state.SkipWithError("wrong number of rows");
        }
    }
}

BENCHMARK(BM_AbrirConsulta)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_BuscarPrefijo)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void guardarCaptura(const QString& ruta) {
    lookup::PedidoLista p = pedido();
    p.Caption = QStringLiteral("Artículos");
    lookup::Lib_FrmCons3 d(p);
    d.resize(720, 480);
    d.show();
    d.txtBuscar()->setText(kTexto);
    QApplication::processEvents();
    d.grab().save(ruta);
    std::printf("saved %s (%d rows listed)\n", qPrintable(ruta), d.modelo().rowCount());
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir raiz;
    qputenv("QUILLON_DATOS", QFile::encodeName(raiz.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication qapp(argc, argv);
    prepararDatos();
    imprimirPlan(lookup::SentenciaBusqueda(pedido().Busqueda, kTexto, false, 1000));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const QString captura = qEnvironmentVariable("QUILLON_CAPTURA");
    if (!captura.isEmpty()) {
        guardarCaptura(captura);
    }
    return 0;
}
