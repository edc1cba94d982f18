// Hostile shapes: long runs parse in one flat node; deep nesting fails with
// SQL Server's 191 instead of exhausting the stack. Nothing here is timed (the
// figures are in bench/tsql_parser_lineal.cpp); each case only has to finish.
#include "SoporteParser.h"

namespace prueba_tsql {
namespace {

constexpr int kLargo = 100000;
// Enough for a recursive parser to run off the stack under the sanitizers,
// and quick enough for them.
constexpr int kLista = 20000;

QString repetido(const char* inicio, const char* pieza, int veces, const char* fin) {
    QString s = q(inicio);
    s.reserve(s.size() + veces * static_cast<int>(strlen(pieza)) + 16);
    for (int i = 0; i < veces; ++i) {
        s += QLatin1String(pieza);
    }
    return s + q(fin);
}

int numeroDeError(const QString& sql) {
    try {
        analizarLote(sql);
        return 0;
    } catch (const ErrorTsql& e) {
        return e.numero;
    }
}

TEST(Profundidad, CadenasLargasQuedanPlanas) {
    const struct {
        const char* inicio;
        const char* pieza;
        bool enWhere;
        int veces;
    } casos[] = {{"SELECT 0", " + 1", false, kLargo},
                 {"SELECT 0", " * 2", false, kLista},
                 {"SELECT 'a'", " + 'b'", false, kLista},
                 {"SELECT 1 WHERE 1 = 1", " AND 1 = 1", true, kLista},
                 {"SELECT 1 WHERE a IS NULL", " OR a IS NULL", true, kLista}};
    for (const auto& c : casos) {
        Lote l = analizarLote(repetido(c.inicio, c.pieza, c.veces, ""));
        ASSERT_EQ(l.sentencias.size(), 1u) << c.pieza;
        const auto& sel = como<SentenciaSelect>(*l.sentencias[0]);
        const auto& cuerpo = static_cast<const Seleccion&>(*sel.consulta->cuerpo);
        const Expresion& e = c.enWhere ? *cuerpo.where : *cuerpo.items[0].valor;
        ASSERT_EQ(e.clase, Expresion::Clase::Encadenada) << c.pieza;
        EXPECT_EQ(static_cast<const Encadenada&>(e).operandos.size(),
                  static_cast<size_t>(c.veces + 1))
            << c.pieza;
        // The printer and the tree's destruction walk the same wide node.
        EXPECT_EQ(l.imprimir().size(), repetido(c.inicio, c.pieza, c.veces, "").size());
    }
}

TEST(Profundidad, ListasLargas) {
    EXPECT_EQ(numeroDeError(repetido("SELECT 1 WHERE a IN (0", ", 1", kLista, ")")), 0);
    EXPECT_EQ(numeroDeError(repetido("SELECT CASE a", " WHEN 1 THEN 2", kLista, " END")), 0);
    EXPECT_EQ(numeroDeError(repetido("SELECT 1", " UNION SELECT 1", kLista, "")), 0);
    EXPECT_EQ(numeroDeError(repetido("SELECT * FROM t", " JOIN t ON 1 = 1", kLista, "")), 0);
    EXPECT_EQ(numeroDeError(repetido("", "SELECT 1;", kLista, "")), 0);
    EXPECT_EQ(numeroDeError(repetido("IF 1 = 1 SELECT 1", " ELSE IF 1 = 1 SELECT 1", kLista,
                                     " ELSE SELECT 2")),
              0);
    EXPECT_EQ(numeroDeError(repetido("INSERT INTO t VALUES (1)", ", (1)", kLista, "")), 0);
}

TEST(Profundidad, AnidamientoProfundoDa191) {
    const struct {
        const char* inicio;
        const char* abre;
        const char* centro;
        const char* cierra;
    } casos[] = {
        {"SELECT ", "(", "1", ")"},
        {"SELECT ", "(SELECT ", "1", ")"},
        {"SELECT * FROM ", "(SELECT * FROM ", "t", ") AS d"},
        {"SELECT ", "- ", "1", ""},
        {"SELECT ", "~", "1", ""},
        {"SELECT 1 WHERE ", "NOT ", "1 = 1", ""},
        {"SELECT ", "ABS(", "1", ")"},
        {"SELECT ", "CASE WHEN 1 = 1 THEN ", "1", " END"},
        {"SELECT ", "CAST(", "1", " AS int)"},
        {"", "BEGIN ", "SELECT 1", " END"},
        {"", "IF 1 = 1 ", "SELECT 1", ""},
        {"", "WHILE 1 = 1 ", "BREAK", ""},
        {"", "BEGIN TRY ", "SELECT 1", " END TRY BEGIN CATCH SELECT 2 END CATCH"},
        {"SELECT 1 WHERE 1 IN ", "(SELECT 1 WHERE 1 IN ", "(1)", ")"},
        {"SELECT * FROM ", "(", "t", ")"},
    };
    for (const auto& c : casos) {
        QString sql = q(c.inicio);
        for (int i = 0; i < kLargo; ++i) {
            sql += QLatin1String(c.abre);
        }
        sql += QLatin1String(c.centro);
        for (int i = 0; i < kLargo; ++i) {
            sql += QLatin1String(c.cierra);
        }
        EXPECT_EQ(numeroDeError(sql), 191) << c.abre;
    }
}

TEST(Profundidad, AnidamientoRazonableSeAcepta) {
    // Real scripts nest a few dozen levels at most.
    EXPECT_EQ(numeroDeError(repetido("SELECT ", "(", 40, "1") + QString(40, QLatin1Char(')'))),
              0);
    EXPECT_EQ(numeroDeError(repetido("", "BEGIN ", 40, "SELECT 1") + repetido("", " END", 40, "")),
              0);
}

}  // namespace
}  // namespace prueba_tsql
