// The shape of the tree where the resolver depends on it: precedence, the
// place of each node in the source, and the parts of statements that the
// printed text alone would not show.
#include "SoporteParser.h"

namespace prueba_tsql {
namespace {

const Seleccion& seleccion(const Lote& l, size_t i = 0) {
    const auto& s = como<SentenciaSelect>(*l.sentencias.at(i));
    return static_cast<const Seleccion&>(*s.consulta->cuerpo);
}

const Encadenada& cadena(const Expresion& e) {
    EXPECT_EQ(e.clase, Expresion::Clase::Encadenada);
    return static_cast<const Encadenada&>(e);
}

TEST(Arbol, PrecedenciaAritmetica) {
    Lote l = uno("SELECT a + b * c - d % e");
    const auto& suma = cadena(*seleccion(l).items[0].valor);
    ASSERT_EQ(suma.operandos.size(), 3u);
    EXPECT_EQ(suma.operadores, (std::vector<QString>{q("+"), q("-")}));
    EXPECT_EQ(cadena(*suma.operandos[1]).operadores, std::vector<QString>{q("*")});
    EXPECT_EQ(cadena(*suma.operandos[2]).operadores, std::vector<QString>{q("%")});
}

TEST(Arbol, PrecedenciaLogica) {
    Lote l = uno("SELECT 1 WHERE a = 1 OR b LIKE 'x' AND NOT c BETWEEN 1 AND 2");
    const auto& o = cadena(*seleccion(l).where);
    EXPECT_EQ(o.operadores, std::vector<QString>{q("OR")});
    EXPECT_EQ(o.operandos[0]->clase, Expresion::Clase::Comparacion);
    const auto& y = cadena(*o.operandos[1]);
    EXPECT_EQ(y.operadores, std::vector<QString>{q("AND")});
    EXPECT_EQ(y.operandos[0]->clase, Expresion::Clase::Like);
    ASSERT_EQ(y.operandos[1]->clase, Expresion::Clase::Negacion);
    EXPECT_EQ(static_cast<const Negacion&>(*y.operandos[1]).operando->clase,
              Expresion::Clase::Entre);
}

TEST(Arbol, PosicionesDeSentenciasYExpresiones) {
    Lote l = analizarLote(q("SELECT 1\n\nUPDATE t\n   SET a = @v\nPRINT 'x'"));
    ASSERT_EQ(l.sentencias.size(), 3u);
    EXPECT_EQ(l.sentencias[1]->pos.linea, 3);
    EXPECT_EQ(l.sentencias[1]->pos.columna, 1);
    const auto& u = como<Update>(*l.sentencias[1]);
    EXPECT_EQ(u.asignaciones[0].columna.pos.linea, 4);
    EXPECT_EQ(u.asignaciones[0].columna.pos.columna, 8);
    EXPECT_EQ(u.asignaciones[0].valor->pos.columna, 12);
    EXPECT_EQ(l.sentencias[2]->pos.linea, 5);
}

TEST(Arbol, RestriccionSinComaTrasLaUltimaColumna) {
    Lote l = uno(
        "CREATE TABLE t (a int NOT NULL, b int CONSTRAINT PK_t PRIMARY KEY CLUSTERED (a, b) "
        "CONSTRAINT FK_t FOREIGN KEY (b) REFERENCES u (Id))");
    const auto& t = como<CreateTable>(*l.sentencias[0]);
    ASSERT_EQ(t.columnas.size(), 2u);
    EXPECT_TRUE(t.columnas[1].atributos.empty());
    ASSERT_EQ(t.restricciones.size(), 2u);
    EXPECT_EQ(t.restricciones[0].tipo, RestriccionTabla::Tipo::ClavePrimaria);
    EXPECT_EQ(t.restricciones[0].nombre.texto, q("PK_t"));
    EXPECT_EQ(t.restricciones[1].tipo, RestriccionTabla::Tipo::Foranea);
    EXPECT_EQ(t.restricciones[1].referencia.columnas[0].texto, q("Id"));
}

TEST(Arbol, ExecConRetornoNombresYSalida) {
    Lote l = uno("EXEC @rc = dbo.Alta 1, @b = @v OUTPUT, @c = DEFAULT");
    const auto& e = como<Exec>(*l.sentencias[0]);
    EXPECT_EQ(e.retorno, q("@rc"));
    EXPECT_EQ(e.procedimiento.partes.size(), 2u);
    ASSERT_EQ(e.argumentos.size(), 3u);
    EXPECT_TRUE(e.argumentos[0].parametro.isEmpty());
    EXPECT_EQ(e.argumentos[1].parametro, q("@b"));
    EXPECT_TRUE(e.argumentos[1].salida);
    EXPECT_EQ(e.argumentos[2].valor->clase, Expresion::Clase::PorDefecto);
}

TEST(Arbol, ElseIfQuedaEnUnNodo) {
    Lote l = uno("IF @a = 1 PRINT 1 ELSE IF @a = 2 PRINT 2; ELSE IF @a = 3 PRINT 3 ELSE PRINT 4");
    const auto& s = como<Si>(*l.sentencias[0]);
    EXPECT_EQ(s.ramas.size(), 3u);
    ASSERT_NE(s.sino, nullptr);
    EXPECT_EQ(s.sino->clase, Sentencia::Clase::Print);
}

TEST(Arbol, ModuloGuardaSuTextoTalCual) {
    Lote l = analizarLote(q("CREATE PROCEDURE p\n  @a int\nAS\n  SELECT @a  -- ok\n"));
    const auto& m = como<CreateModulo>(*l.sentencias[0]);
    EXPECT_EQ(m.inicioTexto, 0);
    EXPECT_EQ(m.finTexto, q("CREATE PROCEDURE p\n  @a int\nAS\n  SELECT @a").size());
    EXPECT_EQ(m.parametros.size(), 1u);
    EXPECT_EQ(m.cuerpo.size(), 1u);
}

TEST(Arbol, DeclaraVariasConValorInicial) {
    Lote l = uno("DECLARE @a int = 1, @b varchar(max), @c dec(5, 2) = 1.5");
    const auto& d = como<Declare>(*l.sentencias[0]);
    ASSERT_EQ(d.variables.size(), 3u);
    EXPECT_EQ(d.variables[1].tipo.parametros, std::vector<QString>{q("max")});
    EXPECT_EQ(d.variables[2].tipo.parametros, (std::vector<QString>{q("5"), q("2")}));
    EXPECT_NE(d.variables[2].valor, nullptr);
    EXPECT_EQ(d.variables[1].valor, nullptr);
}

}  // namespace
}  // namespace prueba_tsql
