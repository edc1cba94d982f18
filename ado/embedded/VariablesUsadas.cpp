// SQL Server compiles a whole batch (or a module's body) before running it: a
// variable is declared for the whole of it by the DECLARE written before its
// use, whether that DECLARE runs or not, and a variable used where no DECLARE
// before it names it is error 137 for the whole batch, even in a branch that
// never runs.
#include "ado/embedded/VariablesDeclaradas.h"

#include "ado/embedded/ErroresNativos.h"

namespace ado::embedded {

namespace {

// Words that start a statement: a DECLARE's list or an EXEC's arguments end there.
bool iniciaSentencia(const Token& t) {
    static const ConjuntoPalabras palabras{
        "SELECT",   "INSERT",  "UPDATE", "DELETE",  "SET",        "IF",    "WHILE",
        "DECLARE",  "EXEC",    "EXECUTE", "PRINT",  "BEGIN",      "END",   "RETURN",
        "OPEN",     "CLOSE",   "FETCH",  "DEALLOCATE", "MERGE",   "RAISERROR", "THROW",
        "ELSE",     "COMMIT",  "ROLLBACK", "CREATE", "ALTER",     "DROP",  "TRUNCATE",
        "USE",      "WAITFOR", "GOTO",   "BREAK",   "CONTINUE",   "GRANT", "DENY",
        "REVOKE",   "SAVE"};
    return t.clase == Clase::Palabra && palabras.contiene(t.texto);
}

// Walks the variables of tokens [desde, end): `declara` for each one a DECLARE
// names, `usa` for every other use (the callee's parameter names in an EXEC's
// "@name = value" are neither).
template <class Declara, class Usa>
void recorrerVariables(const std::vector<Token>& t, int desde, Declara declara, Usa usa) {
    const int n = static_cast<int>(t.size());
    int nivel = 0;
    bool enDeclare = false;
    // A bare procedure name opening the batch is a call: "sp_help @objname = 'T'".
    bool enExec = desde < n && t[desde].clase == Clase::Palabra && !esReservada(t[desde].texto);
    for (int j = desde; j < n; ++j) {
        const Token& x = t[j];
        if (x.simbolo('(')) {
            ++nivel;
            continue;
        }
        if (x.simbolo(')')) {
            --nivel;
            continue;
        }
        if (nivel == 0 && iniciaSentencia(x)) {
            enDeclare = x.es("DECLARE");
            enExec = x.es("EXEC") || x.es("EXECUTE");
            continue;
        }
        if (x.clase != Clase::Variable || j == desde || x.texto.startsWith(QLatin1String("@@")) ||
            x.texto.startsWith(QLatin1Char('?'))) {
            continue;
        }
        const Token& previo = t[j - 1];
        if (previo.es("DECLARE") || (enDeclare && nivel == 0 && previo.simbolo(','))) {
            declara(j);
            continue;
        }
        const bool sigueIgual = j + 1 < n && t[j + 1].simbolo('=');
        if (enExec && sigueIgual && !previo.es("EXEC") && !previo.es("EXECUTE")) {
            continue;
        }
        usa(j);
    }
}

}  // namespace

std::vector<int> variablesDeclaradas(const std::vector<Token>& t, int desde) {
    std::vector<int> out;
    recorrerVariables(
        t, desde, [&](int j) { out.push_back(j); }, [](int) {});
    return out;
}

void exigirVariablesDeclaradas(const std::vector<Token>& t, int desde, QStringList conocidas) {
    for (QString& c : conocidas) {
        c = c.toCaseFolded();
    }
    recorrerVariables(
        t, desde, [&](int j) { conocidas << t[j].texto.toCaseFolded(); },
        [&](int j) {
            if (!conocidas.contains(t[j].texto.toCaseFolded())) {
                lanzarNativo(137, QStringLiteral("Must declare the scalar variable \"%1\".")
                                      .arg(t[j].texto));
            }
        });
}

}  // namespace ado::embedded
