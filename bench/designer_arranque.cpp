// Cold start of the designer to its first painted window on the demo server,
// against a bare Qt window built and shown the same way (same style, same
// platform, quitting at its first paint). Each run is a fresh process.
#include "ado/Lanzamiento.h"
#include "ado/demo/Demo.h"
#include "app/ClavesPredeterminadas.h"
#include "designer/qt/PrimerPintado.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

QString gPrograma;     // this benchmark, for the bare window
QString gQuillon;      // the quillon program beside the build's cli folder
QString gLanzamiento;  // the demo's launch text

int ventanaVacia(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QMainWindow ventana;
    ventana.setWindowTitle(QStringLiteral("Quillon"));
    ventana.setCentralWidget(new QLabel(QStringLiteral("Quillon")));
    ventana.resize(900, 640);
    designer::salirAlPrimerPintado(&ventana);
    ventana.show();
    return app.exec();
}

double correr(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUILLON_MEDIR_ARRANQUE"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    timespec inicio{};
    clock_gettime(CLOCK_MONOTONIC, &inicio);
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(programa),
                     p.readAllStandardError().constData());
        return -1;
    }
    // From just before the process is started to the end of its first paint,
    // as the program itself reports it; its tear-down is left out on both sides.
    const QList<QByteArray> partes = p.readAllStandardOutput().trimmed().split(' ');
    if (partes.size() != 2 || partes[0] != "primer-pintado") {
        std::fprintf(stderr, "%s did not report its first paint\n", qPrintable(programa));
        return -1;
    }
    const long long ns = partes[1].toLongLong() - (static_cast<long long>(inicio.tv_sec) *
                                                       1000000000LL +
                                                   inicio.tv_nsec);
    return static_cast<double>(ns) / 1e6;
}

std::vector<double> tiemposDisenador;
std::vector<double> tiemposVacia;

void medir(benchmark::State& state, const QString& programa, const QStringList& args,
           std::vector<double>& tiempos) {
    correr(programa, args);  // the first run fills the disk cache for both sides alike
    for (auto _ : state) {
        const double ms = correr(programa, args);
        if (ms < 0) {
            state.SkipWithError("the program failed");
            return;
        }
        tiempos.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
}

void BM_ArranqueDisenador(benchmark::State& state) {
    medir(state, gQuillon, {gLanzamiento}, tiemposDisenador);
}
void BM_ArranqueVentanaVacia(benchmark::State& state) {
    medir(state, gPrograma, {QStringLiteral("--ventana-vacia")}, tiemposVacia);
}

BENCHMARK(BM_ArranqueDisenador)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArranqueVentanaVacia)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

double mediana(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--ventana-vacia") == 0) {
        return ventanaVacia(argc, argv);
    }
    QTemporaryDir raiz;
    qputenv("QUILLON_DATOS", QFile::encodeName(raiz.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(raiz.path()));
    qputenv("TEMP", QFile::encodeName(raiz.path()));
    QCoreApplication qapp(argc, argv);
    gPrograma = QCoreApplication::applicationFilePath();
    gQuillon =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../cli/quillon"));
    if (!QFileInfo::exists(gQuillon)) {
        std::fprintf(stderr, "quillon not found at %s\n", qPrintable(gQuillon));
        return 1;
    }
    gLanzamiento = ado::textoLanzamiento(ado::demo::crear(
        QStringLiteral("Clave.Banco1"), app::usuarioEstadisticas(), app::claveEstadisticas()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double d = mediana(tiemposDisenador);
    const double v = mediana(tiemposVacia);
    std::printf("median: designer %.1f ms, bare window %.1f ms, ratio %.2f\n", d, v,
                v > 0 ? d / v : 0.0);
    return 0;
}
