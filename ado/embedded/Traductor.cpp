#include "ado/embedded/Traductor.h"

#include "ado/embedded/CadenasAritmeticas.h"
#include "ado/embedded/ColacionValores.h"
#include "ado/embedded/Colaciones.h"
#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/FormasConsulta.h"
#include "ado/embedded/FuncionesAjenas.h"
#include "ado/embedded/Funciones.h"
#include "ado/embedded/ListaSeleccion.h"
#include "ado/embedded/LiteralesSql.h"
#include "ado/embedded/Sqlite.h"
#include "ado/embedded/TipoEscrito.h"
#include "ado/embedded/Tipos.h"
#include "ado/embedded/VariablesDeclaradas.h"
#include "ado/embedded/VariablesGlobales.h"
#include "ado/embedded/VistasSistema.h"
#include "ado/embedded/VistasTempdb.h"

#include <QRegularExpression>
#include <map>
#include <set>

namespace ado::embedded {

namespace {

const ConjuntoPalabras& palabrasClave() {
    static const ConjuntoPalabras s{
        "SELECT",    "FROM",   "WHERE",   "AND",    "OR",       "NOT",   "NULL",   "IS",
        "IN",        "EXISTS", "BETWEEN", "LIKE",   "ESCAPE",   "AS",    "ON",     "JOIN",
        "INNER",     "LEFT",   "RIGHT",   "FULL",   "OUTER",    "CROSS", "GROUP",  "BY",
        "ORDER",     "HAVING", "ASC",     "DESC",   "DISTINCT", "ALL",   "UNION",  "EXCEPT",
        "INTERSECT", "CASE",   "WHEN",    "THEN",   "ELSE",     "END",   "INSERT", "INTO",
        "VALUES",    "UPDATE", "SET",     "DELETE", "DEFAULT",  "ANY",   "SOME",   "COLLATE"};
    return s;
}

bool esHint(const Token& t) {
    for (const char* w : {"NOLOCK", "READUNCOMMITTED", "ROWLOCK", "UPDLOCK", "HOLDLOCK", "TABLOCK",
                          "TABLOCKX", "NOWAIT", "READPAST", "PAGLOCK", "XLOCK", "READCOMMITTED",
                          "REPEATABLEREAD", "SERIALIZABLE", "INDEX", "FASTFIRSTROW"}) {
        if (t.es(w)) {
            return true;
        }
    }
    return false;
}

// A token that can end an operand, so that a "+" after it is binary.
bool esOperando(const Token& t) {
    switch (t.clase) {
        case Clase::Numero:
        case Clase::Cadena:
        case Clase::Nombre:
        case Clase::Variable:
            return true;
        case Clase::Simbolo:
            return t.simbolo(')');
        case Clase::Palabra:
            return t.es("END") || t.es("NULL") || !palabrasClave().contiene(t.texto);
    }
    return false;
}

// Tokens that end an operand of an arithmetic operator at their own nesting
// level.
bool esDelimitador(const Token& t) {
    if (t.clase == Clase::Simbolo) {
        static const char* simbolos[] = {",",  ";",  "=",  "<",  ">", "<>",
                                         "<=", ">=", "!=", "!<", "!>"};
        for (const char* x : simbolos) {
            if (t.texto == QLatin1String(x)) {
                return true;
            }
        }
        return false;
    }
    return t.clase == Clase::Palabra && !t.es("COLLATE") && !t.es("NULL") && !t.es("CASE") &&
           palabrasClave().contiene(t.texto);
}

// A name or text right after an operand can only be the alias of what came
// before ("a + b total", "'[' + x + ']' 'cuenta'"), so it ends the operands.
bool esAliasImplicito(const Token& t) {
    return t.clase == Clase::Nombre || t.clase == Clase::Cadena ||
           (t.clase == Clase::Palabra && !palabrasClave().contiene(t.texto));
}

// The words of a window's OVER (...) clause, which are plain names elsewhere.
bool palabraVentana(const std::vector<Token>& t, int i, int b) {
    const Token& x = t[i];
    auto sigue = [&](const char* w) { return i + 1 < b && t[i + 1].es(w); };
    if (x.es("PARTITION")) {
        return sigue("BY");
    }
    if (x.es("ROWS") || x.es("RANGE")) {
        return sigue("BETWEEN") || sigue("UNBOUNDED") || sigue("CURRENT") ||
               (i + 2 < b && t[i + 1].clase == Clase::Numero && t[i + 2].es("PRECEDING"));
    }
    if (x.es("UNBOUNDED")) {
        return sigue("PRECEDING") || sigue("FOLLOWING");
    }
    if (x.es("PRECEDING") || x.es("FOLLOWING")) {
        return i > 0 && (t[i - 1].es("UNBOUNDED") || t[i - 1].clase == Clase::Numero);
    }
    if (x.es("CURRENT")) {
        return sigue("ROW");
    }
    return x.es("ROW") && i > 0 && t[i - 1].es("CURRENT");
}

bool esSemanaIso(const Token& t) {
    return t.es("ISO_WEEK") || t.es("ISOWK") || t.es("ISOWW");
}

bool esDbo(const Token& t) {
    return (t.clase == Clase::Palabra || t.clase == Clase::Nombre) &&
           t.texto.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0;
}

class Emisor {
  public:
    Emisor(const std::vector<Token>& t, OpcionesTraduccion op) : t_(t), op_(op) {}

    Traduccion traducir(int a, int b) {
        desde_ = a;
        hasta_ = b;
        r_ = Traduccion{};
        refusarAgrupacionesMultiples(a, b);
        analizarForma(a, b);
        aplicadas_ = aplicacionesValores(t_, a, b);
        r_.sql = rango(a, b, true);
        return r_;
    }

  private:
    const std::vector<Token>& t_;
    OpcionesTraduccion op_;
    Traduccion r_;
    CadenasAritmeticas::Tipos tipos_;  // of the arithmetic and conversions written
    std::vector<AplicacionValores> aplicadas_;  // "CROSS APPLY (VALUES ...) v (x)"
    QStringList tablas_;               // that the statement names, read on first need
    bool tablasLeidas_ = false;
    int desde_ = 0;  // the statement's tokens: the batch may hold thousands more
    int hasta_ = 0;
    std::map<int, QString> sufijos_;  // text written before the token at a select item's end
    std::set<int> omitidos_;          // "alias =" of select items
    bool nombresVistos_ = false;

    struct Ambito {
        int nivel;
        QString limite;
    };

    void poner(QString& out, const QString& pieza) {
        if (!out.isEmpty() && !out.endsWith(QLatin1Char('.')) && !out.endsWith(QLatin1Char('(')) &&
            pieza != QLatin1String(".") && pieza != QLatin1String(")") &&
            pieza != QLatin1String(",")) {
            out += QLatin1Char(' ');
        }
        out += pieza;
    }

    // The target type of CONVERT / CAST: there a text or binary type written
    // without a length holds 30, not 1 as in a column declaration.
    QString tipoEntre(int a, int b) {
        int k = a;
        QString s = leerTipoEscrito(t_, k, b);  // "national char varying(9)"
        if (k != b) {
            lanzarSintaxis(t_[qMin(k, b - 1)].texto);
        }
        const TipoSql declarado = tipoDeclarado(s);
        if (!leerTipo(s).conocido()) {
            s = declarado.texto();  // an alias type: its base
        }
        if (!s.contains(QLatin1Char('('))) {
            const QString base = leerTipo(s).base;
            for (const char* x : {"nvarchar", "varchar", "nchar", "char", "varbinary", "binary"}) {
                if (base == QLatin1String(x)) {
                    s += QStringLiteral("(30)");
                    break;
                }
            }
        }
        return literal(s);
    }

    // SQLite groups by one list only: ROLLUP, CUBE, GROUPING SETS and their
    // GROUPING() functions are refused by name, never run as a plain GROUP BY.
    void refusarAgrupacionesMultiples(int a, int b) const {
        for (int i = a; i < b; ++i) {
            const Token& t = t_[i];
            if (t.clase != Clase::Palabra) {
                continue;
            }
            const bool llamada = i + 1 < b && t_[i + 1].simbolo('(');
            const bool trasGroupBy = i >= 2 && t_[i - 1].es("BY") && t_[i - 2].es("GROUP");
            const bool trasWith = i >= 1 && t_[i - 1].es("WITH");
            if ((t.es("ROLLUP") || t.es("CUBE")) && ((trasGroupBy && llamada) || trasWith)) {
                lanzarNoSoportado(QStringLiteral("GROUP BY ") + t.texto.toUpper());
            }
            if (t.es("GROUPING") && i + 1 < b && t_[i + 1].es("SETS")) {
                lanzarNoSoportado(QStringLiteral("GROUPING SETS"));
            }
            if ((t.es("GROUPING") || t.es("GROUPING_ID")) && llamada) {
                lanzarNoSoportado(t.texto.toUpper());
            }
        }
    }

    // "TOP n *", "TOP (n) PERCENT *": the star is the select list.
    bool trasTop(int i) const {
        int k = i - 1;
        if (t_[k].es("PERCENT")) {
            --k;
        } else if (t_[k].es("TIES") && k >= 2) {
            k -= 2;
        }
        if (k >= 0 && t_[k].simbolo(')')) {
            while (k > 0 && !t_[k].simbolo('(')) {
                --k;
            }
        }
        return k >= 1 && t_[k - 1].es("TOP");
    }

    // "x COLLATE name" at `i`. LIKE matches through a function that knows
    // only the server's collation, so it cannot take another one.
    QString colacionExplicita(int i, int b) const {
        const QString nombre = t_[i + 1].texto;
        const QString c = colacionSqlite(nombre);
        const bool conLike = (i >= 2 && t_[i - 2].es("LIKE")) || (i + 2 < b && t_[i + 2].es("LIKE"));
        if (conLike && c != QLatin1String(kColacion)) {
            lanzarNoSoportado(QStringLiteral("LIKE under COLLATE %1").arg(nombre));
        }
        return c;
    }

    // Texts and variables compared with no column beside them take the
    // database's collation, as every comparison does on the server.
    void colacion(QString& out, int i) const {
        if (!op_.columnasNew && necesitaColacion(t_, i)) {
            out += QStringLiteral(" COLLATE QXCI");
        }
    }

    // For a conversion to text: ", code" of the value's numeric type when the
    // translation knows it, since money and decimal values are held as reals
    // and only their type says how many decimals the text shows.
    // For a conversion to anything else: ", 'varchar'" (or 'char', 'text') for
    // a one-byte text, which the conversion's errors name as SQL Server does.
    // The value is in tokens [va, vb).
    QString tipoDelOrigen(int a, int b, const QString& valor, int va, int vb) {
        if (!leerTipo(leerTipoEscrito(t_, a, b)).esTexto()) {
            const QString base = leerTipo(tipoEscritoDe(va, vb, valor)).base;
            return esUnoDe(base, {"varchar", "char", "text"}) ? QStringLiteral(", ") + literal(base)
                                                              : QString();
        }
        const CadenasAritmeticas tipos(tipos_, [this](const QString& o) { return tipoColumna(o); });
        const valores::TipoNumero tipo = tipos.tipoDe(valor);
        using C = valores::TipoNumero::Clase;
        if (tipo.clase != C::Dinero && tipo.clase != C::DineroPequeno && tipo.clase != C::Decimal &&
            tipo.clase != C::Flotante) {
            return {};
        }
        return QStringLiteral(", ") + QString::number(tipo.codigo());
    }

    // SUM, AVG, MIN or MAX from token `i`, its parenthesis at `abre`: SUM and
    // AVG exact (qx_sum, qx_avg), a float column's in binary as on the server;
    // the call's text is filed with SQL Server's result type, so that CAST,
    // CONVERT and the arithmetic around it write the value as that type does.
    bool agregado(QString& out, const QString& w, int& i, int abre, int b) {
        const int c = cierreParentesis(t_, abre, b);
        if (c >= b || (abre + 1 < c && (t_[abre + 1].es("DISTINCT") || t_[abre + 1].es("ALL")))) {
            poner(out,
                  (w == QLatin1String("SUM") || w == QLatin1String("AVG") ? QStringLiteral("qx_")
                                                                          : QString()) +
                      w.toLower());
            return true;
        }
        QString valor = rango(abre + 1, c, false);
        const CadenasAritmeticas cadenas(tipos_,
                                         [this](const QString& o) { return tipoColumna(o); });
        const valores::TipoNumero tipo = cadenas.tipoDe(valor);
        const bool exacta = w == QLatin1String("SUM") || w == QLatin1String("AVG");
        int k = abre + 1;
        if (exacta && !leerNombreObjeto(t_, k, c).isEmpty() && k == c &&
            tipo.clase == valores::TipoNumero::Clase::Flotante) {
            valor = QStringLiteral("qx_flotante(") + valor + QLatin1Char(')');
        }
        const QString s = (exacta ? QStringLiteral("qx_") : QString()) + w.toLower() +
                          QLatin1Char('(') + valor + QLatin1Char(')');
        const valores::TipoNumero resultado = valores::tipoAgregado(w, tipo);
        if (resultado.conocido()) {
            tipos_.insert(s, resultado);
        }
        poner(out, s);
        i = c;
        return true;
    }

    // The declared type of the operand in tokens [a, b) written as `escrito`
    // when it is a lone text literal (its length as written), a variable or a
    // column of the statement's tables; empty for anything else.
    QString tipoEscritoDe(int a, int b, const QString& escrito) {
        if (a + 1 == b && t_[a].clase == Clase::Cadena) {
            const qsizetype largo = qMax<qsizetype>(1, t_[a].texto.size());
            return QStringLiteral("%1(%2)")
                .arg(t_[a].unicode ? QStringLiteral("nvarchar") : QStringLiteral("varchar"))
                .arg(largo);
        }
        if (a + 1 == b && t_[a].clase == Clase::Variable) {
            return tipoDeclaradoDeVariable(t_, t_[a].texto);
        }
        if (esReferenciaColumna(a, b) && op_.tipoColumna && escrito.endsWith(QLatin1Char('"'))) {
            const int abre = static_cast<int>(escrito.lastIndexOf(QLatin1Char('"'), -2));
            if (abre >= 0) {
                return op_.tipoColumna(tablas(), escrito.mid(abre + 1, escrito.size() - abre - 2));
            }
        }
        return {};
    }

    // ISNULL(a, b) has a's type, so b is converted (and cut) to it when a is a
    // sized text, a binary or an integer of known type: ISNULL(@v3, 'abcdef')
    // is 'abc', where COALESCE keeps the longer one.
    bool sustitutoDeNulo(QString& out, int& i, int abre, int b) {
        const int c = cierreParentesis(t_, abre, b);
        const int coma = comaEn(abre + 1, c);
        if (coma == c || comaEn(coma + 1, c) != c) {
            lanzarNativo(174, QStringLiteral("The isnull function requires 2 argument(s)."));
        }
        const QString valor = rango(abre + 1, coma, false);
        QString sustituto = rango(coma + 1, c, false);
        const TipoSql tipo = t_[abre + 1].clase == Clase::Cadena
                                 ? TipoSql{}
                                 : leerTipo(tipoEscritoDe(abre + 1, coma, valor));
        const bool sized = tipo.largo > 0 && esUnoDe(tipo.base, {"varchar", "nvarchar", "char",
                                                                 "nchar", "varbinary", "binary"});
        const bool entero = esUnoDe(tipo.base, {"bit", "tinyint", "smallint", "int", "bigint"});
        if ((sized || entero) && !cabeSinConvertir(coma + 1, c, tipo)) {
            sustituto = QStringLiteral("qx_convert(") + literal(tipo.texto()) +
                        QStringLiteral(", ") + sustituto + QLatin1Char(')');
        }
        poner(out, QStringLiteral("ifnull(") + valor + QStringLiteral(", ") + sustituto +
                       QLatin1Char(')'));
        i = c;
        return true;
    }

    // A replacement that already is a value of `tipo`: a text literal no
    // longer than a varchar or nvarchar holds.
    bool cabeSinConvertir(int a, int b, const TipoSql& tipo) const {
        return a + 1 == b && t_[a].clase == Clase::Cadena &&
               esUnoDe(tipo.base, {"varchar", "nvarchar"}) && t_[a].texto.size() <= tipo.largo;
    }

    // REPLICATE's limit for its string in tokens [a, b) written as `escrito`:
    // a string that is not (max) stops at 8000 bytes, 8000 characters of a
    // varchar and 4000 of an nvarchar; none when the type is (max) or unknown.
    QString topeReplicate(int a, int b, const QString& escrito) {
        const TipoSql t = leerTipo(tipoEscritoDe(a, b, escrito));
        if (t.largo == 0) {
            return {};
        }
        if (esUnoDe(t.base, {"nvarchar", "nchar"})) {
            return QStringLiteral(", 4000");
        }
        return esUnoDe(t.base, {"varchar", "char"}) ? QStringLiteral(", 8000") : QString();
    }

    // DATALENGTH's extra arguments for an argument in tokens [a, b) written as
    // `escrito`: ", 1" for a one-byte text (a literal without N, a char, varchar
    // or text column or variable), ", 1, n" and ", 2, 2n" for char(n) and
    // nchar(n), which are always n characters long; none when unknown.
    QString largoDeTexto(int a, int b, const QString& escrito) {
        if (a + 1 == b && t_[a].clase == Clase::Cadena) {
            return t_[a].unicode ? QString() : QStringLiteral(", 1");
        }
        const TipoSql t = leerTipo(tipoEscritoDe(a, b, escrito));
        if (t.base == QLatin1String("char") && t.largo > 0) {
            return QStringLiteral(", 1, %1").arg(t.largo);
        }
        if (t.base == QLatin1String("nchar") && t.largo > 0) {
            return QStringLiteral(", 2, %1").arg(2 * t.largo);
        }
        return esUnoDe(t.base, {"varchar", "text"}) ? QStringLiteral(", 1") : QString();
    }

    // "x", "t.x", "[s].[t].[x]": names joined by dots.
    bool esReferenciaColumna(int a, int b) const {
        for (int k = a; k < b; ++k) {
            const bool nombre = t_[k].clase == Clase::Nombre || t_[k].clase == Clase::Palabra;
            if ((k - a) % 2 == 0 ? !nombre : !t_[k].simbolo('.')) {
                return false;
            }
        }
        return b > a && (b - a) % 2 == 1;
    }

    // The numeric type written in tokens [a, b) (CAST's and CONVERT's target).
    valores::TipoNumero tipoNumeroEntre(int a, int b) const {
        return valores::tipoNumeroDe(leerTipo(leerTipoEscrito(t_, a, b)));
    }

    // The type of a column as the translation wrote it ("x", "t"."x", new."x"),
    // among the tables the statement names, or of a variable the batch
    // declares; unknown for anything else.
    valores::TipoNumero tipoColumna(const QString& escrito) {
        return valores::tipoNumeroDe(leerTipo(tipoDeclaradoEscrito(escrito)));
    }

    QString tipoDeclaradoEscrito(const QString& escrito) {
        if (escrito.startsWith(QLatin1Char('@')) && !escrito.contains(QLatin1Char(' '))) {
            return tipoDeclaradoDeVariable(t_, escrito);
        }
        if (!op_.tipoColumna || !escrito.endsWith(QLatin1Char('"'))) {
            return {};
        }
        const int abre = static_cast<int>(escrito.lastIndexOf(QLatin1Char('"'), -2));
        if (abre < 0 || (abre > 0 && escrito[abre - 1] != QLatin1Char('.'))) {
            return {};
        }
        const QString columna = escrito.mid(abre + 1, escrito.size() - abre - 2)
                                    .replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return op_.tipoColumna(tablas(), columna);
    }

    // The text type of an operand as the translation wrote it: a literal
    // ('abc', of its length), a variable, a column, a REPLICATE the translation
    // capped (varchar(8000), nvarchar(4000)), a conversion to a sized type;
    // unknown for anything else.
    TipoSql tipoTextoEscrito(QString escrito) {
        escrito = escrito.trimmed();
        if (escrito.endsWith(QLatin1String(" COLLATE QXCI"))) {
            escrito.chop(13);
        }
        static const QRegularExpression literalTexto(QStringLiteral("^'((?:[^']|'')*)'$"));
        if (const auto m = literalTexto.match(escrito); m.hasMatch()) {
            const qsizetype largo = m.captured(1).size() - m.captured(1).count(QLatin1String("''"));
            return leerTipo(QStringLiteral("varchar(%1)").arg(qMax<qsizetype>(1, largo)));
        }
        static const QRegularExpression llamada(QStringLiteral(
            R"(^(?:replicate\(.*, (8000|4000)\)|qx_convert\('([a-z]+\(\d+\))', .*\))$)"));
        if (const auto m = llamada.match(escrito); m.hasMatch() && primerParentesisCierraAlFinal(escrito)) {
            if (!m.captured(1).isEmpty()) {
                return leerTipo(m.captured(1) == QLatin1String("8000")
                                    ? QStringLiteral("varchar(8000)")
                                    : QStringLiteral("nvarchar(4000)"));
            }
            return leerTipo(m.captured(2));
        }
        return leerTipo(tipoDeclaradoEscrito(escrito));
    }

    const QStringList& tablas() {
        if (!tablasLeidas_) {
            tablasLeidas_ = true;
            for (int i = desde_; i + 1 < hasta_; ++i) {
                if (t_[i].es("FROM") || t_[i].es("JOIN") || t_[i].es("UPDATE") ||
                    t_[i].es("INTO")) {
                    int k = i + 1;
                    const QString tabla = leerNombreObjeto(t_, k, hasta_);
                    if (!tabla.isEmpty()) {
                        tablas_ << tabla;
                    }
                }
            }
        }
        return tablas_;
    }

    // The xml type compares with nothing (305): a column of that type on either
    // side of a comparison operator. An "=" after SET or in a select list assigns.
    void compararXml(int i, int a, int b) {
        static const char* comparaciones[] = {"=", "<>", "<", ">", "<=", ">=", "!=", "!<", "!>"};
        const Token& t = t_[i];
        bool compara = t.es("LIKE");
        for (const char* c : comparaciones) {
            compara = compara || (t.clase == Clase::Simbolo && t.texto == QLatin1String(c));
        }
        if (!compara || !op_.tipoColumna || asigna(i, a)) {
            return;
        }
        for (int k : {i - 1, i + 1}) {
            if (k + 2 < b && k == i + 1 && t_[k + 1].simbolo('.')) {
                k += 2;  // "t.columna"
            }
            if (k < a || k >= b ||
                !(t_[k].clase == Clase::Nombre || t_[k].clase == Clase::Palabra) ||
                palabrasClave().contiene(t_[k].texto) || (k + 1 < b && t_[k + 1].simbolo('('))) {
                continue;
            }
            if (leerTipo(op_.tipoColumna(tablas(), t_[k].texto)).base == QLatin1String("xml")) {
                lanzarNativo(305, QStringLiteral("The XML data type cannot be compared or sorted, "
                                                 "except when using the IS NULL operator."));
            }
        }
    }

    // Whether the "=" at `i` assigns (UPDATE's SET, a select list) rather than compares.
    bool asigna(int i, int a) const {
        for (int k = i - 1; k >= a; --k) {
            if (t_[k].simbolo(')')) {
                int nivel = 1;
                while (--k >= a && nivel > 0) {
                    nivel += t_[k].simbolo(')') ? 1 : (t_[k].simbolo('(') ? -1 : 0);
                }
                ++k;
                continue;
            }
            if (t_[k].es("WHERE") || t_[k].es("ON") || t_[k].es("HAVING") || t_[k].es("WHEN") ||
                t_[k].es("AND") || t_[k].es("OR") || t_[k].es("NOT") || t_[k].es("IF")) {
                return false;
            }
            if (t_[k].es("SET") || t_[k].es("SELECT")) {
                return true;
            }
        }
        return false;
    }

    // The first index in [a, b) outside nested parentheses that holds a comma.
    int comaEn(int a, int b) const {
        return buscarEnNivel(t_, a, b, [&](int k) { return t_[k].simbolo(','); });
    }

    // Looks for the shape of a one-table SELECT or the target of a write.
    void analizarForma(int a, int b) {
        if (a >= b) {
            return;
        }
        const Token& v = t_[a];
        if (v.es("WITH")) {
            // The target of a write after its common table expressions.
            if (const int verbo = verboTrasTablasComunes(t_, a, b); verbo < b && verbo > a &&
                                                                    !t_[verbo].es("SELECT")) {
                analizarForma(verbo, b);
            }
            return;
        }
        if (v.es("INSERT") || v.es("UPDATE") || v.es("DELETE")) {
            int i = a + 1;
            if (v.es("DELETE") && i < b && t_[i].es("FROM"))
                ++i;
            if (v.es("INSERT") && i < b && t_[i].es("INTO"))
                ++i;
            r_.destino = leerNombreObjeto(t_, i, b);
            return;
        }
        if (!v.es("SELECT")) {
            return;
        }
        int nivel = 0;
        int desdeFrom = -1;
        for (int i = a; i < b; ++i) {
            if (t_[i].simbolo('('))
                ++nivel;
            if (t_[i].simbolo(')'))
                --nivel;
            if (nivel != 0)
                continue;
            if (t_[i].es("DISTINCT") || t_[i].es("UNION") || t_[i].es("GROUP") ||
                t_[i].es("INTO") || t_[i].es("EXCEPT") || t_[i].es("INTERSECT")) {
                return;
            }
            if (t_[i].es("FROM") && desdeFrom < 0)
                desdeFrom = i;
        }
        if (desdeFrom < 0) {
            return;
        }
        int i = desdeFrom + 1;
        const QString tabla = leerNombreObjeto(t_, i, b);
        if (tabla.isEmpty() || (i < b && t_[i].simbolo('('))) {
            return;
        }
        QString alias = tabla;
        if (i < b && t_[i].es("AS"))
            ++i;
        if (i < b && t_[i].esNombre() && !palabrasClave().contiene(t_[i].texto) &&
            !t_[i].es("WITH")) {
            alias = t_[i].texto;
            ++i;
        }
        if (i < b && t_[i].es("WITH") && i + 1 < b && t_[i + 1].simbolo('(')) {
            i = cierreParentesis(t_, i + 1, b) + 1;
        } else if (i + 2 < b && t_[i].simbolo('(') && esHint(t_[i + 1])) {
            i = cierreParentesis(t_, i, b) + 1;
        }
        if (i < b && !(t_[i].es("WHERE") || t_[i].es("ORDER"))) {
            return;
        }
        if (tabla.startsWith(QLatin1String("INFORMATION_SCHEMA.")) ||
            t_[desdeFrom + 1].texto.compare(QLatin1String("sys"), Qt::CaseInsensitive) == 0) {
            return;  // a catalogue view: no row locator
        }
        r_.tablaUnica = tabla;
        r_.aliasUnico = alias;
    }

    TraducirRango subrango() {
        return [this](int x, int y) { return rango(x, y, false); };
    }

    // Names the select list gives its columns in SQL Server's way: "alias =
    // expression" becomes "expression AS alias", and in the outermost list an
    // expression without an alias gets the empty name the server gives it.
    void nombrarColumnas(int select, int b, bool principal) {
        principal = principal && op_.nombresVacios && !nombresVistos_ && select >= desde_;
        nombresVistos_ = nombresVistos_ || principal;
        int columna = 0;
        bool estrella = false;
        for (const ItemSeleccion& it : itemsSeleccion(t_, select, b)) {
            estrella = estrella || it.estrella;
            if (principal && !estrella && esEnteroLargo(it)) {
                r_.tiposExpresion[columna] = QStringLiteral("bigint");
            }
            ++columna;
            if (it.expresionDesde == it.desde + 2) {
                omitidos_.insert({it.desde, it.desde + 1});
                sufijos_.insert({it.hasta, QStringLiteral(" AS ") + citar(it.nombre)});
            } else if (principal && it.nombre.isEmpty() && !it.estrella && !it.asigna) {
                sufijos_.insert({it.hasta, QStringLiteral(" AS \"\"")});
            }
        }
    }

    // "ROW_NUMBER() OVER (...)", "COUNT_BIG(*)" and their kin: bigint.
    bool esEnteroLargo(const ItemSeleccion& it) const {
        const int a = it.expresionDesde;
        const int b = it.expresionHasta;
        if (b - a < 3 || !t_[a + 1].simbolo('(')) {
            return false;
        }
        bool funcion = false;
        for (const char* w : {"ROW_NUMBER", "RANK", "DENSE_RANK", "NTILE", "COUNT_BIG"}) {
            funcion = funcion || t_[a].es(w);
        }
        if (!funcion) {
            return false;
        }
        const int c = cierreParentesis(t_, a + 1, b);
        return c + 1 == b ||
               (c + 2 < b && t_[c + 1].es("OVER") && cierreParentesis(t_, c + 2, b) + 1 == b);
    }

    void sufijo(QString& out, int i) const {
        if (const auto it = sufijos_.find(i); it != sufijos_.end()) {
            out += it->second;
        }
    }

    // Whether the OFFSET at `i` follows its query's ORDER BY.
    bool trasOrden(int i, int a) const {
        int nivel = 0;
        for (int k = i - 1; k >= a; --k) {
            nivel += t_[k].simbolo(')') ? 1 : (t_[k].simbolo('(') ? -1 : 0);
            if (nivel < 0 || (nivel == 0 && t_[k].es("SELECT"))) {
                return false;
            }
            if (nivel == 0 && t_[k].es("ORDER")) {
                return true;
            }
        }
        return false;
    }

    // After UNION or EXCEPT at `i`, the end of the INTERSECT chain that
    // follows, which binds tighter than they do; 0 when none follows.
    int finInterseccion(int i, int b) const {
        auto finMiembro = [&](int desde) {
            return buscarEnNivel(t_, desde, b, [&](int k) {
                return t_[k].es("UNION") || t_[k].es("EXCEPT") || t_[k].es("INTERSECT") ||
                       t_[k].es("ORDER") || t_[k].es("OPTION") || t_[k].simbolo(';');
            });
        };
        int k = finMiembro(i + 1);
        if (k >= b || !t_[k].es("INTERSECT")) {
            return 0;
        }
        while (k < b && t_[k].es("INTERSECT")) {
            k = finMiembro(k + 1);
        }
        return k;
    }

    QString rango(int a, int b, bool raiz) {
        QString out;
        std::vector<Ambito> ambitos;
        int nivel = 0;
        auto cerrarAmbitos = [&](int hastaNivel) {
            while (!ambitos.empty() && ambitos.back().nivel > hastaNivel) {
                if (!ambitos.back().limite.isEmpty()) {
                    poner(out, QStringLiteral("LIMIT ") + ambitos.back().limite);
                }
                ambitos.pop_back();
            }
        };
        // The operands of + - * / % by nesting level become calls of the
        // engine's exact arithmetic when their chains end.
        CadenasAritmeticas cadenas(tipos_, [this](const QString& o) { return tipoColumna(o); });
        cadenas.tiposTexto([this](const QString& o) { return tipoTextoEscrito(o); });
        int casos = 0;
        auto paso = [&](int i) -> int {
            const Token& t = t_[i];
            const bool sigueParen = i + 1 < b && t_[i + 1].simbolo('(');
            // The server's list of databases answers in any database: "master.dbo.sysdatabases".
            if (const int j = finBaseServidor(i, b); j > i) {
                return j;
            }
            QString tempdb;
            if (const int j = nombreEnTempdb(t_, i, b, tempdb); j > i) {
                poner(out, tempdb);
                return j;
            }
            // Owners and the INFORMATION_SCHEMA views.
            if (esDbo(t) && i + 2 < b && t_[i + 1].simbolo('.') &&
                (t_[i + 2].clase == Clase::Palabra || t_[i + 2].clase == Clase::Nombre)) {
                ++i;
                return i;
            }
            if ((t.clase == Clase::Palabra || t.clase == Clase::Nombre) && i + 2 < b &&
                t_[i + 1].simbolo('.') &&
                (t.texto.compare(QLatin1String("sys"), Qt::CaseInsensitive) == 0 ||
                 t.texto.compare(QLatin1String("INFORMATION_SCHEMA"), Qt::CaseInsensitive) == 0)) {
                const QString vista = vistaSistema(t.texto, t_[i + 2].texto);
                if (!vista.isEmpty()) {
                    poner(out, citar(vista));
                    return i + 2;
                }
                if (t_[i + 2].texto.startsWith(QLatin1String("fn_"), Qt::CaseInsensitive)) {
                    return i + 1;  // sys.fn_x(...) is fn_x(...)
                }
                lanzarNoSoportado(t.texto + QLatin1Char('.') + t_[i + 2].texto);
            }
            if (t.simbolo(':') && i + 1 < b && t_[i + 1].simbolo(':')) {
                return i + 1;  // SQL Server 2000's "::fn_x(...)"
            }
            switch (t.clase) {
                case Clase::Cadena:
                    poner(out, literal(t.texto));
                    colacion(out, i);
                    return i;
                case Clase::Numero:
                    poner(out, constanteSqlite(t_, i));
                    if (esMoneda(t)) {
                        tipos_.insert(constanteSqlite(t_, i),
                                      valores::tipoNumeroDe(leerTipo(QStringLiteral("money"))));
                    }
                    return i;
                case Clase::Nombre:
                    if (const int fin = columnaDeValores(out, i, b); fin >= i) {
                        return fin;
                    }
                    poner(out, columna(i, b));
                    return i;
                case Clase::Variable:
                    if (esAsignacion(i, b, raiz, nivel, ambitos.size())) {
                        r_.asignaciones << t.texto.toCaseFolded();
                        return i + 1;  // "@x =" selects the value only
                    }
                    poner(out, variable(t));
                    if (!t.texto.startsWith(QLatin1String("@@"))) {
                        colacion(out, i);
                    }
                    return i;
                case Clase::Simbolo:
                    break;
                case Clase::Palabra:
                    break;
            }
            if (t.clase == Clase::Simbolo) {
                QString escape;
                if (const int fin = escapeOdbc(t_, i, b, escape); fin > i) {
                    poner(out, escape);
                    return fin;
                }
                if (t.simbolo('(')) {
                    if (const TablaDerivada d =
                            traducirTablaDerivada(t_, i, b, subrango(), op_.firmas);
                        d.fin > i) {
                        poner(out, d.sql);
                        return d.fin;
                    }
                    if (i + 2 < b && esHint(t_[i + 1]) && t_[i + 2].simbolo(')') && i > a &&
                        (t_[i - 1].clase == Clase::Nombre || t_[i - 1].clase == Clase::Palabra) &&
                        !palabrasClave().contiene(t_[i - 1].texto)) {
                        i += 2;  // the old form of a table hint: "FROM T (nolock)"
                        return i;
                    }
                    ++nivel;
                    poner(out, QStringLiteral("("));
                } else if (t.simbolo(')')) {
                    --nivel;
                    cerrarAmbitos(nivel);
                    poner(out, QStringLiteral(")"));
                } else if (t.texto == QLatin1String("!<")) {
                    poner(out, QStringLiteral(">="));
                } else if (t.texto == QLatin1String("!>")) {
                    poner(out, QStringLiteral("<="));
                } else if (t.simbolo('.')) {
                    out += QLatin1Char('.');
                } else {
                    poner(out, t.texto);
                }
                return i;
            }
            // Words.
            if (t.es("WITH") && i == a && verboTrasTablasComunes(t_, i, b) > i) {
                const int verbo = verboTrasTablasComunes(t_, i, b);
                poner(out, traducirTablasComunes(t_, i, verbo, b, subrango()));
                return verbo - 1;
            }
            if ((t.es("CROSS") || t.es("OUTER")) && i + 1 < b && t_[i + 1].es("APPLY")) {
                for (const AplicacionValores& v : aplicadas_) {
                    if (v.apply == i) {
                        poner(out, joinAplicado(v));
                        return v.fin;
                    }
                }
                // SQLite has no lateral join to write the others onto.
                lanzarNoSoportado(t.texto.toUpper() + QStringLiteral(" APPLY ") +
                                  formaAplicada(i + 2, b));
            }
            if ((t.es("PIVOT") || t.es("UNPIVOT")) && sigueParen) {
                lanzarNoSoportado(t.texto.toUpper());
            }
            if (t.es("OPTION") && sigueParen && nivel == 0) {
                return finOpcion(t_, i, b);
            }
            if (t.es("OFFSET") && trasOrden(i, a)) {
                if (!ambitos.empty() && !ambitos.back().limite.isEmpty()) {
                    lanzarNativo(10741, QStringLiteral("A TOP can not be used in the same query "
                                                       "or sub-query as a OFFSET."));
                }
                const Tope d = traducirDesplazamiento(t_, i, b, subrango());
                poner(out, d.limite);
                return d.fin;
            }
            if ((t.es("UNION") || t.es("EXCEPT")) && i + 1 < b) {
                if (const int fin = finInterseccion(i, b); fin > 0) {
                    const int primero = i + (t_[i + 1].es("ALL") ? 2 : 1);
                    poner(out, rango(i, primero, false) + QStringLiteral(" SELECT * FROM (") +
                                   rango(primero, fin, false) + QLatin1Char(')'));
                    return fin - 1;
                }
            }
            if (t.es("SELECT")) {
                const int select = i;
                ambitos.push_back({nivel, QString()});  // closed when its own parentheses close
                poner(out, QStringLiteral("SELECT"));
                if (i + 1 < b && (t_[i + 1].es("DISTINCT") || t_[i + 1].es("ALL"))) {
                    poner(out, t_[++i].texto.toUpper());
                }
                if (i + 1 < b && t_[i + 1].es("TOP")) {
                    const Tope tope = traducirTope(t_, select, i + 1, b, subrango());
                    ambitos.back().limite = tope.limite;
                    i = tope.fin;
                }
                nombrarColumnas(select, b, raiz && nivel == 0 && ambitos.size() == 1);
                return i;
            }
            if (t.es("FROM") && raiz && nivel == 0 && r_.posFrom < 0 &&
                !out.startsWith(QLatin1String("DELETE"))) {
                r_.posFrom = static_cast<int>(out.size());
            }
            if (t.es("WITH") && sigueParen && i + 2 < b && esHint(t_[i + 2])) {
                i = cierreParentesis(t_, i + 1, b);
                return i;
            }
            if (t.es("DELETE") && i + 1 < b && !t_[i + 1].es("FROM")) {
                poner(out, QStringLiteral("DELETE FROM"));
                return i;
            }
            if (t.es("INSERT") && i + 1 < b && !t_[i + 1].es("INTO")) {
                poner(out, QStringLiteral("INSERT INTO"));
                return i;
            }
            if (t.es("COLLATE") && i + 1 < b) {
                poner(out, QStringLiteral("COLLATE ") + colacionExplicita(i, b));
                return ++i;
            }
            if (t.es("GO")) {
                lanzarSintaxis(t.texto);
            }
            if (sigueParen) {
                exigirFuncionDeSqlServer(i, a);
                if (funcion(out, t.texto.toUpper(), i, b)) {
                    return i;
                }
                poner(out, t.texto);
                return i;
            }
            // SYSTEM_USER is the login; USER, CURRENT_USER and SESSION_USER the
            // database user, as USER_NAME() (dbo for a sysadmin).
            if (t.es("SYSTEM_USER")) {
                poner(out, QStringLiteral("qx_usuario()"));
                return i;
            }
            if (t.es("USER") || t.es("CURRENT_USER") || t.es("SESSION_USER")) {
                poner(out, QStringLiteral("qx_usuario_base()"));
                return i;
            }
            if (t.es("CURRENT_TIMESTAMP")) {
                poner(out, QStringLiteral("getdate()"));
                return i;
            }
            if (palabrasClave().contiene(t.texto)) {
                poner(out, t.texto);
                return i;
            }
            if (palabraVentana(t_, i, b)) {
                poner(out, t.texto.toUpper());
                return i;
            }
            if (const int fin = columnaDeValores(out, i, b); fin >= i) {
                return fin;
            }
            poner(out, columna(i, b));
            return i;
        };
        for (int i = a; i < b; ++i) {
            if (omitidos_.count(i)) {
                continue;
            }
            const Token& t = t_[i];
            const bool binario = i > a && esOperando(t_[i - 1]) && !trasTop(i);
            if (binario && (t.simbolo('*') || t.simbolo('/') || t.simbolo('%'))) {
                cadenas.multiplicativo(out, t.texto[0]);
                continue;
            }
            // & ^ | bind as + and - do on SQL Server, from the left (SQLite's
            // & and | bind looser, and it has no ^).
            if (binario && (t.simbolo('+') || t.simbolo('-') || t.simbolo('&') || t.simbolo('|') ||
                            t.simbolo('^'))) {
                // SQL Server's "+" adds numbers and joins texts: decided per value.
                cadenas.aditivo(out, t.texto[0]);
                continue;
            }
            const bool cierraCaso = casos > 0 && t.es("END");
            if (t.simbolo(')') || cierraCaso) {
                cadenas.cerrarNivel(out);
                casos -= cierraCaso ? 1 : 0;
                i = paso(i);
                continue;
            }
            if (const int fin = likeConRango(out, i, b, raiz && ambitos.size() == 1); fin >= 0) {
                i = fin;
                continue;
            }
            if (const int fin = negacionDeBit(out, i, b); fin > i) {
                i = fin;
                continue;
            }
            compararXml(i, a, b);
            const bool delimita = esDelimitador(t) || (binario && esAliasImplicito(t));
            if (delimita) {
                cadenas.delimitar(out);
                if (i > a) {
                    sufijo(out, i);  // a range starting here wrote it at its end
                }
            }
            i = paso(i);
            if (t.simbolo('(') || t.es("CASE")) {
                casos += t.es("CASE") ? 1 : 0;
                cadenas.abrirNivel(static_cast<int>(out.size()));
            } else if (delimita) {
                cadenas.empezar(static_cast<int>(out.size()));
            }
        }
        cadenas.terminar(out);
        sufijo(out, b);
        cerrarAmbitos(-1);
        return out;
    }

    // "~x" of a bit (a bit variable or column, CAST or CONVERT to bit) is its
    // other value, where SQLite's ~ of the integer would give -1 or -2. Returns
    // the operand's last token, or -1 when `i` is no such "~".
    int negacionDeBit(QString& out, int i, int b) {
        const int k = i + 1;
        if (!t_[i].simbolo('~') || k >= b) {
            return -1;
        }
        int fin = k;
        QString tipo;
        if (t_[k].clase == Clase::Variable) {
            tipo = tipoDeclaradoDeVariable(t_, t_[k].texto);
        } else if (k + 1 < b && (t_[k].es("CAST") || t_[k].es("CONVERT")) &&
                   t_[k + 1].simbolo('(')) {
            fin = cierreParentesis(t_, k + 1, b);
            const bool cast = t_[k].es("CAST");
            int desde =
                cast ? buscarEnNivel(t_, k + 2, fin, [&](int x) { return t_[x].es("AS"); }) + 1
                     : k + 2;
            const int hasta = cast ? fin : comaEn(k + 2, fin);
            tipo = desde < hasta ? leerTipoEscrito(t_, desde, hasta) : QString();
        } else {
            while (fin + 2 < b && t_[fin + 1].simbolo('.')) {
                fin += 2;
            }
            if (!esReferenciaColumna(k, fin + 1)) {
                return -1;
            }
            tipo = tipoEscritoDe(k, fin + 1, operando(k, fin + 1));
        }
        if (leerTipo(tipo).base != QLatin1String("bit")) {
            return -1;
        }
        poner(out, QStringLiteral("(1 - ") + operando(k, fin + 1) + QLatin1Char(')'));
        return fin;
    }

    // Tokens [a, b) of an operand written alone: a select item's suffix at `b`
    // stays for the item's own end.
    QString operando(int a, int b) {
        auto sufijo = sufijos_.extract(b);
        const QString s = rango(a, b, false);
        if (!sufijo.empty()) {
            sufijos_.insert(std::move(sufijo));
        }
        return s;
    }

    // What an APPLY at `i` applies, as its error names it.
    QString formaAplicada(int i, int b) const {
        if (i + 1 < b && t_[i].simbolo('(') && (t_[i + 1].es("SELECT") || t_[i + 1].es("WITH"))) {
            return QStringLiteral("of a subquery");
        }
        if (i < b && t_[i].simbolo('(')) {
            return QStringLiteral("of a derived table");
        }
        if (i < b && t_[i].es("STRING_SPLIT")) {
            return QStringLiteral("of STRING_SPLIT");
        }
        return QStringLiteral("of a table-valued function");
    }

    // "db.dbo.sysdatabases", "db..sysdatabases", "db.sys.databases": the index of
    // the last token of "db." (whose name is left out); `i` otherwise.
    int finBaseServidor(int i, int b) const {
        const Token& t = t_[i];
        if (!(t.clase == Clase::Palabra || t.clase == Clase::Nombre) || i + 3 >= b ||
            !t_[i + 1].simbolo('.')) {
            return i;
        }
        int k = i + 2;
        const bool sys = t_[k].texto.compare(QLatin1String("sys"), Qt::CaseInsensitive) == 0;
        if (esDbo(t_[k]) || sys) {
            ++k;
        }
        if (k + 1 >= b || !t_[k].simbolo('.')) {
            return i;
        }
        const QString n = t_[k + 1].texto;
        const bool lista = sys ? n.compare(QLatin1String("databases"), Qt::CaseInsensitive) == 0
                               : n.compare(QLatin1String("sysdatabases"), Qt::CaseInsensitive) == 0;
        if (!lista) {
            return i;
        }
        return k == i + 2 ? i + 2 : i + 1;  // "db..x" leaves both dots out
    }

    // "column LIKE pattern [ESCAPE 'c']" standing alone between AND/OR in the
    // outer query of a one-table SELECT, on a text column under QXCI: written
    // with the pattern's bounds before it. Returns the last token used, or -1
    // when the tokens at `i` are not that.
    int likeConRango(QString& out, int i, int b, bool alcance) {
        if (!alcance || !op_.columnaTextoCi || op_.columnasNew || r_.tablaUnica.isEmpty() ||
            i == 0) {
            return -1;
        }
        const Token& previo = t_[i - 1];
        if (!(previo.es("WHERE") || previo.es("AND") || previo.es("OR") || previo.es("NOT") ||
              previo.simbolo('('))) {
            return -1;
        }
        auto esNombre = [&](int k) {
            return k < b &&
                   (t_[k].clase == Clase::Nombre ||
                    (t_[k].clase == Clase::Palabra && !palabrasClave().contiene(t_[k].texto)));
        };
        if (!esNombre(i)) {
            return -1;
        }
        int c = i;
        QString prefijo;
        if (i + 2 < b && t_[i + 1].simbolo('.') && esNombre(i + 2)) {
            const QString q = t_[i].texto;
            if (q.compare(r_.aliasUnico, Qt::CaseInsensitive) != 0 &&
                q.compare(r_.tablaUnica, Qt::CaseInsensitive) != 0) {
                return -1;
            }
            prefijo = citar(q) + QLatin1Char('.');
            c = i + 2;
        }
        int k = c + 1;
        if (k + 1 >= b || !t_[k].es("LIKE")) {
            return -1;
        }
        const Token& patron = t_[k + 1];
        if (patron.clase != Clase::Cadena && patron.clase != Clase::Variable) {
            return -1;
        }
        int fin = k + 1;
        QString escape;
        if (fin + 1 < b && t_[fin + 1].es("ESCAPE")) {
            if (fin + 2 >= b || t_[fin + 2].clase != Clase::Cadena) {
                return -1;
            }
            escape = literal(t_[fin + 2].texto);
            fin += 2;
        }
        if (fin + 1 < b) {
            const Token& sigue = t_[fin + 1];
            if (!(sigue.es("AND") || sigue.es("OR") || sigue.simbolo(')') || sigue.es("ORDER") ||
                  sigue.es("GROUP") || sigue.es("HAVING") || sigue.es("OPTION"))) {
                return -1;
            }
        }
        if (!op_.columnaTextoCi(r_.tablaUnica, t_[c].texto)) {
            return -1;
        }
        const QString col = prefijo + citar(t_[c].texto);
        const QString p = patron.clase == Clase::Cadena ? literal(patron.texto) : variable(patron);
        const QString args = escape.isEmpty() ? p : p + QStringLiteral(", ") + escape;
        poner(out,
              QStringLiteral("(%1 >= qx_like_desde(%2) COLLATE QXCI AND %1 < "
                             "qx_like_hasta(%2) COLLATE QXCI AND %1 LIKE %3)")
                  .arg(col, args, escape.isEmpty() ? p : p + QStringLiteral(" ESCAPE ") + escape));
        return fin;
    }

    // "@x =" at the head of an item of the outermost SELECT list.
    bool esAsignacion(int i, int b, bool raiz, int nivel, std::size_t ambitos) const {
        if (!raiz || nivel != 0 || ambitos != 1 || i + 1 >= b || !t_[i + 1].simbolo('=') ||
            i == 0) {
            return false;
        }
        const Token& p = t_[i - 1];
        return p.es("SELECT") || p.simbolo(',') || p.es("DISTINCT") ||
               (p.clase == Clase::Numero && i >= 2 && t_[i - 2].es("TOP"));
    }

    // An identifier; in trigger bodies a bare column is the new row's.
    // "v.x" or "x", a column of an APPLY's VALUES rows: the CASE standing for it,
    // and the index of its last token; -1 for any other name.
    int columnaDeValores(QString& out, int i, int b) {
        if (aplicadas_.empty() || (i > 0 && t_[i - 1].simbolo('.'))) {
            return -1;
        }
        const bool calificada = i + 2 < b && t_[i + 1].simbolo('.');
        const Token& nombre = calificada ? t_[i + 2] : t_[i];
        if (!calificada && i + 1 < b && t_[i + 1].simbolo('.')) {
            return -1;
        }
        for (const AplicacionValores& v : aplicadas_) {
            if (calificada && v.alias.compare(t_[i].texto, Qt::CaseInsensitive) != 0) {
                continue;
            }
            for (qsizetype c = 0; c < v.columnas.size(); ++c) {
                if (v.columnas[c].compare(nombre.texto, Qt::CaseInsensitive) == 0) {
                    poner(out, columnaAplicada(v, static_cast<int>(c), subrango()));
                    return calificada ? i + 2 : i;
                }
            }
        }
        return -1;
    }

    QString columna(int i, int b) {
        const Token& t = t_[i];
        const bool previoPunto = i > 0 && t_[i - 1].simbolo('.');
        const bool siguePunto = i + 1 < b && t_[i + 1].simbolo('.');
        if (op_.columnasNew) {
            if (siguePunto &&
                (t.texto.compare(QLatin1String("inserted"), Qt::CaseInsensitive) == 0)) {
                return QStringLiteral("new");
            }
            if (!previoPunto && !siguePunto) {
                return QStringLiteral("new.") + citar(t.texto);
            }
        }
        return citar(t.texto);
    }

    // A call, in an expression, of a function only SQLite or the engine has
    // fails as SQL Server fails an unknown one: a batch that runs here runs
    // there. (SQLite's table-valued pragma_ functions stay readable in FROM:
    // the designer reads a table's indexes through them.)
    void exigirFuncionDeSqlServer(int i, int a) const {
        const Token& t = t_[i];
        if (t.clase != Clase::Palabra || palabrasClave().contiene(t.texto)) {
            return;
        }
        const Token* antes = i > a ? &t_[i - 1] : nullptr;
        const bool enExpresion =
            !antes || (antes->clase == Clase::Simbolo && !antes->simbolo('.') &&
                       !antes->simbolo(')')) ||
            antes->es("SELECT") || antes->es("WHERE") || antes->es("AND") || antes->es("OR") ||
            antes->es("NOT") || antes->es("ON") || antes->es("WHEN") || antes->es("THEN") ||
            antes->es("ELSE") || antes->es("BY") || antes->es("HAVING") ||
            antes->es("DISTINCT") || antes->es("RETURN") || antes->es("IN");
        if (enExpresion && funcionSoloDelMotor(t.texto)) {
            lanzarNativo(195, QStringLiteral("'%1' is not a recognized built-in function name.")
                                  .arg(t.texto));
        }
    }

    QString variable(const Token& t) {
        if (t.texto.startsWith(QLatin1String("@@"))) {
            return variableGlobal(t.texto);
        }
        return t.texto;
    }

    // Function calls whose T-SQL form SQLite does not take as it stands.
    bool funcion(QString& out, const QString& w, int& i, int b) {
        const int abre = i + 1;
        if (w == QLatin1String("FN_LISTEXTENDEDPROPERTY")) {
            const int c = cierreParentesis(t_, abre, b);
            QStringList args;
            for (int desde = abre + 1; desde < c;) {
                const int coma = comaEn(desde, c);
                const bool nada =
                    coma == desde + 1 && (t_[desde].es("DEFAULT") || t_[desde].es("NULL"));
                args << (nada ? QStringLiteral("NULL")
                              : QLatin1Char('(') + rango(desde, coma, false) + QLatin1Char(')'));
                desde = coma + 1;
            }
            if (args.size() != 7) {
                lanzarNativo(216, QStringLiteral("Parameters were not supplied for the function "
                                                 "'fn_listextendedproperty'."));
            }
            poner(out, listaPropiedades(args));
            i = c;
            return true;
        }
        if (w.startsWith(QLatin1String("FN_"))) {
            lanzarNoSoportado(t_[i].texto);
        }
        if (w == QLatin1String("SUM") || w == QLatin1String("AVG") || w == QLatin1String("MIN") ||
            w == QLatin1String("MAX")) {
            return agregado(out, w, i, abre, b);
        }
        if (w == QLatin1String("REPLICATE")) {
            const int c = cierreParentesis(t_, abre, b);
            const int coma = comaEn(abre + 1, c);
            if (coma == c) {
                return false;
            }
            const QString valor = rango(abre + 1, coma, false);
            poner(out, QStringLiteral("replicate(") + valor + QStringLiteral(", ") +
                           rango(coma + 1, c, false) + topeReplicate(abre + 1, coma, valor) +
                           QLatin1Char(')'));
            i = c;
            return true;
        }
        if (w == QLatin1String("DATALENGTH")) {
            // A varchar holds one byte a character, an nvarchar two: the value
            // alone cannot tell them apart, the argument's type can.
            const int c = cierreParentesis(t_, abre, b);
            const QString valor = rango(abre + 1, c, false);
            poner(out, QStringLiteral("datalength(") + valor + largoDeTexto(abre + 1, c, valor) +
                           QLatin1Char(')'));
            i = c;
            return true;
        }
        if (w == QLatin1String("ISNULL")) {
            return sustitutoDeNulo(out, i, abre, b);
        }
        if (w == QLatin1String("LEFT") || w == QLatin1String("RIGHT")) {
            poner(out, QStringLiteral("qx_") + w.toLower());
            return true;
        }
        if (w == QLatin1String("SUSER_SNAME") || w == QLatin1String("USER_NAME") ||
            w == QLatin1String("SUSER_NAME")) {
            // USER_NAME() is the database user; the others the login.
            poner(out, w == QLatin1String("USER_NAME") ? QStringLiteral("qx_usuario_base()")
                                                       : QStringLiteral("qx_usuario()"));
            i = cierreParentesis(t_, abre, b);
            return true;
        }
        if (w == QLatin1String("SCOPE_IDENTITY")) {
            poner(out, QStringLiteral("last_insert_rowid()"));
            i = cierreParentesis(t_, abre, b);
            return true;
        }
        if (w == QLatin1String("NEWID")) {
            poner(out, QStringLiteral("qx_newid()"));
            i = cierreParentesis(t_, abre, b);
            return true;
        }
        if (w == QLatin1String("COUNT_BIG")) {
            poner(out, QStringLiteral("count"));
            return true;
        }
        if (w == QLatin1String("STRING_AGG")) {
            poner(out, unionCadenas(i, b));
            return true;
        }
        if (w == QLatin1String("STRING_SPLIT")) {
            poner(out, partesCadena(i, b));
            return true;
        }
        if (w == QLatin1String("PARSE") || w == QLatin1String("TRY_PARSE")) {
            lanzarNoSoportado(t_[i].texto.toUpper());
        }
        const bool intento = w == QLatin1String("TRY_CONVERT") || w == QLatin1String("TRY_CAST");
        const QString convertir =
            intento ? QStringLiteral("qx_try_convert(") : QStringLiteral("qx_convert(");
        if (w == QLatin1String("CONVERT") || w == QLatin1String("TRY_CONVERT")) {
            const int c = cierreParentesis(t_, abre, b);
            const int coma = comaEn(abre + 1, c);
            if (coma == c)
                lanzarSintaxis(t_[c].texto);
            const int coma2 = comaEn(coma + 1, c);
            const QString valor = rango(coma + 1, coma2, false);
            QString s = convertir + tipoEntre(abre + 1, coma) + QStringLiteral(", ") + valor;
            const QString origen = tipoDelOrigen(abre + 1, coma, valor, coma + 1, coma2);
            if (coma2 < c)
                s += QStringLiteral(", ") + rango(coma2 + 1, c, false);
            else if (!origen.isEmpty())
                s += QStringLiteral(", NULL");
            s += origen + QLatin1Char(')');
            tipos_.insert(s, tipoNumeroEntre(abre + 1, coma));
            poner(out, s);
            i = c;
            return true;
        }
        if (w == QLatin1String("CAST") || w == QLatin1String("TRY_CAST")) {
            const int c = cierreParentesis(t_, abre, b);
            const int as = buscarEnNivel(t_, abre + 1, c, [&](int k) { return t_[k].es("AS"); });
            if (as == c)
                lanzarSintaxis(t_[c].texto);
            const QString valor = rango(abre + 1, as, false);
            const QString origen = tipoDelOrigen(as + 1, c, valor, abre + 1, as);
            const QString s = convertir + tipoEntre(as + 1, c) + QStringLiteral(", ") + valor +
                              (origen.isEmpty() ? QString() : QStringLiteral(", NULL") + origen) +
                              QLatin1Char(')');
            tipos_.insert(s, tipoNumeroEntre(as + 1, c));
            poner(out, s);
            i = c;
            return true;
        }
        if (w == QLatin1String("DATEADD") || w == QLatin1String("DATEDIFF") ||
            w == QLatin1String("DATEDIFF_BIG") || w == QLatin1String("DATEPART") ||
            w == QLatin1String("DATENAME")) {
            const bool parte = w == QLatin1String("DATEPART") || w == QLatin1String("DATENAME");
            const int c = cierreParentesis(t_, abre, b);
            if (abre + 2 >= c || !t_[abre + 2].simbolo(','))
                lanzarSintaxis(t_[abre + 1].texto);
            if (!parteFecha(t_[abre + 1].texto) && !(parte && esSemanaIso(t_[abre + 1]))) {
                lanzarNativo(155, QStringLiteral("'%1' is not a recognized %2 option.")
                                      .arg(t_[abre + 1].texto, w.toLower()));
            }
            const QString nombre = parte ? QStringLiteral("qx_") + w.toLower() : w.toLower();
            poner(out, nombre + QStringLiteral("(") + literal(t_[abre + 1].texto) +
                           QStringLiteral(", ") + rango(abre + 3, c, false) + QLatin1Char(')'));
            i = c;
            return true;
        }
        // A table or column name followed by a parenthesis: "INSERT INTO T (a, b)".
        if (!palabrasClave().contiene(w)) {
            if (!(i > 0 && t_[i - 1].simbolo('.'))) {
                r_.funcionesSinEsquema << t_[i].texto;
            }
            poner(out, columnaOFuncion(i));
            return true;
        }
        return false;
    }

    // STRING_AGG(x, separator) [WITHIN GROUP (ORDER BY ...)]: the engine's
    // aggregate, given the order's keys and directions.
    QString unionCadenas(int& i, int b) {
        const int c = cierreParentesis(t_, i + 1, b);
        const int coma = comaEn(i + 2, c);
        if (coma == c) {
            lanzarNativo(174, QStringLiteral("The string_agg function requires 2 argument(s)."));
        }
        QString s = QStringLiteral("qx_string_agg(") + rango(i + 2, coma, false) +
                    QStringLiteral(", ") + rango(coma + 1, c, false);
        i = c;
        if (i + 3 < b && t_[i + 1].es("WITHIN") && t_[i + 2].es("GROUP") && t_[i + 3].simbolo('(')) {
            const int fin = cierreParentesis(t_, i + 3, b);
            if (i + 5 >= fin || !t_[i + 4].es("ORDER") || !t_[i + 5].es("BY")) {
                lanzarSintaxis(t_[i + 4].texto);
            }
            QString sentidos;
            QStringList claves;
            for (int desde = i + 6; desde < fin;) {
                const int hasta = comaEn(desde, fin);
                int ultimo = hasta;
                const bool desc = t_[hasta - 1].es("DESC");
                if (desc || t_[hasta - 1].es("ASC")) {
                    --ultimo;
                }
                sentidos += desc ? QLatin1Char('D') : QLatin1Char('A');
                claves << rango(desde, ultimo, false);
                desde = hasta + 1;
            }
            s += QStringLiteral(", '") + sentidos + QStringLiteral("', ") +
                 claves.join(QStringLiteral(", "));
            i = fin;
        }
        return s + QLatin1Char(')');
    }

    // STRING_SPLIT(text, separator) as a table: its parts, one row each, in a
    // column "value", read by a recursive query.
    QString partesCadena(int& i, int b) {
        const int c = cierreParentesis(t_, i + 1, b);
        const int coma = comaEn(i + 2, c);
        if (coma == c || comaEn(coma + 1, c) != c) {
            lanzarNativo(174,
                         QStringLiteral("The string_split function requires 2 argument(s)."));
        }
        const QString texto = rango(i + 2, coma, false);
        const QString sep = QStringLiteral("qx_separador(") + rango(coma + 1, c, false) +
                            QLatin1Char(')');
        i = c;
        return QStringLiteral(
                   "(WITH qx_partes(value, resto, n) AS (SELECT NULL, (%1) || %2, 0 UNION ALL "
                   "SELECT substr(resto, 1, instr(resto, %2) - 1), substr(resto, instr(resto, "
                   "%2) + 1), n + 1 FROM qx_partes WHERE resto <> '') SELECT value FROM "
                   "qx_partes WHERE n > 0)")
            .arg(texto, sep);
    }

    // After INSERT INTO, a name before "(" is the table; elsewhere a function,
    // which SQLite knows under its T-SQL name or reports as unknown.
    QString columnaOFuncion(int i) {
        // "INSERT #t (...)": the INTO that T-SQL lets one leave out.
        if (i > 0 && (t_[i - 1].es("INTO") || t_[i - 1].es("INSERT") || t_[i - 1].simbolo('.'))) {
            return citar(t_[i].texto);
        }
        return t_[i].texto;
    }
};

}  // namespace

QString leerNombreObjeto(const std::vector<Token>& t, int& i, int b) {
    QString ultimo;
    for (;;) {
        if (i >= b || !(t[i].clase == Clase::Nombre || t[i].clase == Clase::Palabra)) {
            return ultimo;
        }
        if (t[i].clase == Clase::Palabra && palabrasClave().contiene(t[i].texto) &&
            ultimo.isEmpty()) {
            return ultimo;
        }
        if (t[i].texto.compare(QLatin1String("INFORMATION_SCHEMA"), Qt::CaseInsensitive) == 0 &&
            i + 2 < b && t[i + 1].simbolo('.')) {
            ultimo = QStringLiteral("INFORMATION_SCHEMA.") + t[i + 2].texto.toUpper();
            i += 3;
            return ultimo;
        }
        ultimo = QString(t[i].texto.constData(), t[i].texto.size());  // outlives the batch's text
        ++i;
        if (i < b && t[i].simbolo('.')) {
            ++i;
            while (i < b && t[i].simbolo('.')) {
                ++i;  // "db..T"
            }
            continue;
        }
        return ultimo;
    }
}

Traduccion traducir(const std::vector<Token>& t, int a, int b, OpcionesTraduccion op) {
    return Emisor(t, op).traducir(a, b);
}

int cierreParentesis(const std::vector<Token>& t, int i, int b) {
    int nivel = 0;
    for (; i < b; ++i) {
        if (t[i].simbolo('('))
            ++nivel;
        if (t[i].simbolo(')') && --nivel == 0)
            return i;
    }
    lanzarSintaxis(t[b - 1].texto);
}

}  // namespace ado::embedded
