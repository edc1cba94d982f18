// The T-SQL parser's speed: time must grow linearly with the text, for long
// runs of one operator as for ordinary scripts.
#include <benchmark/benchmark.h>

#include "ado/embedded/tsql/TsqlParser.h"

namespace {

using namespace ado::embedded::tsql;

QString cadenaDeSumas(int64_t terminos) {
    QString s = QStringLiteral("SELECT 0");
    for (int64_t i = 0; i < terminos; ++i) {
        s += QLatin1String(" + 1");
    }
    return s;
}

QString guionDeTablas(int64_t sentencias) {
    QString s;
    for (int64_t i = 0; i < sentencias; ++i) {
        s += QStringLiteral(
                 "IF OBJECT_ID(N'dbo.T%1', N'U') IS NULL CREATE TABLE dbo.T%1 (Id int "
                 "IDENTITY(1, 1) NOT NULL, Nombre nvarchar(50) NULL CONSTRAINT DF_T%1 DEFAULT "
                 "(''), CONSTRAINT PK_T%1 PRIMARY KEY CLUSTERED (Id));\n"
                 "UPDATE c SET c.Saldo = p.Total FROM Clientes AS c JOIN Pedidos AS p ON "
                 "p.Cliente = c.Codigo WHERE c.Alta >= '20260101' AND p.Importe * 1.21 > 100;\n")
                 .arg(i);
    }
    return s;
}

void BM_CadenaDeSumas(benchmark::State& estado) {
    const QString sql = cadenaDeSumas(estado.range(0));
    for (auto _ : estado) {
        benchmark::DoNotOptimize(analizarLote(sql));
    }
    estado.SetComplexityN(estado.range(0));
    estado.SetBytesProcessed(estado.iterations() * sql.size() * 2);
}
BENCHMARK(BM_CadenaDeSumas)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

void BM_GuionDeTablas(benchmark::State& estado) {
    const QString sql = guionDeTablas(estado.range(0));
    for (auto _ : estado) {
        benchmark::DoNotOptimize(analizarLote(sql));
    }
    estado.SetComplexityN(estado.range(0));
    estado.SetBytesProcessed(estado.iterations() * sql.size() * 2);
}
BENCHMARK(BM_GuionDeTablas)->RangeMultiplier(10)->Range(100, 10000)->Complexity();

void BM_ImprimirGuion(benchmark::State& estado) {
    const Lote lote = analizarLote(guionDeTablas(1000));
    for (auto _ : estado) {
        benchmark::DoNotOptimize(lote.imprimir());
    }
}
BENCHMARK(BM_ImprimirGuion);

}  // namespace

BENCHMARK_MAIN();
