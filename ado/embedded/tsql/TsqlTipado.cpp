// The walk of the typed pass: each expression's type from its operands'.
#include "ado/embedded/tsql/TsqlTipos.h"

#include <algorithm>

namespace ado::embedded::tsql {

namespace {

using Tipo = std::optional<TipoResuelto>;

TipoResuelto de(const char* base, int largo = -1) {
    TipoResuelto t;
    t.base = QString::fromLatin1(base);
    t.largo = largo;
    return t;
}

TipoResuelto noNulo(TipoResuelto t) {
    t.nulable = false;
    return t;
}

bool esNulo(const Expresion& e) {
    const Expresion* x = &e;
    while (x->clase == Expresion::Clase::Parentesis) {
        x = static_cast<const Parentesis*>(x)->interior.get();
    }
    return x->clase == Expresion::Clase::Literal &&
           static_cast<const Literal*>(x)->tipo == Literal::Tipo::Nulo;
}

// A whole number written as a literal (LEFT(x, 3)): its value, or -1.
int constante(const Expresion& e) {
    if (e.clase != Expresion::Clase::Literal) {
        return -1;
    }
    const auto& l = static_cast<const Literal&>(e);
    bool ok = false;
    const int n = l.texto.toInt(&ok);
    return l.tipo == Literal::Tipo::Entero && ok ? n : -1;
}

// varchar for char and varchar, nvarchar for the Unicode ones: what the string
// functions return.
Tipo cadenaVariable(const Tipo& t, int largo) {
    if (!t || !t->esCadena()) {
        return std::nullopt;
    }
    TipoResuelto r = de(t->esUnicode() ? "nvarchar" : "varchar", largo);
    r.nulable = t->nulable;
    return r;
}

class Tipador {
  public:
    explicit Tipador(const ContextoTipos& ctx) : ctx_(ctx) {}

    Tipo tipo(const Expresion& e) const {
        switch (e.clase) {
            case Expresion::Clase::Literal:
                return tipoDeLiteral(static_cast<const Literal&>(e));
            case Expresion::Clase::Columna:
                return ctx_.columna ? ctx_.columna(static_cast<const Columna&>(e).nombre)
                                    : std::nullopt;
            case Expresion::Clase::Variable:
                return variable(static_cast<const Variable&>(e));
            case Expresion::Clase::Parentesis:
                return tipo(*static_cast<const Parentesis&>(e).interior);
            case Expresion::Clase::Unaria:
                return unaria(static_cast<const Unaria&>(e));
            case Expresion::Clase::Encadenada:
                return encadenada(static_cast<const Encadenada&>(e));
            case Expresion::Clase::Caso:
                return caso(static_cast<const Caso&>(e));
            case Expresion::Clase::Conversion: {
                const auto& c = static_cast<const Conversion&>(e);
                Tipo t = tipoDeclarado(c.tipo);
                if (t) {
                    const Tipo v = tipo(*c.valor);
                    t->nulable = !v || v->nulable || c.forma == Conversion::Forma::TryCast ||
                                 c.forma == Conversion::Forma::TryConvert;
                }
                return t;
            }
            case Expresion::Clase::Llamada:
                return llamada(static_cast<const Llamada&>(e));
            case Expresion::Clase::Colacion:
                return tipo(*static_cast<const Colacion&>(e).valor);
            default:
                return std::nullopt;  // predicates, subqueries, DEFAULT
        }
    }

  private:
    Tipo variable(const Variable& v) const {
        if (!v.global()) {
            return ctx_.variable ? ctx_.variable(v.nombre) : std::nullopt;
        }
        const QString n = v.nombre.toUpper();
        if (n == QLatin1String("@@IDENTITY")) {
            TipoResuelto t = decimalAjustado(38, 0);
            t.base = QStringLiteral("numeric");
            return t;
        }
        if (n == QLatin1String("@@SPID")) {
            return noNulo(de("smallint"));
        }
        if (n == QLatin1String("@@DATEFIRST") || n == QLatin1String("@@MAX_PRECISION")) {
            return noNulo(de("tinyint"));
        }
        if (n == QLatin1String("@@LANGID")) {
            return noNulo(de("smallint"));
        }
        for (const char* g : {"@@ROWCOUNT", "@@ERROR", "@@TRANCOUNT", "@@FETCH_STATUS",
                              "@@NESTLEVEL", "@@CURSOR_ROWS"}) {
            if (n == QLatin1String(g)) {
                return noNulo(de("int"));
            }
        }
        return std::nullopt;
    }

    Tipo unaria(const Unaria& u) const {
        Tipo t = tipo(*u.operando);
        if (!t || !t->esNumero() || (u.operador == QLatin1Char('~') && !t->esEntero())) {
            return std::nullopt;
        }
        return t;
    }

    Tipo encadenada(const Encadenada& e) const {
        if (e.operadores.empty() || e.operadores.front().size() != 1) {
            return std::nullopt;  // AND, OR
        }
        // An untyped NULL takes its type from the other side, which this pass
        // does not model: the values decide.
        if (std::any_of(e.operandos.begin(), e.operandos.end(),
                        [](const auto& o) { return esNulo(*o); })) {
            return std::nullopt;
        }
        Tipo t = tipo(*e.operandos.front());
        for (std::size_t i = 1; t && i < e.operandos.size(); ++i) {
            const Tipo b = tipo(*e.operandos[i]);
            t = b ? tipoDeOperacion(*t, e.operadores[i - 1], *b) : std::nullopt;
        }
        return t;
    }

    // The common type of values, leaving out the untyped NULLs (NULL alone is int).
    Tipo comun(const std::vector<const Expresion*>& valores, bool nulable) const {
        std::vector<TipoResuelto> tipos;
        for (const Expresion* v : valores) {
            if (esNulo(*v)) {
                nulable = true;
                continue;
            }
            const Tipo t = tipo(*v);
            if (!t) {
                return std::nullopt;
            }
            tipos.push_back(*t);
        }
        Tipo r = tipos.empty() ? Tipo(de("int")) : tipoComun(tipos);
        if (r && nulable) {
            r->nulable = true;
        }
        return r;
    }

    Tipo caso(const Caso& c) const {
        std::vector<const Expresion*> valores;
        for (const auto& rama : c.ramas) {
            valores.push_back(rama.second.get());
        }
        if (c.sino) {
            valores.push_back(c.sino.get());
        }
        return comun(valores, !c.sino);
    }

    std::vector<Tipo> argumentos(const Llamada& l) const {
        std::vector<Tipo> r;
        for (const auto& a : l.argumentos) {
            r.push_back(tipo(*a));
        }
        return r;
    }

    Tipo llamada(const Llamada& l) const {
        if (l.nombre.partes.size() != 1) {
            return std::nullopt;  // a user's function
        }
        const QString f = l.nombre.objeto().texto.toUpper();
        if (Tipo t = agregada(f, l)) {
            return t;
        }
        if (Tipo t = deValores(f, l)) {
            return t;
        }
        if (Tipo t = cadena(f, l)) {
            return t;
        }
        return fija(f, l);
    }

    Tipo agregada(const QString& f, const Llamada& l) const {
        if (f == QLatin1String("COUNT")) {
            return noNulo(de("int"));
        }
        if (f == QLatin1String("COUNT_BIG")) {
            return noNulo(de("bigint"));
        }
        const bool suma = f == QLatin1String("SUM");
        const bool media = f == QLatin1String("AVG");
        const bool extremo = f == QLatin1String("MIN") || f == QLatin1String("MAX");
        if ((!suma && !media && !extremo) || l.argumentos.size() != 1) {
            return std::nullopt;
        }
        Tipo t = tipo(*l.argumentos.front());
        if (!t) {
            return std::nullopt;
        }
        t->nulable = true;  // no rows
        if (extremo) {
            return t;
        }
        if (unoDe(*t, {"tinyint", "smallint", "int"})) {
            return de("int");
        }
        if (unoDe(*t, {"bigint", "float"})) {
            return t;
        }
        if (t->esMoneda()) {
            return de("money");
        }
        if (t->base == QLatin1String("real")) {
            return de("float");
        }
        if (t->esDecimal()) {
            TipoResuelto r = decimalAjustado(38, suma ? t->escala : std::max(t->escala, 6));
            r.base = t->base;
            return r;
        }
        return std::nullopt;
    }

    static bool unoDe(const TipoResuelto& t, std::initializer_list<const char*> lista) {
        return std::any_of(lista.begin(), lista.end(),
                           [&](const char* x) { return t.base == QLatin1String(x); });
    }

    // The functions whose type is that of their arguments.
    Tipo deValores(const QString& f, const Llamada& l) const {
        std::vector<const Expresion*> args;
        for (const auto& a : l.argumentos) {
            args.push_back(a.get());
        }
        if (f == QLatin1String("ISNULL") && args.size() == 2) {
            // The first argument's type, unless it is an untyped NULL.
            Tipo t = esNulo(*args[0]) ? tipo(*args[1]) : tipo(*args[0]);
            const Tipo otro = esNulo(*args[1]) ? std::nullopt : tipo(*args[1]);
            if (t) {
                t->nulable = t->nulable && (!otro || otro->nulable);
            }
            return t;
        }
        if (f == QLatin1String("COALESCE") && !args.empty()) {
            Tipo t = comun(args, false);
            if (t) {
                t->nulable = std::all_of(args.begin(), args.end(), [&](const Expresion* a) {
                    const Tipo x = esNulo(*a) ? std::nullopt : tipo(*a);
                    return !x || x->nulable;
                });
            }
            return t;
        }
        if (f == QLatin1String("IIF") && args.size() == 3) {
            return comun({args[1], args[2]}, false);
        }
        if (f == QLatin1String("CHOOSE") && args.size() >= 2) {
            return comun(std::vector<const Expresion*>(args.begin() + 1, args.end()), true);
        }
        if (f == QLatin1String("NULLIF") && args.size() == 2) {
            Tipo t = tipo(*args[0]);
            if (t) {
                t->nulable = true;
            }
            return t;
        }
        if ((f == QLatin1String("ABS") || f == QLatin1String("ROUND") ||
             f == QLatin1String("SIGN")) &&
            !args.empty()) {
            const Tipo t = tipo(*args[0]);
            return t && t->esNumero() && t->base != QLatin1String("bit") ? t : std::nullopt;
        }
        if ((f == QLatin1String("CEILING") || f == QLatin1String("FLOOR")) && args.size() == 1) {
            Tipo t = tipo(*args[0]);
            if (t && t->esDecimal()) {
                t->escala = 0;  // decimal(p,0)
            }
            return t && t->esNumero() ? t : std::nullopt;
        }
        if (f == QLatin1String("DATEADD") && args.size() == 3) {
            Tipo t = tipo(*args[2]);
            if (t && t->esCadena()) {
                return de("datetime");
            }
            return t && t->esFecha() ? t : std::nullopt;
        }
        return std::nullopt;
    }

    Tipo cadena(const QString& f, const Llamada& l) const {
        const std::vector<Tipo> a = argumentos(l);
        if (a.empty()) {
            return std::nullopt;
        }
        const int largo = a[0] ? a[0]->largo : -1;
        if ((f == QLatin1String("LEFT") || f == QLatin1String("RIGHT")) && a.size() == 2) {
            const int n = constante(*l.argumentos[1]);
            return cadenaVariable(a[0], n > 0 && largo > 0 ? std::min(n, largo) : largo);
        }
        if (f == QLatin1String("SUBSTRING") && a.size() == 3) {
            const int n = constante(*l.argumentos[2]);
            return cadenaVariable(a[0], n > 0 && largo > 0 ? std::min(n, largo) : largo);
        }
        for (const char* igual : {"UPPER", "LOWER", "LTRIM", "RTRIM", "TRIM", "REVERSE"}) {
            if (f == QLatin1String(igual)) {
                return cadenaVariable(a[0], largo);
            }
        }
        if (f == QLatin1String("REPLACE") && a.size() == 3) {
            // The replacement may make it longer: up to the longest non-max string.
            const bool unicode =
                std::any_of(a.begin(), a.end(), [](const Tipo& t) { return t && t->esUnicode(); });
            if (!a[0] || !a[0]->esCadena()) {
                return std::nullopt;
            }
            return cadenaVariable(unicode ? Tipo(de("nvarchar", 1)) : a[0], largo == 0 ? 0
                                                                            : unicode  ? 4000
                                                                                       : 8000);
        }
        if (f == QLatin1String("CONCAT") && a.size() >= 2) {
            Tipo t;
            for (const Tipo& x : a) {
                if (!x || !x->esCadena()) {
                    return std::nullopt;
                }
                TipoResuelto y = *x;
                y.base = QString::fromLatin1(y.esUnicode() ? "nvarchar" : "varchar");
                t = t ? tipoDeOperacion(*t, u"+", y) : Tipo(y);
                if (!t) {
                    return std::nullopt;
                }
            }
            t->nulable = false;  // a NULL argument counts as an empty string
            return t;
        }
        return std::nullopt;
    }

    // Functions whose type does not depend on their arguments' types.
    Tipo fija(const QString& f, const Llamada& l) const {
        static const struct {
            const char* funcion;
            const char* tipo;
            int largo;
        } kFijas[] = {
            {"GETDATE", "datetime", -1},
            {"GETUTCDATE", "datetime", -1},
            {"CURRENT_TIMESTAMP", "datetime", -1},
            {"SYSDATETIME", "datetime2", -1},
            {"SYSUTCDATETIME", "datetime2", -1},
            {"DATEDIFF", "int", -1},
            {"DATEDIFF_BIG", "bigint", -1},
            {"DATEPART", "int", -1},
            {"YEAR", "int", -1},
            {"MONTH", "int", -1},
            {"DAY", "int", -1},
            {"DATENAME", "nvarchar", 30},
            {"EOMONTH", "date", -1},
            {"DATEFROMPARTS", "date", -1},
            {"DATETIMEFROMPARTS", "datetime", -1},
            {"SMALLDATETIMEFROMPARTS", "smalldatetime", -1},
            {"LEN", "int", -1},
            {"CHARINDEX", "int", -1},
            {"PATINDEX", "int", -1},
            {"DATALENGTH", "int", -1},
            {"ASCII", "int", -1},
            {"UNICODE", "int", -1},
            {"ISNUMERIC", "int", -1},
            {"ISDATE", "int", -1},
            {"OBJECT_ID", "int", -1},
            {"DB_ID", "int", -1},
            {"SCOPE_IDENTITY", "numeric", -1},
            {"ROW_NUMBER", "bigint", -1},
            {"RANK", "bigint", -1},
            {"DENSE_RANK", "bigint", -1},
            {"NTILE", "bigint", -1},
            {"NEWID", "uniqueidentifier", -1},
            {"SQRT", "float", -1},
            {"SQUARE", "float", -1},
            {"EXP", "float", -1},
            {"LOG", "float", -1},
            {"LOG10", "float", -1},
            {"PI", "float", -1},
            {"RAND", "float", -1},
            {"CHAR", "char", 1},
            {"NCHAR", "nchar", 1},
            {"QUOTENAME", "nvarchar", 258},
            {"DB_NAME", "nvarchar", 128},
            {"USER_NAME", "nvarchar", 128},
            {"SUSER_SNAME", "nvarchar", 128},
            {"OBJECT_NAME", "nvarchar", 128},
            {"FORMAT", "nvarchar", 4000},
            {"SPACE", "varchar", 8000},
        };
        for (const auto& x : kFijas) {
            if (f != QLatin1String(x.funcion)) {
                continue;
            }
            TipoResuelto t = de(x.tipo, x.largo);
            if (t.base == QLatin1String("datetime2")) {
                t.escala = 7;
            } else if (t.base == QLatin1String("numeric")) {
                t.precision = 38;
                t.escala = 0;
            }
            // Those of a NULL argument are NULL; the others always have a value.
            t.nulable = !l.argumentos.empty() || f == QLatin1String("SCOPE_IDENTITY");
            return t;
        }
        return std::nullopt;
    }

    const ContextoTipos& ctx_;
};

}  // namespace

std::optional<TipoResuelto> tipoDeExpresion(const Expresion& e, const ContextoTipos& ctx) {
    return Tipador(ctx).tipo(e);
}

}  // namespace ado::embedded::tsql
